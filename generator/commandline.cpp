#include "generator/commandline.h"

#include "generator/directive.h"
#include "platform/errors.h"
#include "platform/terminaltext.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ostream>
#include <string_view>

const char* const CommandLineUsage =
    "Usage: Trasownik\n"
    "       Trasownik --light VC VF VT HC HF HT --sensor VC VF VT HC HF HT --output FILE\n"
    "\n"
    "Without arguments, opens the window \"Generator Przebiegów\".\n"
    "With them, writes the directive file FILE (\"-\" for standard output) for the light arm's\n"
    "and the sensor arm's grids, each given as six numbers in the order of the window's edits:\n"
    "  VC  number of tilt positions (\"Liczba pionowych\")\n"
    "  VF  first tilt in degrees (\"od\")\n"
    "  VT  last tilt in degrees (\"do\")\n"
    "  HC  number of turn positions (\"Liczba poziomych\")\n"
    "  HF  first turn in degrees (\"od\")\n"
    "  HT  last turn in degrees (\"do\")\n"
    "Numbers use the decimal separator of the numeric locale (LC_ALL, LC_NUMERIC, LANG).\n"
    "Example: Trasownik --light 20 -80 80 10 0 180 --sensor 20 -80 80 10 0 180 --output a.dyr\n";

namespace {

struct Options {
    TScanTexts light, sensor;
    bool hasLight = false, hasSensor = false, hasOutput = false;
    bool help = false;
    std::string output;
};

// Parses the options; returns an empty string on success or what is wrong.
std::string Parse(const std::vector<std::string>& args, Options& options)
{
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& name = args[i];
        if (name == "--help" || name == "-h") {
            options.help = true;
            return {};
        }
        if (name == "--light" || name == "--sensor") {
            bool& seen = name == "--light" ? options.hasLight : options.hasSensor;
            TScanTexts& texts = name == "--light" ? options.light : options.sensor;
            if (seen)
                return name + " given twice";
            if (args.size() - i - 1 < texts.size())
                return name + " needs six numbers";
            for (std::string& text : texts)
                text = args[++i];
            seen = true;
        } else if (name == "--output") {
            if (options.hasOutput)
                return "--output given twice";
            if (i + 1 == args.size())
                return "--output needs a file name";
            options.output = args[++i];
            options.hasOutput = true;
        } else {
            return "unknown argument '" + name + "'";
        }
    }
    if (!options.hasLight)
        return "--light is missing";
    if (!options.hasSensor)
        return "--sensor is missing";
    if (!options.hasOutput)
        return "--output is missing";
    return {};
}

}  // namespace

int RunCommandLine(const std::vector<std::string>& args, char separator, std::ostream& out,
                   std::ostream& err)
{
    Options options;
    if (const std::string wrong = Parse(args, options); !wrong.empty()) {
        err << "Trasownik: " << platform::TerminalMessage(wrong, args) << "\n\n" << CommandLineUsage;
        return 2;
    }
    if (options.help) {
        out << CommandLineUsage;
        return 0;
    }
    try {
        TLicz SunScan, SensorScan;
        GenerateScan(SunScan, options.light, separator);
        GenerateScan(SensorScan, options.sensor, separator);
        if (options.output == "-") {
            // Straight to the descriptor: a reader that has gone is a write error, not SIGPIPE.
            out.flush();
            std::fflush(stdout);
            platform::WriteToStream(STDOUT_FILENO, [&](const platform::TWriteFunction& write) {
                WriteDirective(SunScan, SensorScan, separator, write);
            });
        } else {
            SaveDirectiveFile(options.output, SunScan, SensorScan, separator);
        }
    } catch (const std::exception& error) {
        err << "Trasownik: "
            << platform::TerminalMessage(platform::DisplayText(platform::ErrorMessage(error)), args) << '\n';
        return 1;
    }
    return 0;
}

#include "generator/commandline.h"

#include "generator/directive.h"
#include "generator/directiveread.h"
#include "generator/scangrid.h"
#include "generator/scanplan.h"
#include "platform/errors.h"
#include "platform/filereading.h"
#include "platform/terminaltext.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <ostream>
#include <string_view>
#include <system_error>

const char* const CommandLineUsage =
    "Usage: Trasownik\n"
    "       Trasownik --light VC VF VT HC HF HT --sensor VC VF VT HC HF HT --output FILE\n"
    "       Trasownik --light random N VF VT HF HT --sensor random N VF VT HF HT --output FILE\n"
    "       Trasownik --check FILE\n"
    "\n"
    "Without arguments, opens the window \"Generator Przebiegów\".\n"
    "With them, writes the directive file FILE (\"-\" for standard output) for the light arm and\n"
    "the sensor arm, each given as the fields of its tab in the order of the window's edits.\n"
    "Mode \"Klasyczny\", a grid of positions:\n"
    "  VC  number of tilt positions (\"Liczba pionowych\")\n"
    "  VF  first tilt in degrees (\"od\")\n"
    "  VT  last tilt in degrees (\"do\")\n"
    "  HC  number of turn positions (\"Liczba poziomych\")\n"
    "  HF  first turn in degrees (\"od\")\n"
    "  HT  last turn in degrees (\"do\")\n"
    "Mode \"Losowy\", after the word random:\n"
    "  N   number of positions (\"Liczba\"), spread evenly over the tilts VF to VT and the turns\n"
    "      HF to HT and visited in a short tour; the same numbers give the same file\n"
    "Either arm may have either form. Numbers use the decimal separator of the numeric locale\n"
    "(LC_ALL, LC_NUMERIC, LANG).\n"
    "Examples: Trasownik --light 20 -80 80 10 0 180 --sensor 20 -80 80 10 0 180 --output a.dyr\n"
    "          Trasownik --light random 200 -90 90 0 180 --sensor 1 0 0 1 0 0 --output b.dyr\n"
    "\n"
    "--check reads the directive file FILE (\"-\" for standard input) and tells for each arm its\n"
    "number of steps, the grid that makes the scan (or \"no grid\"), the tilt and turn ranges it\n"
    "covers and its total travel about each axis, in degrees.\n";

namespace {

// One arm's fields: a grid, or a random scheme's count and the grid's region.
struct ArmFields {
    bool random = false;
    std::string count;
    TScanTexts grid;
};

struct Options {
    ArmFields light, sensor;
    bool hasLight = false, hasSensor = false, hasOutput = false, hasCheck = false;
    bool help = false;
    std::string output, check;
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
            ArmFields& arm = name == "--light" ? options.light : options.sensor;
            if (seen)
                return name + " given twice";
            arm.random = i + 1 < args.size() && args[i + 1] == "random";
            if (arm.random) {
                // The count and the region: the grid's counts stay empty, as they are not read.
                if (args.size() - i - 2 < 5)
                    return name + " random needs five numbers";
                ++i;
                arm.count = args[++i];
                for (const size_t field : {1, 2, 4, 5})
                    arm.grid[field] = args[++i];
            } else {
                if (args.size() - i - 1 < arm.grid.size())
                    return name + " needs six numbers";
                for (std::string& text : arm.grid)
                    text = args[++i];
            }
            seen = true;
        } else if (name == "--output") {
            if (options.hasOutput)
                return "--output given twice";
            if (i + 1 == args.size())
                return "--output needs a file name";
            options.output = args[++i];
            options.hasOutput = true;
        } else if (name == "--check") {
            if (options.hasCheck)
                return "--check given twice";
            if (i + 1 == args.size())
                return "--check needs a file name";
            options.check = args[++i];
            options.hasCheck = true;
        } else {
            return "unknown argument '" + name + "'";
        }
    }
    if (options.hasCheck)
        return options.hasLight || options.hasSensor || options.hasOutput ? "--check goes alone" : "";
    if (!options.hasLight)
        return "--light is missing";
    if (!options.hasSensor)
        return "--sensor is missing";
    if (!options.hasOutput)
        return "--output is missing";
    return {};
}

// Degrees as the check shows them: the shortest text that reads back to the very value, with
// the locale's separator and the exponent written as in the directive file ("1,8E40", "1E-5").
std::string Degrees(double value, char separator)
{
    if (std::isnan(value))
        return "NAN";
    if (std::isinf(value))
        return value < 0 ? "-INF" : "INF";
    if (value == 0)
        return "0";  // also negative zero
    char text[64];
    const auto [end, error] = std::to_chars(text, text + sizeof text, value);
    std::string shown(text, error == std::errc() ? end : text);
    std::replace(shown.begin(), shown.end(), '.', separator);
    if (const size_t e = shown.find('e'); e != std::string::npos) {
        // "e+40" becomes "E40", "e-05" becomes "E-5".
        const bool negative = shown[e + 1] == '-';
        size_t digits = e + 2;
        while (digits + 1 < shown.size() && shown[digits] == '0')
            ++digits;
        shown = shown.substr(0, e) + (negative ? "E-" : "E") + shown.substr(digits);
    }
    return shown;
}

void Describe(std::ostream& out, const char* section, const TLicz& scan, bool writtenBack, char separator)
{
    out << section << ' ' << scan.size() << (scan.size() == 1 ? " step, " : " steps, ");
    if (const auto grid = ScanGrid(scan, separator, writtenBack)) {
        out << "grid";
        for (const std::string& text : *grid)
            out << ' ' << text;
    } else {
        out << "no grid";
    }
    const TScanCover cover = ScanCover(scan);
    out << "\n  tilt " << Degrees(cover.TiltFrom, separator) << " to " << Degrees(cover.TiltTo, separator)
        << " degrees, turn " << Degrees(cover.TurnFrom, separator) << " to " << Degrees(cover.TurnTo, separator)
        << " degrees\n  travel " << Degrees(cover.TiltTravel, separator) << " degrees of tilt, "
        << Degrees(cover.TurnTravel, separator) << " degrees of turn\n";
}

// --check: reads the file and describes both scans.
void Check(const std::string& file, char separator, std::ostream& out)
{
    const TScheme scheme =
        file == "-" ? ReadDirective("standard input", platform::ReadStandardInput, separator)
                    : LoadDirectiveFile(file, separator);
    Describe(out, "[Sun]", scheme.SunScan, scheme.SunWrittenBack, separator);
    Describe(out, "[Sensor]", scheme.SensorScan, scheme.SensorWrittenBack, separator);
    if (!out.flush())
        throw platform::EWriteError("Stream write error");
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
        if (options.hasCheck) {
            Check(options.check, separator, out);
            return 0;
        }
        // Both arms are read and checked before either is built, as the window reads a tab
        // before it builds.
        const TScanPlan light = PlanScan(options.light.random, options.light.count, options.light.grid, separator);
        const TScanPlan sensor = PlanScan(options.sensor.random, options.sensor.count, options.sensor.grid, separator);
        TLicz SunScan, SensorScan;
        light.Build(SunScan);
        sensor.Build(SensorScan);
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

#include "generator/commandline.h"

#include "generator/directive.h"
#include "platform/errors.h"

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

// Longest text of the user that a message shows whole, in characters.
constexpr size_t ShownCharacters = 200;

// The length of the UTF-8 sequence starting at `text`, or 0 when it is not a valid one.
size_t SequenceLength(std::string_view text)
{
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    const size_t length = lead < 0x80 ? 1 : lead >= 0xC2 && lead < 0xE0 ? 2
                          : lead >= 0xE0 && lead < 0xF0              ? 3
                          : lead >= 0xF0 && lead < 0xF5              ? 4
                                                                     : 0;
    if (length == 0 || length > text.size())
        return 0;
    for (size_t i = 1; i < length; ++i)
        if ((byte(i) & 0xC0) != 0x80)
            return 0;
    // Overlong forms, surrogates and code points beyond U+10FFFF are not characters.
    if ((lead == 0xE0 && byte(1) < 0xA0) || (lead == 0xED && byte(1) >= 0xA0) ||
        (lead == 0xF0 && byte(1) < 0x90) || (lead == 0xF4 && byte(1) >= 0x90))
        return 0;
    return length;
}

std::string Hex(unsigned char byte)
{
    static const char digits[] = "0123456789abcdef";
    return {'\\', 'x', digits[byte >> 4], digits[byte & 15]};
}

// A text of the user as a message on the terminal shows it: control characters (C0, DEL, C1) and
// bytes that are not UTF-8 escaped ("\x1b"), so that the text cannot drive the terminal, and a
// text longer than ShownCharacters characters cut there with "…".
std::string Shown(std::string_view text)
{
    std::string shown;
    for (size_t characters = 0; !text.empty(); ++characters) {
        if (characters == ShownCharacters)
            return shown + "…";
        const size_t length = SequenceLength(text);
        const unsigned char lead = static_cast<unsigned char>(text[0]);
        if (length == 0 || lead < 0x20 || lead == 0x7F) {
            shown += Hex(lead);
        } else if (length == 2 && lead == 0xC2 && static_cast<unsigned char>(text[1]) < 0xA0) {
            shown += Hex(lead) + Hex(static_cast<unsigned char>(text[1]));
        } else {
            shown += text.substr(0, length);
        }
        text.remove_prefix(length ? length : 1);
    }
    return shown;
}

// A message for standard error: every text of the user in it (the command line's arguments) as
// Shown gives it, and nothing else able to drive the terminal either.
std::string ShownMessage(std::string_view message, const std::vector<std::string>& texts)
{
    std::string shown;
    while (!message.empty()) {
        const std::string* longest = nullptr;
        for (const std::string& text : texts)
            if (!text.empty() && message.substr(0, text.size()) == text &&
                (!longest || text.size() > longest->size()))
                longest = &text;
        const size_t length = longest ? longest->size() : std::max<size_t>(SequenceLength(message), 1);
        shown += Shown(message.substr(0, length));
        message.remove_prefix(length);
    }
    return shown;
}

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
        err << "Trasownik: " << ShownMessage(wrong, args) << "\n\n" << CommandLineUsage;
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
            WriteDirective(SunScan, SensorScan, separator, [](std::string_view piece) {
                if (std::fwrite(piece.data(), 1, piece.size(), stdout) != piece.size())
                    throw platform::EWriteError("Stream write error");
            });
            if (std::fflush(stdout) != 0)
                throw platform::EWriteError("Stream write error");
        } else {
            SaveDirectiveFile(options.output, SunScan, SensorScan, separator);
        }
    } catch (const std::exception& error) {
        err << "Trasownik: "
            << ShownMessage(platform::DisplayText(platform::ErrorMessage(error)), args) << '\n';
        return 1;
    }
    return 0;
}

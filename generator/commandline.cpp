/*
 * Runs Trasownik from its arguments: it either builds a directive file from the fields of both
 * arms or reads one and describes it. Parse only sorts the arguments into texts; the numbers in
 * them are read later, when each arm's texts become a plan. Both plans are made before either scan
 * is built, and both scans are built before any of the directive is written, so a refused text or
 * a failed build leaves the output untouched. --check skips the plans and goes from the reader to
 * Describe. A wrong command line is answered with the usage text; later failures are told on `err`
 * and give status 1.
 */
#include "generator/commandline.h"

#include "generator/directive.h"
#include "generator/directiveread.h"
#include "generator/scangrid.h"
#include "generator/scanplan.h"
#include "platform/commandline.h"
#include "platform/errors.h"
#include "platform/filereading.h"
#include "platform/pathnames.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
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
    "      HF to HT, no two closer than 0.01 degrees, and visited in a short tour; the same\n"
    "      numbers give the same file\n"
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
    // The texts at 0 to 5 are VC, VF, VT, HC, HF and HT.
    TScanTexts grid;
};

struct Options {
    ArmFields light, sensor;
    // The flags, not the texts, tell whether an option was given, since an argument may be an
    // empty string.
    bool hasLight = false, hasSensor = false, hasOutput = false, hasCheck = false;
    bool help = false;
    std::string output, check;
};

// Reads the options; EUsageError for a wrong command line.
void Parse(const std::vector<std::string>& args, Options& options)
{
    // Throughout the loop `i` stands on the last argument used, so args[i + 1] is the next one and
    // has to be checked against the end first.
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& name = args[i];
        if (name == "--help" || name == "-h") {
            // Returns before the checks for missing options, so --help needs nothing beside it. A
            // mistake in an earlier argument is still reported instead.
            options.help = true;
            return;
        }
        if (name == "--light" || name == "--sensor") {
            // `seen` and `arm` must refer to the same side. `seen` is set only after all the arm's
            // numbers have been taken.
            bool& seen = name == "--light" ? options.hasLight : options.hasSensor;
            ArmFields& arm = name == "--light" ? options.light : options.sensor;
            if (seen)
                throw platform::GivenTwice(name);
            arm.random = i + 1 < args.size() && args[i + 1] == "random";
            if (arm.random)
                ++i;
            // The numbers in the order of the usage; an option where a number should be is not
            // taken for one.
            static constexpr const char* GridNumbers[] = {
                "VC (the number of tilt positions)", "VF (the first tilt)", "VT (the last tilt)",
                "HC (the number of turn positions)", "HF (the first turn)", "HT (the last turn)"};
            static constexpr const char* RandomNumbers[] = {"N (the number of positions)", "VF (the first tilt)",
                                                            "VT (the last tilt)", "HF (the first turn)",
                                                            "HT (the last turn)"};
            // The count and the region; the grid's counts stay empty, as they are not read.
            std::vector<std::string*> fields{&arm.count, &arm.grid[1], &arm.grid[2], &arm.grid[4], &arm.grid[5]};
            // The order here must match that of the name tables above: the same k picks the field
            // to fill and the name to report as missing.
            if (!arm.random)
                fields = {&arm.grid[0], &arm.grid[1], &arm.grid[2], &arm.grid[3], &arm.grid[4], &arm.grid[5]};
            for (size_t k = 0; k < fields.size(); ++k) {
                // Only two hyphens end the numbers, as a single one begins a negative tilt such as
                // -80. In "--light 20 -80 80 --sensor" the fourth field, k = 3, meets "--sensor",
                // and HC is reported as missing.
                if (i + 1 == args.size() || args[i + 1].starts_with("--"))
                    throw platform::EUsageError(name + (arm.random ? " random needs five numbers: " : " needs six numbers: ") +
                                                (arm.random ? RandomNumbers : GridNumbers)[k] + " is missing");
                *fields[k] = args[++i];
            }
            seen = true;
        } else if (name == "--output") {
            if (options.hasOutput)
                throw platform::GivenTwice(name);
            if (i + 1 == args.size())
                throw platform::EUsageError("--output needs a file name");
            // As in the save dialog, a name without an extension gets ".dyr".
            options.output = platform::OutputFileName(args[++i], "dyr");
            options.hasOutput = true;
        } else if (name == "--check") {
            if (options.hasCheck)
                throw platform::GivenTwice(name);
            if (i + 1 == args.size())
                throw platform::EUsageError("--check needs a file name");
            // Taken as given; unlike the name after --output, it gets no extension.
            options.check = args[++i];
            options.hasCheck = true;
        } else {
            throw platform::UnknownArgument(name);
        }
    }
    // Has to come before the checks for missing options, which would otherwise refuse a lone
    // --check for want of --light.
    if (options.hasCheck) {
        if (options.hasLight || options.hasSensor || options.hasOutput)
            throw platform::EUsageError("--check goes alone");
        return;
    }
    if (!options.hasLight)
        throw platform::Missing("--light");
    if (!options.hasSensor)
        throw platform::Missing("--sensor");
    if (!options.hasOutput)
        throw platform::Missing("--output");
}

// Degrees as the check shows them: the shortest text that reads back to the very value, with
// the locale's separator and the exponent written as in the directive file ("1,8E40", "1E-5").
std::string Degrees(double value, char separator)
{
    // Not-a-number and the infinities are spelled as the directive reader accepts them;
    // std::to_chars would write them in small letters.
    if (std::isnan(value))
        return "NAN";
    if (std::isinf(value))
        return value < 0 ? "-INF" : "INF";
    // std::to_chars would give "-0" for negative zero.
    if (value == 0)
        return "0";  // also negative zero
    // The shortest text of a double has at most 24 characters, so 64 are ample.
    char text[64];
    const auto [end, error] = std::to_chars(text, text + sizeof text, value);
    std::string shown(text, error == std::errc() ? end : text);
    std::replace(shown.begin(), shown.end(), '.', separator);
    if (const size_t e = shown.find('e'); e != std::string::npos) {
        // "e+40" becomes "E40", "e-05" becomes "E-5".
        const bool negative = shown[e + 1] == '-';
        // std::to_chars writes a sign and at least two digits after the "e", so the digits begin
        // at e + 2. The loop drops leading zeros but keeps the last digit: in "1e-05" e is 1,
        // digits moves from 3 to 4, and "1E-5" results.
        size_t digits = e + 2;
        while (digits + 1 < shown.size() && shown[digits] == '0')
            ++digits;
        shown = shown.substr(0, e) + (negative ? "E-" : "E") + shown.substr(digits);
    }
    return shown;
}

// The grid's texts are printed just as ScanGrid returns them, while the ranges and travels are
// numbers and go through Degrees.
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
    // The whole file is read before anything is printed, so a file that does not read leaves `out`
    // without half a description.
    const TScheme scheme =
        file == "-" ? ReadDirective("standard input", platform::ReadStandardInput, separator)
                    : LoadDirectiveFile(file, separator);
    Describe(out, "[Sun]", scheme.SunScan, scheme.SunWrittenBack, separator);
    Describe(out, "[Sensor]", scheme.SensorScan, scheme.SensorWrittenBack, separator);
    // Buffered text may fail to be written only now; the flush brings that out while it can still
    // be reported.
    if (!out.flush())
        platform::WriteFailed();
}

// A long build's progress on a terminal, one line rewritten in place ("Trasownik: --light random:
// 42 %") from a second after the build began, wiped once it has ended.
class TTerminalProgress {
public:
    TTerminalProgress(std::ostream& err, bool shown) : err(err), shown(shown) {}
    // Wipes the line on every way out of the scope. A second Wipe writes nothing, since the first
    // has set width to 0.
    ~TTerminalProgress() { Wipe(); }

    // The returned function keeps `this` and must not outlive the object. Each call takes its own
    // start time, so the one-second delay applies to each arm separately. When nothing is to be
    // shown, the result is an empty TProgress.
    TProgress For(const std::string& arm)
    {
        if (!shown)
            return {};
        const auto start = std::chrono::steady_clock::now();
        return [this, arm, start](double done) {
            // `done` is a fraction of 1, and 0.427 shows as 42.
            const int percent = static_cast<int>(done * 100);
            // A call within the first second leaves `last` alone, so the first call after it shows
            // its percentage even if that has not changed meanwhile.
            if (percent == last || std::chrono::steady_clock::now() - start < std::chrono::seconds(1))
                return;
            last = percent;
            const std::string text = "Trasownik: " + arm + ": " + std::to_string(percent) + " %";
            // A text shorter than the longest so far is padded with spaces to cover what it leaves
            // behind. The closing return puts the cursor at the start of the line, where the next
            // output overwrites it.
            err << '\r' << text << std::string(width > text.size() ? width - text.size() : 0, ' ') << '\r' << std::flush;
            width = std::max(width, text.size());
        };
    }
    void Wipe()
    {
        if (width > 0)
            err << '\r' << std::string(width, ' ') << '\r' << std::flush;
        width = 0;
        // No percentage equals -1, so the next arm's first figure is not mistaken for one already
        // shown.
        last = -1;
    }

private:
    std::ostream& err;
    const bool shown;
    int last = -1;
    size_t width = 0;
};

}  // namespace

int RunCommandLine(const std::vector<std::string>& args, char separator, std::ostream& out,
                   std::ostream& err, bool ShowProgress)
{
    Options options;
    try {
        // Has its own try block because only mistakes in the command line's form bring up the
        // usage; a number that does not read is handled by the later one.
        Parse(args, options);
    } catch (const platform::EUsageError& error) {
        return platform::RefuseCommandLine(err, "Trasownik", error, args, CommandLineUsage);
    }
    if (options.help) {
        out << CommandLineUsage;
        return 0;
    }
    // Declared outside the try block so that the handler can still wipe the line.
    TTerminalProgress progress(err, ShowProgress);
    try {
        if (options.hasCheck) {
            Check(options.check, separator, out);
            return 0;
        }
        // Both arms are read and checked before either is built, as the window reads a tab
        // before it builds. A random scheme's refusal says which arm it is (a grid's messages
        // are the window's own).
        const auto checked = [](const char* name, const ArmFields& arm, const std::function<void()>& action) {
            if (arm.random)
                ForArm(name, action);
            else
                action();
        };
        const auto planned = [&](const char* name, const ArmFields& arm) {
            TScanPlan plan;
            checked(name, arm, [&] { plan = PlanScan(arm.random, arm.count, arm.grid, separator); });
            return plan;
        };
        // The light arm is planned first, so when both arms hold a wrong text, the one reported is
        // in --light.
        const TScanPlan light = planned("--light", options.light), sensor = planned("--sensor", options.sensor);
        TLicz SunScan, SensorScan;
        const auto build = [&](const char* name, const ArmFields& arm, const TScanPlan& plan, TLicz& scan) {
            checked(name, arm, [&] { plan.Build(scan, progress.For(std::string(name) + " random")); });
            // Clears the line before the next arm or the directive itself is written, as standard
            // output may be the same terminal.
            progress.Wipe();
        };
        build("--light", options.light, light, SunScan);
        build("--sensor", options.sensor, sensor, SensorScan);
        if (options.output == "-") {
            // Straight to the descriptor: a reader that has gone is a write error, not SIGPIPE.
            out.flush();
            // What the buffers still hold must leave first: writing to the descriptor bypasses
            // them, and the leftovers would come out after the directive.
            std::fflush(stdout);
            platform::WriteToStream(STDOUT_FILENO, [&](const platform::TWriteFunction& write) {
                WriteDirective(SunScan, SensorScan, separator, write);
            });
        } else {
            SaveDirectiveFile(options.output, SunScan, SensorScan, separator);
        }
    } catch (const std::exception& error) {
        // Without this the message would start on top of the progress line, and the end of a
        // longer line could show behind it.
        progress.Wipe();
        platform::TellError(err, "Trasownik", error, args);
        return 1;
    }
    return 0;
}

// The command-line form, run as a real process under real locales.

#include "generator/directive.h"
#include "generator/scanplan.h"

#include "child.h"
#include "files.h"

#include <gtest/gtest.h>

#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using namespace testsupport;

namespace {

// Starts Trasownik as a child process with chosen arguments, locale and limits, and compares its
// exit status, output streams and files with exact expected results. Most tests build the
// arguments with Args and pass them through Run; those that need a signal, a pipe, a working
// folder or a DISPLAY set up the child themselves, and RunOnATerminal gives it a terminal for
// standard error. The shared state is one temporary folder, new for each test because the
// framework builds a fresh fixture object per test. Exit status 1 goes with a refused value or a
// failed operation, 2 with a command line of the wrong form.
class CommandLine : public testing::Test {
protected:
    // Runs Trasownik with the arguments in the given locale, without a display, and with at
    // most `memory` bytes of address space when given.
    static ChildResult Run(const std::string& locale, const std::vector<std::string>& args,
                           rlim_t memory = 0)
    {
        // A limit of 0 means none, so a test that leaves out the third argument runs under
        // whatever limits the test process has.
        ChildOptions options = Options(locale);
        if (memory)
            options.limits = {{RLIMIT_AS, memory}};
        return RunProgram(TRASOWNIK_PATH, args, options);
    }
    static ChildOptions Options(const std::string& locale)
    {
        ChildOptions options;
        // LC_ALL outranks LANG and the single LC_ variables, so the decimal separator depends on
        // this argument alone. DISPLAY is left out on purpose of the list; the window test appends
        // its own.
        options.environment = {"LC_ALL=" + locale, "PATH=/usr/bin:/bin"};
        return options;
    }

    // Puts the arguments in the order light, sensor, output. The lengths are not checked, so the
    // same helper serves six grid numbers, the word random with five numbers, and deliberately bad
    // lists. The output may be a path, which converts to a string, or "-" for standard output.
    static std::vector<std::string> Args(const std::vector<std::string>& light,
                                         const std::vector<std::string>& sensor,
                                         const std::string& output)
    {
        std::vector<std::string> args{"--light"};
        args.insert(args.end(), light.begin(), light.end());
        args.push_back("--sensor");
        args.insert(args.end(), sensor.begin(), sensor.end());
        args.push_back("--output");
        args.push_back(output);
        return args;
    }

    TempFolder folder;
    // In the order of the usage text: 20 tilts from -80 to 80 degrees, then 10 turns from 0 to
    // 180, which makes 20 * 10 = 200 steps for an arm. The numbers are whole, so they read the
    // same in a comma locale and in a point locale.
    const std::vector<std::string> grid{"20", "-80", "80", "10", "0", "180"};
};

TEST_F(CommandLine, StartingGridsGiveTheKnownFileInEachLocale)
{
    const ChildResult polish = Run("pl_PL.UTF-8", Args(grid, grid, folder / "pl.dyr"));
    // An assertion rather than an expectation: without a successful run there is no file for the
    // next line to read.
    ASSERT_EQ(polish.exitCode, 0) << polish.err;
    const std::string text = ReadFile(folder / "pl.dyr");
    // The size follows from the format. The headings take 7 + 10 bytes with their line ends, and
    // 400 steps take 25 bytes each, 10000 in all. The tilt runs back and forth, so 5 of the 10
    // passes go down with 19 negative steps each: 95 minus signs for an arm, 190 for both. 17 +
    // 10000 + 190 = 10207.
    EXPECT_EQ(text.size(), 10207u);
    // The first 32 bytes are the heading (7) and one step (25). A tilt step is a fraction of 180
    // degrees counted from -90, so the move to -80 is 10 / 180 = 0,055555556.
    EXPECT_EQ(text.substr(0, 32), "[Sun]\r\n0,055555556 0,000000000\r\n");

    const ChildResult c = Run("C.UTF-8", Args(grid, grid, "-"));
    ASSERT_EQ(c.exitCode, 0) << c.err;
    std::string expected = text;
    // A comma occurs in the file only as the decimal separator, so swapping it gives the whole
    // file expected in the point locale.
    std::replace(expected.begin(), expected.end(), ',', '.');
    EXPECT_EQ(c.out, expected);
}

TEST_F(CommandLine, ReadsTheLocaleSeparatorOnly)
{
    const std::vector<std::string> half{"2", "0,5", "1", "1", "0", "0"};
    const std::vector<std::string> halfPoint{"2", "0.5", "1", "1", "0", "0"};
    EXPECT_EQ(Run("pl_PL.UTF-8", Args(half, grid, "-")).exitCode, 0);
    EXPECT_EQ(Run("C.UTF-8", Args(halfPoint, grid, "-")).exitCode, 0);
    // The same text that the point locale accepted just above is refused here, so a point is not
    // quietly taken as a second separator. The empty standard output checked below shows that no
    // part of the scan is written before the arguments have been read.
    const ChildResult wrong = Run("pl_PL.UTF-8", Args(halfPoint, grid, "-"));
    EXPECT_EQ(wrong.exitCode, 1);
    EXPECT_EQ(wrong.err, "Trasownik: '0.5' is not a valid floating point value.\n");
    EXPECT_EQ(wrong.out, "");
}

TEST_F(CommandLine, ErrorsLeaveFilesAlone)
{
    const fs::path existing = folder / "old.dyr";
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // a child process looks at the file.
    std::ofstream(existing) << "old";
    // A null message means that only the status and the presence of some error text are checked.
    // The cases with status 1 have the right form but fail on a value, on memory or on the file;
    // those with status 2 fail on the form itself.
    struct Case {
        const char* what;
        std::vector<std::string> args;
        int status;
        const char* message;
    } cases[] = {
        {"unreadable sensor text", Args(grid, {"20", "-80", "80", "dziesięć", "0", "180"}, existing),
         1, "Trasownik: 'dziesięć' is not a valid floating point value.\n"},
        {"refused count", Args(grid, {"20", "-80", "80", "0,5", "0", "180"}, existing), 1,
         "Trasownik: 'Liczba poziomych' must be from 1 to 2147483520.\n"},
        {"scan beyond memory", Args(grid, {"2e9", "0", "1", "2e9", "0", "1"}, existing), 1,
         "Trasownik: Out of memory.\n"},
        {"missing folder", Args(grid, grid, folder / "no" / "a.dyr"), 1, nullptr},
        {"too few numbers", {"--light", "1", "2", "--output", existing}, 2, nullptr},
        {"unknown option", {"--verbose"}, 2, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ChildResult result = Run("pl_PL.UTF-8", c.args);
        EXPECT_EQ(result.exitCode, c.status);
        if (c.message) {
            EXPECT_EQ(result.err, c.message);
        }
        EXPECT_FALSE(result.err.empty());
        // Checked after each case and not once at the end, so the trace names the case that
        // damaged the file.
        EXPECT_EQ(ReadFile(existing), "old");
    }
    EXPECT_FALSE(fs::exists(folder / "no"));
    // One entry, old.dyr, may remain. A temporary file left behind by a failed save would raise
    // the count.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

TEST_F(CommandLine, ScanBeyondTheAddressSpaceLimit)
{
#if defined(__SANITIZE_ADDRESS__)
    // With the limit in force an instrumented program could fail at its start, before it reaches
    // the allocation under test.
    GTEST_SKIP() << "the address sanitizer's shadow memory needs more address space";
#endif
    // 8 * 10^7 steps need 640 MB: more than the 512 MB the process may map.
    const ChildResult result =
        Run("C.UTF-8", Args({"8000", "-80", "80", "10000", "0", "180"}, grid, folder / "a.dyr"),
            512u << 20);
    // Running out of memory has to end in an ordinary exit with a message, not in a signal. The
    // steps alone exceed the limit: 640,000,000 bytes against 512 * 2^20 = 536,870,912.
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err, "Trasownik: Out of memory.\n");
    EXPECT_FALSE(fs::exists(folder / "a.dyr"));
}

TEST_F(CommandLine, RandomSchemesAreTheWindowsBytesInEachLocale)
{
    // What "Generuj" in mode "Losowy" makes of the same texts: the count, then the grid's first
    // and last tilt and turn.
    const auto window = [](const std::string& count, const TScanTexts& grid, char separator) {
        TLicz scan;
        // The count comes from the separate argument, not from the two counts among the texts:
        // "20" and "10" are passed along here, and further down they are blank without harm to the
        // result.
        PlanScan(true, count, grid, separator).Build(scan);
        return scan;
    };
    TLicz classic;
    GenerateScan(classic, {"20", "-80", "80", "10", "0", "180"}, ',');
    // The expected text comes from the program's own functions linked into the test, so this
    // compares the command line with them rather than with a stored file.
    const std::string expected =
        DirectiveText(window("200", {"20", "-80", "80", "10", "0", "180"}, ','), classic, ',');

    const std::vector<std::string> light{"random", "200", "-80", "80", "0", "180"};
    const ChildResult polish = Run("pl_PL.UTF-8", Args(light, grid, folder / "a.dyr"));
    ASSERT_TRUE(polish.Exited(0)) << polish.Describe();
    EXPECT_EQ(ReadFile(folder / "a.dyr"), expected);
    const ChildResult point = Run("C.UTF-8", Args(light, grid, "-"));
    ASSERT_TRUE(point.Exited(0)) << point.Describe();
    std::string pointed = expected;
    std::replace(pointed.begin(), pointed.end(), ',', '.');
    EXPECT_EQ(point.out, pointed);

    // Both arms random, with fractions typed in the locale's way.
    const ChildResult both = Run("pl_PL.UTF-8", Args({"random", "50,5", "-12,5", "30", "10", "100,25"},
                                                     {"random", "7", "0", "90", "0", "360"}, "-"));
    ASSERT_TRUE(both.Exited(0)) << both.Describe();
    // The blanks keep the places of a grid's two counts, so that the limits stay at positions 1,
    // 2, 4 and 5 of the six texts.
    EXPECT_EQ(both.out, DirectiveText(window("50,5", {"", "-12,5", "30", "", "10", "100,25"}, ','),
                                      window("7", {"", "0", "90", "", "0", "360"}, ','), ','));

    // --check finds no grid behind a random scheme.
    const ChildResult check = Run("pl_PL.UTF-8", {"--check", folder / "a.dyr"});
    ASSERT_TRUE(check.Exited(0)) << check.Describe();
    // Only the first line is compared; the ranges and the travel that follow it are covered by the
    // tests of --check below.
    EXPECT_EQ(check.out.substr(0, check.out.find('\n')), "[Sun] 200 steps, no grid");
}

TEST_F(CommandLine, RandomSchemeErrors)
{
    const fs::path existing = folder / "old.dyr";
    std::ofstream(existing) << "old";
    // A valid scheme for the arm that is not at fault. Its use for the light arm shows that the
    // message names the arm with the bad value and not simply the first random one.
    const std::vector<std::string> random{"random", "200", "-80", "80", "0", "180"};
    // The prefix differs by kind: a refused value of a random scheme is reported with its option,
    // such as "--light:", while a grid's is not. In the case of the grid's text, the last
    // character of "18O" is the letter O, not a zero.
    struct Case {
        const char* what;
        std::vector<std::string> args;
        int status;
        const char* message;
    } cases[] = {
        {"unreadable count", Args(grid, {"random", "dwieście", "-80", "80", "0", "180"}, existing), 1,
         "Trasownik: --sensor: 'dwieście' is not a valid floating point value.\n"},
        {"refused count", Args({"random", "0,5", "-80", "80", "0", "180"}, grid, existing), 1,
         "Trasownik: --light: 'Liczba' must be from 1 to 2147483647.\n"},
        // The count as typed, not its nearest 32-bit float (2^31 for both).
        {"count beyond the arm's limit", Args({"random", "2147483648", "-80", "80", "0", "180"}, grid, existing), 1,
         "Trasownik: --light: 'Liczba' must be from 1 to 2147483647.\n"},
        {"count too large for the region", Args({"random", "2147483584", "-80", "80", "0", "180"}, grid, existing), 1,
         "Trasownik: --light: 'Liczba' is too large for the region: its positions would lie closer than a hundredth "
         "of a degree.\n"},
        {"tilt beyond the arm", Args(random, {"random", "20", "-80", "95", "0", "180"}, existing), 1,
         "Trasownik: --sensor: The tilts of a random scheme ('od', 'do') must be from -90 to 90.\n"},
        {"no region", Args(random, {"random", "20", "-80", "80", "180", "180"}, existing), 1,
         "Trasownik: --sensor: A random scheme needs a region: 'od' and 'do' must differ by at least 0.001 degrees "
         "for the tilt and for the turn.\n"},
        // A grid's messages are the window's own.
        {"grid's text", Args({"20", "-80", "80", "10", "0", "18O"}, random, existing), 1,
         "Trasownik: '18O' is not a valid floating point value.\n"},
        {"five numbers needed", {"--light", "random", "200", "-80", "80", "0", "--output", existing}, 2, nullptr},
        {"grid numbers after random", {"--light", "random", "20", "-80", "80", "10", "0", "180"}, 2, nullptr},
    };
    // A missing number is named, and the option after it is not taken for it.
    const struct {
        std::vector<std::string> args;
        std::string first;
    } missing[] = {
        {{"--light", "random", "200", "-80", "80", "0", "--sensor", "1", "0", "0", "1", "0", "0", "--output", existing},
         "Trasownik: --light random needs five numbers: HT (the last turn) is missing\n"},
        {{"--light", "random", "--sensor", "1", "0", "0", "1", "0", "0", "--output", existing},
         "Trasownik: --light random needs five numbers: N (the number of positions) is missing\n"},
        {{"--light", "20", "-80", "80", "10", "0", "180", "--sensor", "1", "0", "0", "--output", existing},
         "Trasownik: --sensor needs six numbers: HC (the number of turn positions) is missing\n"},
        {{"--sensor", "1", "0", "0", "1", "0", "0", "--light"},
         "Trasownik: --light needs six numbers: VC (the number of tilt positions) is missing\n"},
    };
    for (const auto& m : missing) {
        SCOPED_TRACE(m.first);
        const ChildResult result = Run("pl_PL.UTF-8", m.args);
        EXPECT_EQ(result.exitCode, 2);
        // Only the first line is compared, with its line end. If there were no line end, npos + 1
        // would wrap to 0 and give an empty text, so the comparison would fail rather than pass by
        // accident.
        EXPECT_EQ(result.err.substr(0, result.err.find('\n') + 1), m.first);
        EXPECT_EQ(ReadFile(existing), "old");
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ChildResult result = Run("pl_PL.UTF-8", c.args);
        EXPECT_EQ(result.exitCode, c.status) << result.Describe();
        if (c.message) {
            EXPECT_EQ(result.err, c.message);
        }
        EXPECT_FALSE(result.err.empty());
        EXPECT_EQ(ReadFile(existing), "old");
    }

#if !defined(__SANITIZE_ADDRESS__)
    // Ten million positions take some gigabytes while they are put in order: more than the
    // 512 MB the process may map.
    const ChildResult memory =
        Run("C.UTF-8", Args({"random", "1e7", "-90", "90", "0", "180"}, grid, existing), 512u << 20);
    // The old file has to survive this too: the failure comes while the positions are being worked
    // out, well after the arguments have been accepted.
    EXPECT_EQ(memory.exitCode, 1);
    EXPECT_EQ(memory.err, "Trasownik: Out of memory.\n");
    EXPECT_EQ(ReadFile(existing), "old");
#endif

    const ChildResult help = Run("C.UTF-8", {"--help"});
    EXPECT_NE(help.out.find("--light random N VF VT HF HT --sensor random N VF VT HF HT --output FILE"),
              std::string::npos);
}

// Runs Trasownik with its standard error on a terminal of its own; returns what the terminal
// showed and the exit status.
std::pair<std::string, int> RunOnATerminal(const std::vector<std::string>& args)
{
    // The first descriptor is the end the test reads from, the second the end the program writes
    // to. What a program writes to the second can be read from the first, and the second counts as
    // a terminal.
    int terminal = -1, side = -1;
    if (openpty(&terminal, &side, nullptr, nullptr, nullptr) != 0)
        return {"openpty failed", -1};
    const pid_t pid = fork();
    if (pid == 0) {
        // Only standard error is moved to the terminal; standard output stays that of the test.
        // Both original descriptors are closed so that the program holds the terminal through
        // standard error alone, and its exit closes it.
        dup2(side, STDERR_FILENO);
        close(terminal);
        close(side);
        // execve wants pointers to non-constant characters but does not change them, so the casts
        // are harmless. The pointers refer to the strings in args, which live on in the child's
        // copy of the memory.
        std::vector<char*> argv{const_cast<char*>(TRASOWNIK_PATH)};
        for (const std::string& arg : args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        char locale[] = "LC_ALL=C.UTF-8";
        char* environment[] = {locale, nullptr};
        execve(TRASOWNIK_PATH, argv.data(), environment);
        // Reached only when execve fails. _exit skips the exit handlers and the output buffers
        // copied from the test process, which would otherwise run or be written twice.
        _exit(127);
    }
    // Needed before the loop: while the test itself holds this end open, the read below would not
    // fail after the program's exit and the loop would wait forever. With the last holder gone,
    // Linux makes the read fail with EIO, which ends the loop; EINTR only repeats it.
    close(side);
    std::string shown;
    char buffer[4096];
    // Read until the program has closed its side of the terminal.
    for (ssize_t count; (count = read(terminal, buffer, sizeof buffer)) > 0 || (count < 0 && errno == EINTR);)
        if (count > 0)
            shown.append(buffer, size_t(count));
    close(terminal);
    int status = 0;
    // The wait comes after the reading. The other way round, a program with more to say than the
    // terminal's buffer holds would block in its write while the test waited for it to end.
    waitpid(pid, &status, 0);
    // A program ended by a signal has no exit status and gives -1, the same value as a terminal
    // that could not be opened.
    return {shown, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

TEST_F(CommandLine, LongRandomSchemeShowsItsProgressOnATerminalOnly)
{
    // Some seconds of work: a line "Trasownik: --sensor random: N %" rewritten in place, wiped
    // at the end, so that the terminal is left as it was.
    const std::vector<std::string> args =
        Args(grid, {"random", "150000", "-90", "90", "0", "180"}, folder / "a.dyr");
    const auto [shown, status] = RunOnATerminal(args);
    ASSERT_EQ(status, 0) << shown;
    EXPECT_NE(shown.find("\rTrasownik: --sensor random: "), std::string::npos) << shown;
    EXPECT_NE(shown.find(" %"), std::string::npos);
    EXPECT_EQ(shown.find('\n'), std::string::npos) << shown;
    // The text ends with the wiping: a carriage return, blanks, a carriage return.
    EXPECT_EQ(shown.back(), '\r');
    // Searching from the last position but one skips the final carriage return and finds the one
    // before it. For "\r   \r", of length 5, the search starts at 3 and finds 0, and the rest
    // holds only blanks and the final return. A leftover letter or digit would be found here.
    EXPECT_EQ(shown.substr(shown.rfind('\r', shown.size() - 2) + 1).find_first_not_of(" \r"), std::string::npos);

    // Into a pipe or a file, not a word; the scheme is the same.
    const std::string onTerminal = ReadFile(folder / "a.dyr");
    const ChildResult piped = Run("C.UTF-8", args);
    ASSERT_TRUE(piped.Exited(0)) << piped.Describe();
    EXPECT_EQ(piped.err, "");
    EXPECT_EQ(ReadFile(folder / "a.dyr"), onTerminal);

    // An error after the progress starts on a clean line.
    const auto [refused, refusedStatus] = RunOnATerminal(
        Args({"random", "150000", "-90", "90", "0", "180"}, {"random", "1259", "30", "30.5", "40", "40.5"}, folder / "b.dyr"));
    EXPECT_EQ(refusedStatus, 1);
    EXPECT_NE(refused.find("\rTrasownik: --light random: "), std::string::npos) << refused;
    // The carriage return directly before the message shows that it starts in the first column.
    // The light arm takes long enough to show progress, and the sensor's count is then refused for
    // a region of half a degree by half a degree.
    EXPECT_NE(refused.find("\rTrasownik: --sensor: 'Liczba' is too large"), std::string::npos) << refused;
    EXPECT_FALSE(fs::exists(folder / "b.dyr"));
}

TEST_F(CommandLine, CheckDescribesBothScansInTheLocale)
{
    ASSERT_EQ(Run("pl_PL.UTF-8", Args(grid, {"7", "-12,5", "33,25", "1", "10,5", "10,5"}, folder / "a.dyr")).exitCode, 0);
    // "#" for the decimal separator. The grid is given as typed; the ranges and travel are those
    // of the 32-bit steps, to the last digit that tells them apart.
    const std::string expected =
        "[Sun] 200 steps, grid 20 -80 80 10 0 180\n"
        "  tilt -79#9999999254942 to 80#0000012665987 degrees, turn 0 to 180#0000013411045 degrees\n"
        "  travel 1600#000011920929 degrees of tilt, 180#0000013411045 degrees of turn\n"
        "[Sensor] 7 steps, grid 7 -12#5 33#25 1 10#5 10#5\n"
        "  tilt -12#500000596046448 to 33#25000271201134 degrees, turn 10#500000044703484 to "
        "10#500000044703484 degrees\n"
        "  travel 45#750003308057785 degrees of tilt, 0 degrees of turn\n";
    const ChildResult polish = Run("pl_PL.UTF-8", {"--check", folder / "a.dyr"});
    EXPECT_TRUE(polish.Exited(0)) << polish.Describe();
    // The mark "#" occurs nowhere else in the text, so one expected text serves both locales. The
    // travel counts only moves between positions: 10 passes of 160 degrees make 1600, and the way
    // to the first position is left out.
    std::string comma = expected;
    std::replace(comma.begin(), comma.end(), '#', ',');
    EXPECT_EQ(polish.out, comma);

    // Standard input, in the point locale.
    const ChildResult point = RunProgram(
        "/bin/sh", {"-c", std::string("exec \"$0\" --check - < \"$1\""), TRASOWNIK_PATH, folder / "a.dyr"},
        Options("C.UTF-8"));
    // The shell gets the program as $0 and the file as $1, so paths need no quoting in the script.
    // exec replaces the shell, so the status seen here is the program's own.
    EXPECT_TRUE(point.Exited(0)) << point.Describe();
    std::string pointed = expected;
    std::replace(pointed.begin(), pointed.end(), '#', '.');
    EXPECT_EQ(point.out, pointed);

    // A scan edited by hand has no grid.
    std::string text = ReadFile(folder / "a.dyr");
    // The first inner tilt step is 160 / 19 / 180 = 0,046783626; one unit in its last decimal is
    // enough to stop the scan from matching a grid. The 11 characters are the length of the
    // number. If it were not there, replace would throw and the test would fail.
    text.replace(text.find("0,046783626"), 11, "0,046783627");
    WriteFile(folder / "b.dyr", text);
    const ChildResult edited = Run("pl_PL.UTF-8", {"--check", folder / "b.dyr"});
    EXPECT_TRUE(edited.Exited(0)) << edited.Describe();
    EXPECT_EQ(edited.out.substr(0, edited.out.find('\n')), "[Sun] 200 steps, no grid");
}

TEST_F(CommandLine, CheckShowsRangesAndTravelAsTheShortestTextOfTheirValues)
{
    // Steps to 10^38 and back, and a tilt just past 90 degrees that creeps on by a ten-millionth.
    WriteFile(folder / "a.dyr", "[Sun]\r\n1E38 1E38\r\n-1E38 -1E38\r\n"
                                "[Sensor]\r\n1,000000120 0,000000000\r\n0,000000100 0,000000000\r\n");
    const ChildResult result = Run("pl_PL.UTF-8", {"--check", folder / "a.dyr"});
    ASSERT_TRUE(result.Exited(0)) << result.Describe();
    std::vector<std::string> lines;
    std::istringstream out(result.out);
    for (std::string line; std::getline(out, line);)
        lines.push_back(line);
    // Three lines for an arm: heading, ranges, travel. The lines are picked by index below, so a
    // different count has to stop the test here.
    ASSERT_EQ(lines.size(), 6u) << result.out;
    // A tilt step of 1 is 180 degrees and a turn step of 1 is 360, so 1E38 gives about 1,8E40 and
    // 3,6E40; the digits differ from round ones because the step is held as a 32-bit float. The
    // step back returns to exactly -90 and 0.
    EXPECT_EQ(lines[1], "  tilt -90 to 1,7999999424514246E40 degrees, turn 0 to 3,5999998849028493E40 degrees");
    EXPECT_EQ(lines[2], "  travel 1,7999999424514246E40 degrees of tilt, 3,5999998849028493E40 degrees of turn");
    // The range covers the positions reached, not the start at -90 degrees: the first is
    // 1,00000012 * 180 - 90, about 90,00002, and the next lies 0,0000001 * 180 = 0,000018 degrees
    // further.
    EXPECT_EQ(lines[4], "  tilt 90,00002145767212 to 90,00003945767233 degrees, turn 0 to 0 degrees");
    EXPECT_EQ(lines[5], "  travel 1,8000000210349754E-5 degrees of tilt, 0 degrees of turn");
}

TEST_F(CommandLine, CheckErrors)
{
    WriteFile(folder / "bad.dyr", "[Sun]\r\n0,5 0,000000000\r\n");
    // A file far larger than the memory, holding nothing.
    WriteFile(folder / "huge.dyr", "[Sun]\r\n");
    // Extends the file to 2^42 bytes, 4 TiB, without writing them. The file system keeps a hole
    // that takes almost no space but reports the full size.
    ASSERT_EQ(truncate((folder / "huge.dyr").c_str(), off_t(1) << 42), 0);
    // An empty message means that only the status and the empty standard output are checked. The
    // messages are strings and not pointers because they are put together from the temporary
    // folder's path.
    struct Case {
        const char* what;
        std::vector<std::string> args;
        int status;
        std::string message;
    } cases[] = {
        {"malformed", {"--check", folder / "bad.dyr"}, 1,
         "Trasownik: " + (folder / "bad.dyr").string() + ", line 2: a number needs nine decimals: \"0,5\"\n"},
        {"missing", {"--check", folder / "none.dyr"}, 1,
         "Trasownik: Cannot open file " + (folder / "none.dyr").string() + ": no such file.\n"},
        {"a folder", {"--check", folder.Path()}, 1,
         "Trasownik: Cannot open file " + folder.Path().string() + ": it is a folder.\n"},
        {"too large", {"--check", folder / "huge.dyr"}, 1,
         "Trasownik: Out of memory reading " + (folder / "huge.dyr").string() + ".\n"},
        {"no file", {"--check"}, 2, ""},
        {"with other options", {"--check", folder / "bad.dyr", "--output", "-"}, 2, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ChildResult result = Run("pl_PL.UTF-8", c.args);
        EXPECT_EQ(result.exitCode, c.status);
        EXPECT_EQ(result.out, "");
        if (!c.message.empty()) {
            EXPECT_EQ(result.err, c.message);
        }
    }

    // Standard input that cannot be read.
    const ChildResult folderIn =
        RunProgram("/bin/sh", {"-c", std::string("exec \"$0\" --check - < \"$1\""), TRASOWNIK_PATH, folder.Path()},
                   Options("C.UTF-8"));
    // The shell can open a folder for reading, so the program does start; only its own read fails.
    // Again exec passes on the program's status and not the shell's.
    EXPECT_TRUE(folderIn.Exited(1)) << folderIn.Describe();
    EXPECT_EQ(folderIn.err, "Trasownik: Cannot read standard input: it is a folder.\n");
}

TEST_F(CommandLine, WriteFailureOnStandardOutput)
{
    // Standard output that cannot take the text: /dev/full.
    ChildOptions options;
    // Opening this device succeeds and writing to it fails for lack of space, so the error turns
    // up only once the output is sent. No locale is chosen here, which is harmless with whole
    // numbers.
    options.outputFile = "/dev/full";
    const ChildResult result = RunProgram(TRASOWNIK_PATH, Args(grid, grid, "-"), options);
    EXPECT_TRUE(result.Exited(1)) << result.Describe();
    EXPECT_EQ(result.err, "Trasownik: Stream write error.\n");
}

TEST_F(CommandLine, HelpPrintsTheUsage)
{
    const ChildResult help = Run("C.UTF-8", {"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("--light VC VF VT HC HF HT --sensor VC VF VT HC HF HT --output FILE"),
              std::string::npos);
}

TEST_F(CommandLine, HelpOnlyWhereAnOptionIsExpected)
{
    // The help is asked for at the start, after a complete light arm and after a complete sensor
    // arm. In the last list the unknown option after --help is not reported: the help comes first
    // and the status stays 0.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"-h"}, {"--light", "1", "2", "3", "4", "5", "6", "-h"},
          {"--sensor", "2", "3", "4", "5", "6", "7", "--help", "--verbose"}}) {
        const ChildResult help = Run("C.UTF-8", args);
        EXPECT_TRUE(help.Exited(0)) << help.Describe();
        EXPECT_NE(help.out.find("Usage: Trasownik"), std::string::npos);
    }

    // A value of --output: a file of that name, with the extension a name without one gets.
    ChildOptions inFolder = Options("C.UTF-8");
    // The names below are relative, so without this the files would land in the folder the tests
    // were started from.
    inFolder.workingFolder = folder.Path();
    for (const char* name : {"-h", "--help"}) {
        const ChildResult written = RunProgram(TRASOWNIK_PATH, Args(grid, grid, name), inFolder);
        EXPECT_TRUE(written.Exited(0)) << written.Describe();
        EXPECT_EQ(written.out, "");
        EXPECT_EQ(ReadFile(folder / (std::string(name) + ".dyr")).size(), 10207u) << name;
    }

    // A value of --light: a number that cannot be read.
    const ChildResult number =
        Run("C.UTF-8", Args({"20", "-h", "80", "10", "0", "180"}, grid, folder / "a.dyr"));
    EXPECT_TRUE(number.Exited(1)) << number.Describe();
    // A leading dash cannot decide what is an option, since -80 is a valid value. What counts is
    // the place: where a number is due, "-h" is read as one and refused.
    EXPECT_EQ(number.err, "Trasownik: '-h' is not a valid floating point value.\n");
    EXPECT_EQ(number.out, "");
    EXPECT_FALSE(fs::exists(folder / "a.dyr"));
}

TEST_F(CommandLine, TextsOfTheUserAreShownEscapedAndShortened)
{
    const std::string a200(200, 'a'), z200 = [] {
        std::string z;
        for (int i = 0; i < 200; ++i)
            z += "ż";
        return z;
    }();
    // Control characters and invalid bytes must not reach the terminal as they are, so the message
    // shows them as \x and two digits. The cut is at 200 characters of the given text: the 200
    // two-byte letters pass as 400 bytes. Some literals are split because a hexadecimal escape
    // would otherwise take in the digits after it.
    const struct {
        const char* what;
        std::string text;   // given as the tilt count of the light arm
        std::string shown;  // between the quotes of the message
    } numbers[] = {
        {"clear the screen", "\x1b[2J\x1b[H", "\\x1b[2J\\x1b[H"},
        {"bell, tab, new line, delete", "1\a\t\n\x7f", "1\\x07\\x09\\x0a\\x7f"},
        {"C1 control character CSI", "\xc2\x9b" "31m", "\\xc2\\x9b" "31m"},
        {"bytes that are not UTF-8", "\x9b\xff", "\\x9b\\xff"},
        {"200 characters stay whole", a200, a200},
        {"201 characters are cut", a200 + "b", a200 + "…"},
        {"characters, not bytes", z200 + "żż", z200 + "…"},
        {"letters are not escaped", "dziesięć", "dziesięć"},
    };
    for (const auto& c : numbers) {
        SCOPED_TRACE(c.what);
        const ChildResult result =
            Run("C.UTF-8", Args({c.text, "-80", "80", "10", "0", "180"}, grid, folder / "a.dyr"));
        EXPECT_TRUE(result.Exited(1)) << result.Describe();
        EXPECT_EQ(result.err, "Trasownik: '" + c.shown + "' is not a valid floating point value.\n");
    }

    const ChildResult unknown = Run("C.UTF-8", {"--\x1b]0;title\a"});
    EXPECT_TRUE(unknown.Exited(2)) << unknown.Describe();
    // Only the first line is compared, up to its line end.
    EXPECT_EQ(unknown.err.substr(0, unknown.err.find('\n')),
              "Trasownik: unknown argument \"--\\x1b]0;title\\x07\"");

    // The 300 letters make sure that the path exceeds 200 characters whatever the folder's length.
    // The folder "missing" is not created, so the save has to fail and show the path.
    const std::string name = "\x1b[31m" + std::string(300, 'n');
    const ChildResult path = Run("C.UTF-8", Args(grid, grid, (folder / "missing" / name).string()));
    EXPECT_TRUE(path.Exited(1)) << path.Describe();
    // The whole path counts: 200 characters, the escape character being one.
    const std::string shownPath = (folder / "missing").string() + "/\\x1b[31m";
    // The escape takes four characters on the screen but counts as one, hence the 3 taken off.
    // With 20 characters for the folder part, the slash, the escape and "[31m" bring the count to
    // 26, and 174 letters follow before the cut. This needs a temporary path of plain ASCII
    // shorter than the limit. The extension comes after the cut and is not counted.
    EXPECT_EQ(path.err, "Trasownik: Cannot create file " + shownPath +
                            std::string(200 - (shownPath.size() - 3), 'n') + "….dyr.\n");
}

TEST_F(CommandLine, EndingSignalDuringALongSaveKeepsTheOldFile)
{
    const fs::path file = folder / "old.dyr";
    WriteFile(file, "old");
    // About 100 MB of directives: long enough to be caught while writing.
    const auto args = Args({"2000", "-80", "80", "2000", "0", "180"}, grid, file);
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        ChildProcess child = StartProgram(TRASOWNIK_PATH, args, Options("C.UTF-8"));
        // Wait until the hidden temporary file is there.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (folder.Entries().size() < 2 && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // Two entries are the old file and the temporary one. Without this check a signal could
        // arrive before the save began, and the test would pass without having tested anything.
        ASSERT_EQ(folder.Entries().size(), 2u) << "no temporary file appeared";
        kill(child.Pid(), signal);
        const ChildResult result = child.Wait();
        // The program has to end by the signal itself and not by an exit status, so that a shell
        // or another parent can tell that it was interrupted.
        EXPECT_TRUE(result.Signalled(signal)) << result.Describe();
        EXPECT_EQ(ReadFile(file), "old");
        // The temporary file must be gone. The next signal's turn depends on it too, since a
        // leftover would satisfy the wait for a second entry at once.
        EXPECT_EQ(folder.Entries(), std::vector<std::string>{"old.dyr"});
    }
}

TEST_F(CommandLine, PipeWaitsForItsReader)
{
    const fs::path pipe = folder / "pipe";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    ChildProcess child = StartProgram(TRASOWNIK_PATH, Args(grid, grid, pipe), Options("C.UTF-8"));
    // The program waits in its open call until a reader comes.
    const auto waitingToOpen = [&] {
        const std::string call = ReadFile("/proc/" + std::to_string(child.Pid()) + "/syscall");
        // The file starts with the number of the system call the process is blocked in. The blank
        // after the number prevents a match with a longer number that begins with the same digits.
        return call.rfind(std::to_string(SYS_openat) + " ", 0) == 0;
    };
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!waitingToOpen() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(waitingToOpen()) << "the program does not wait for the pipe's reader";
    // This opens the reading end and so releases the program. It has to come before the wait for
    // the exit, or the program and the test would wait for each other.
    const std::string text = ReadPipe(pipe, 10207);
    const ChildResult result = child.Wait();
    EXPECT_TRUE(result.Exited(0)) << result.Describe();
    EXPECT_EQ(text.size(), 10207u);
}

TEST_F(CommandLine, ReaderGoneFromStandardOutputIsAWriteError)
{
    // Standard output is a pipe whose reader has already closed it, and SIGPIPE has its default
    // action, as under a shell: "Trasownik ... --output - | head -c 0".
    const auto args = Args(grid, grid, "-");
    // The strings must outlive the pointers taken from them and must not change afterwards, so the
    // list is complete before argv is filled.
    std::vector<std::string> texts{TRASOWNIK_PATH};
    texts.insert(texts.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& text : texts)
        argv.push_back(text.data());
    argv.push_back(nullptr);
    const ChildResult result = RunChild([&] {
        int ends[2];
        if (pipe(ends) != 0)
            return 120;
        // With the only reading end closed before the program starts, its first write already
        // finds no reader, and the result does not depend on timing.
        close(ends[0]);
        dup2(ends[1], STDOUT_FILENO);
        close(ends[1]);
        // An ignored signal stays ignored across exec, so without this a test run that ignores
        // SIGPIPE would hide the case. With the default action a write would end the program by
        // the signal; the exit status 1 expected below shows that the program deals with this
        // itself.
        signal(SIGPIPE, SIG_DFL);
        execv(TRASOWNIK_PATH, argv.data());
        return ExecFailedExitCode;
    });
    EXPECT_TRUE(result.Exited(1)) << result.Describe();
    EXPECT_EQ(result.err, "Trasownik: Stream write error.\n");
}

TEST_F(CommandLine, NamesUpToTheSystemsLimitAreWritten)
{
    // The letter takes two bytes, so 125 of them and the extension make 254 bytes. The other names
    // reach 251 + 4 = 255, the usual limit for a file name on Linux, which counts bytes and not
    // letters.
    std::string polish;
    for (int i = 0; i < 125; ++i)
        polish += "ż";
    // A name without an extension gets ".dyr", as in the save dialog.
    const std::pair<std::string, std::string> cases[] = {{std::string(251, 'a'), std::string(251, 'a') + ".dyr"},
                                                         {std::string(251, 'b') + ".dyr", std::string(251, 'b') + ".dyr"},
                                                         {polish + ".dyr", polish + ".dyr"}};
    for (const auto& [typed, name] : cases) {
        SCOPED_TRACE(testing::Message() << name.size() << " bytes");
        // The second round saves over an existing file. A temporary file named after the target
        // with something added would be too long for the system at 255 bytes.
        for (int round = 0; round < 2; ++round) {  // created, then replaced
            const ChildResult result = Run("C.UTF-8", Args(grid, grid, folder / typed));
            EXPECT_TRUE(result.Exited(0)) << result.Describe();
            EXPECT_EQ(ReadFile(folder / name).size(), 10207u);
        }
    }
    // One file for each case: the second rounds replaced the first ones and left nothing beside
    // them.
    EXPECT_EQ(folder.Entries().size(), 3u);
}

TEST_F(CommandLine, WindowWithoutADisplayIsAPlainError)
{
    // An empty DISPLAY gives the same message as a missing one. The case without a program name
    // shows that the prefix "Trasownik:" does not depend on argv[0].
    const struct {
        const char* display;  // nullptr: not set at all
        bool noProgramName;   // started with argc 0
        const char* message;
    } cases[] = {
        {":777", false, "Trasownik: cannot open display \":777\".\n"},
        {"", false, "Trasownik: cannot open display: DISPLAY is not set.\n"},
        {nullptr, false, "Trasownik: cannot open display: DISPLAY is not set.\n"},
        {":777", true, "Trasownik: cannot open display \":777\".\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "DISPLAY " << (c.display ? c.display : "unset")
                                        << (c.noProgramName ? ", no program name" : ""));
        ChildOptions options = Options("C.UTF-8");
        if (c.display)
            options.environment.push_back(std::string("DISPLAY=") + c.display);
        options.noProgramName = c.noProgramName;
        // Started in the empty folder so that the last check can tell whether a failed start left
        // a file there.
        options.workingFolder = folder.Path();
        const ChildResult result = RunProgram(TRASOWNIK_PATH, {}, options);
        EXPECT_TRUE(result.Exited(1)) << result.Describe();
        EXPECT_EQ(result.err, c.message);
    }
    EXPECT_TRUE(folder.Entries().empty());
}

}  // namespace

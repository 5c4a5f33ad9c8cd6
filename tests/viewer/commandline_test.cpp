// Zoraridaradav's command line, read without a display.

#include "viewer/commandline.h"

#include "child.h"
#include "files.h"

#include <gtest/gtest.h>

namespace {

using Args = std::vector<std::string>;

// Passes argument lists to ReadCommandLine and checks the TCommandLine it returns or the
// EUsageError it throws; none of this needs a display. The last test runs the built program as a
// child process in an empty folder, with a DISPLAY it cannot use, and checks its exit status, both
// outputs and the folder.
TEST(ViewerCommandLine, NoArgumentsOpenTheWindow)
{
    EXPECT_EQ(ReadCommandLine({}).Kind, TCommandLine::TKind::Window);
    EXPECT_EQ(ReadCommandLine({"--help"}).Kind, TCommandLine::TKind::Help);
}

TEST(ViewerCommandLine, SnapshotTakesTheStartValuesUnlessTold)
{
    const TCommandLine line = ReadCommandLine({"--snapshot", "a.bmp"});
    ASSERT_EQ(line.Kind, TCommandLine::TKind::Snapshot);
    const TSnapshotRequest& r = line.Snapshot;
    EXPECT_EQ(r.File, "a.bmp");
    EXPECT_EQ(r.Width, 672);
    EXPECT_EQ(r.Height, 594);
    // These are the values the form's own test expects of a new window: third slider at 40,
    // distance 20, both angles -45.
    EXPECT_EQ(r.Sliders, (std::array<int, 4>{0, 0, 40, 0}));
    EXPECT_EQ(r.Distance, 20);
    EXPECT_EQ(r.AngleZ, -45);
    EXPECT_EQ(r.AngleX, -45);
}

TEST(ViewerCommandLine, NameWithoutExtensionGetsBmpAsInTheWindowAndDashIsStandardOutput)
{
    // The extension is looked for in the last part of the path only: the dot in "d.d/noext"
    // belongs to the folder, so .bmp is still added, while the leading dot of ".hidden" is enough
    // to leave that name alone. The argument after --snapshot is taken as a name even when it
    // starts with a dash, so "-h" becomes a file and not an option; only a bare "-" is kept as it
    // is.
    const std::pair<const char*, const char*> names[] = {
        {"noext", "noext.bmp"},     {"a.bmp", "a.bmp"},   {"a.png", "a.png"},
        {"d.d/noext", "d.d/noext.bmp"}, {".hidden", ".hidden"}, {"-", "-"},
        {"-h", "-h.bmp"},           {"./-", "./-.bmp"},
        // What is already something other than a file is written as named.
        {"/dev/stdout", "/dev/stdout"}, {"/dev/null", "/dev/null"},
    };
    for (const auto& [given, written] : names)
        EXPECT_EQ(ReadCommandLine({"--snapshot", given}).Snapshot.File, written) << given;
}

TEST(ViewerCommandLine, OptionsInAnyOrderLimitedToTheWindowsRanges)
{
    // Out-of-range sliders and camera values are moved to the nearest limit, not refused: -100
    // becomes -90, 400 becomes 360, distance 50 becomes 30 and angle -200 becomes -180.
    const TSnapshotRequest r = ReadCommandLine({"--camera", "50", "-200", "12.5", "--sliders", "-100", "400",
                                                "90", "-360", "--size", "101x37", "--snapshot", "b.bmp"})
                                   .Snapshot;
    EXPECT_EQ(r.File, "b.bmp");
    EXPECT_EQ(r.Width, 101);
    EXPECT_EQ(r.Height, 37);
    EXPECT_EQ(r.Sliders, (std::array<int, 4>{-90, 360, 90, -360}));
    EXPECT_EQ(r.Distance, 30);
    EXPECT_EQ(r.AngleZ, -180);
    EXPECT_EQ(r.AngleX, 12.5f);
}

TEST(ViewerCommandLine, WrongCommandLinesAreRefused)
{
    // Unlike sliders and camera values, a size out of range is refused: "0x10" is a width of 0 and
    // "16385x10" is too wide. Sliders take whole numbers only, so "4.5" fails, and so does a
    // number too long for an integer. Camera values must be finite and use a point, not a comma.
    const Args wrong[] = {
        {"--help", "x"},
        {"--size", "10x10"},                                  // no file
        {"--snapshot"},                                       // file missing
        {"--snapshot", ""},
        {"--snapshot", "a.bmp", "--snapshot", "b.bmp"},
        {"--snapshot", "a.bmp", "--size", "10"},
        {"--snapshot", "a.bmp", "--size", "0x10"},
        {"--snapshot", "a.bmp", "--size", "16385x10"},
        {"--snapshot", "a.bmp", "--size", "10x-5"},
        {"--snapshot", "a.bmp", "--sliders", "1", "2", "3"},
        {"--snapshot", "a.bmp", "--sliders", "1", "2", "3", "4.5"},
        {"--snapshot", "a.bmp", "--sliders", "1", "2", "3", "99999999999999999999999"},
        {"--snapshot", "a.bmp", "--camera", "20", "nan", "0"},
        {"--snapshot", "a.bmp", "--camera", "inf", "0", "0"},
        {"--snapshot", "a.bmp", "--camera", "20", "0", "0,5"},
        {"--snapshot", "a.bmp", "--frobnicate"},
    };
    for (const Args& args : wrong) {
        std::string shown;
        for (const auto& a : args)
            shown += a + " ";
        EXPECT_THROW(ReadCommandLine(args), EUsageError) << shown;
    }
}

// The window without a display it can reach: one line saying so, status 1, no file.
TEST(ViewerStart, WithoutADisplayIsAPlainError)
{
    using testsupport::ChildOptions;
    using testsupport::ChildResult;
    // Serves as both HOME and the working folder, so the check after the loop finds whatever a run
    // left in either.
    const testsupport::TempFolder folder;
    // An empty DISPLAY and a missing one must give the same message. The name with an escape byte
    // must come back with that byte spelled out as \x1b, so that the terminal does not act on it.
    // The cases count on no server running as display 777.
    const struct {
        const char* display;  // nullptr: not set at all
        Args args;
        bool noProgramName;  // started with argc 0: the window
        const char* message;
    } cases[] = {
        {"", {}, false, "Zoraridaradav: cannot open display: DISPLAY is not set.\n"},
        {nullptr, {}, false, "Zoraridaradav: cannot open display: DISPLAY is not set.\n"},
        {":777", {}, false, "Zoraridaradav: cannot open display \":777\".\n"},
        {":777\x1b[2J", {}, false, "Zoraridaradav: cannot open display \":777\\x1b[2J\".\n"},
        {":777", {}, true, "Zoraridaradav: cannot open display \":777\".\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "DISPLAY " << (c.display ? c.display : "unset") << ", "
                                        << c.args.size() << " arguments" << (c.noProgramName ? ", argc 0" : ""));
        ChildOptions options;
        options.environment = {"PATH=/usr/bin:/bin", "HOME=" + folder.Path().string()};
        // The child gets only the variables listed here, so a null display leaves DISPLAY out
        // instead of inheriting the one of the test run.
        if (c.display)
            options.environment.push_back(std::string("DISPLAY=") + c.display);
        options.noProgramName = c.noProgramName;
        options.workingFolder = folder.Path();
        const ChildResult result = testsupport::RunProgram(ZORARIDARADAV_PATH, c.args, options);
        EXPECT_TRUE(result.Exited(1)) << result.Describe();
        EXPECT_EQ(result.err, c.message);
        EXPECT_EQ(result.out, "");
    }
    EXPECT_TRUE(folder.Entries().empty());
}

}  // namespace

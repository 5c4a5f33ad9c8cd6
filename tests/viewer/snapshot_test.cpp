// Zoraridaradav --snapshot, run as a script runs it, on a machine without any display: the
// picture's size and content, the limits of its values, the names it writes, and its errors.

#include "viewer/bitmapfile.h"

#include "child.h"
#include "files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace fs = std::filesystem;
using namespace testsupport;

namespace {

// The test's environment without any display: no X server, no Wayland compositor.
std::vector<std::string> WithoutDisplay()
{
    std::vector<std::string> environment;
    for (char** variable = environ; *variable; ++variable) {
        const std::string_view v(*variable);
        // Each prefix includes its equals sign, so only the exact variable is dropped. A shorter
        // entry is harmless, since substr stops at the end of the text.
        if (v.substr(0, 8) != "DISPLAY=" && v.substr(0, 16) != "WAYLAND_DISPLAY=" && v.substr(0, 11) != "XAUTHORITY=")
            environment.emplace_back(v);
    }
    return environment;
}

// The colour of a pixel of a picture file (0xRRGGBB), x from the left, y from the top.
std::uint32_t Pixel(const std::string& file, int x, int y)
{
    // The header keeps the width little-endian at byte 18, and its two low bytes suffice for these
    // pictures: 672 is stored as A0 02, read as 160 + 2 * 256. The cast to an unsigned byte keeps
    // A0 from becoming negative where char is signed.
    const int width = int(std::uint8_t(file[18]) | std::uint8_t(file[19]) << 8);
    const int height = int(std::uint8_t(file[22]) | std::uint8_t(file[23]) << 8);
    // Rows are stored bottom first after the 54 header bytes, each padded to a multiple of four.
    // In a 7x5 picture a row takes 24 bytes, so the top left pixel is at 54 + 24 * 4 = 150.
    // Nothing here checks bounds, so callers check the file's size before they read pixels.
    const std::size_t at = 54 + bitmapfile::RowBytes(width) * std::size_t(height - 1 - y) + 3 * std::size_t(x);
    // A pixel's bytes lie in the order blue, green, red.
    return std::uint32_t(std::uint8_t(file[at + 2])) << 16 | std::uint32_t(std::uint8_t(file[at + 1])) << 8 |
           std::uint8_t(file[at]);
}

// Each test gets its own folder and starts the real program as a child process, judging it by exit
// status, output and the files left behind.
class Snapshot : public testing::Test {
protected:
    // The options are taken by value, so the environment filled in here does not reach the
    // caller's copy, which can be used for further runs.
    ChildResult Run(const std::vector<std::string>& args, ChildOptions options = {})
    {
        // Only an empty environment is replaced. A test that adds a variable must start from
        // WithoutDisplay() itself, or the child gets nothing but that variable.
        if (options.environment.empty())
            options.environment = WithoutDisplay();
        return RunProgram(ZORARIDARADAV_PATH, args, options);
    }
    TempFolder folder;
};

TEST_F(Snapshot, DrawsTheStartViewWithoutAnyDisplay)
{
    const ChildResult result = Run({"--snapshot", folder / "start.bmp"});
    ASSERT_TRUE(result.Exited(0)) << result.Describe();
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "");
    const std::string file = ReadFile(folder / "start.bmp");
    // An assertion, because the pixel reads below would run past the end of a shorter file.
    ASSERT_EQ(file.size(), bitmapfile::FileBytes(672, 594));
    // White around the apparatus, the yellow sample, the blue sensor head, a black label.
    EXPECT_EQ(Pixel(file, 0, 0), 0xFFFFFFu);
    EXPECT_EQ(Pixel(file, 671, 593), 0xFFFFFFu);
    // These points belong to the start view at 672 x 594; a change of the default size, camera or
    // sliders moves the parts away from them.
    const std::uint32_t sample = Pixel(file, 269, 322), head = Pixel(file, 335, 160), label = Pixel(file, 330, 280);
    EXPECT_GT(sample >> 16 & 0xFF, 90u);
    EXPECT_LT(sample & 0xFF, 40u);
    EXPECT_GT(head & 0xFF, 100u);
    EXPECT_LT(head >> 16 & 0xFF, 70u);
    // Green tells the label from the yellow sample around it, as blue is low in both.
    EXPECT_LT(label >> 8 & 0xFF, 40u);

    // A display named but out of reach changes nothing.
    ChildOptions unreachable;
    unreachable.environment = WithoutDisplay();
    unreachable.environment.push_back("DISPLAY=:777");
    const ChildResult again = Run({"--snapshot", folder / "again.bmp"}, unreachable);
    ASSERT_TRUE(again.Exited(0)) << again.Describe();
    // Compared inside EXPECT_TRUE so that a failure does not print two binary files of over a
    // megabyte each.
    EXPECT_TRUE(ReadFile(folder / "again.bmp") == file);
}

TEST_F(Snapshot, DashWritesToStandardOutputAndANameWithoutExtensionGetsBmp)
{
    ChildOptions options;
    // The relative names below land in the test's folder, where Entries() can see them.
    options.workingFolder = folder.Path();
    const ChildResult named = Run({"--snapshot", "obraz", "--size", "7x5"}, options);
    ASSERT_TRUE(named.Exited(0)) << named.Describe();
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"obraz.bmp"});
    const std::string picture = ReadFile(folder / "obraz.bmp");
    EXPECT_EQ(picture.size(), bitmapfile::FileBytes(7, 5));

    const ChildResult written = Run({"--snapshot", "-", "--size", "7x5"}, options);
    ASSERT_TRUE(written.Exited(0)) << written.Describe();
    EXPECT_TRUE(written.out == picture);
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"obraz.bmp"}) << "a file named \"-\"";

    // Standard output whose reader has gone is a write error, as for a file.
    options.outputFile = "/dev/full";
    // Opening /dev/full succeeds and writing to it fails for lack of space, so the error comes up
    // only while the picture is being written.
    const ChildResult full = Run({"--snapshot", "-"}, options);
    EXPECT_TRUE(full.Exited(1)) << full.Describe();
    EXPECT_EQ(full.err, "Zoraridaradav: Stream write error.\n");
}

TEST_F(Snapshot, LabelsComeFromTheFaceBesideTheProgramWhateverTheDesktopHas)
{
    const ChildResult usual = Run({"--snapshot", folder / "usual.bmp"});
    ASSERT_TRUE(usual.Exited(0)) << usual.Describe();

    // A desktop without a single font.
    fs::create_directory(folder / "cache");
    // The configuration names no font folder, so fontconfig finds no fonts, and its cache stays
    // inside the test's folder.
    WriteFile(folder / "fonts.conf",
              "<?xml version=\"1.0\"?>\n<fontconfig><cachedir>" + (folder / "cache").string() + "</cachedir></fontconfig>\n");
    ChildOptions bare;
    bare.environment = WithoutDisplay();
    bare.environment.push_back("FONTCONFIG_FILE=" + (folder / "fonts.conf").string());
    const ChildResult carried = Run({"--snapshot", folder / "carried.bmp"}, bare);
    ASSERT_TRUE(carried.Exited(0)) << carried.Describe();
    EXPECT_TRUE(ReadFile(folder / "carried.bmp") == ReadFile(folder / "usual.bmp"));

    // The same program without its face beside it draws no labels there.
    fs::copy_file(ZORARIDARADAV_PATH, folder / "Zoraridaradav");
    fs::permissions(folder / "Zoraridaradav", fs::perms(0755));
    // Run() always starts the installed path, so the copy is started directly; its options already
    // carry an environment without a display.
    const ChildResult alone = RunProgram(folder / "Zoraridaradav", {"--snapshot", folder / "alone.bmp"}, bare);
    // A missing face is no error: the picture is still written and the status is 0.
    ASSERT_TRUE(alone.Exited(0)) << alone.Describe();
    const std::string without = ReadFile(folder / "alone.bmp");
    ASSERT_EQ(without.size(), bitmapfile::FileBytes(672, 594));
    EXPECT_FALSE(without == ReadFile(folder / "usual.bmp"));
    EXPECT_NE(Pixel(ReadFile(folder / "usual.bmp"), 330, 280), Pixel(without, 330, 280)) << "label \"(3)\"";
}

TEST_F(Snapshot, HelpAndWrongCommandLines)
{
    const ChildResult help = Run({"--help"});
    EXPECT_TRUE(help.Exited(0)) << help.Describe();
    EXPECT_NE(help.out.find("--snapshot FILE.bmp"), std::string::npos);

    // In turn: a width of zero, a camera with one value instead of three, sliders without a
    // snapshot to apply them to, and a surplus argument.
    const std::vector<std::vector<std::string>> wrong = {
        {"--snapshot", folder / "a.bmp", "--size", "0x5"},
        {"--snapshot", folder / "a.bmp", "--camera", "20"},
        {"--sliders", "1", "2", "3", "4"},
        {"--snapshot", folder / "a.bmp", "extra"},
    };
    for (const auto& args : wrong) {
        const ChildResult result = Run(args);
        // Status 2 marks a wrong command line, while a picture that cannot be written ends with 1.
        EXPECT_TRUE(result.Exited(2)) << args.back() << ": " << result.Describe();
        EXPECT_NE(result.err.find("Usage:"), std::string::npos);
    }
    EXPECT_TRUE(folder.Entries().empty());
}

TEST_F(Snapshot, TextsOfTheCommandLineCannotDriveTheTerminal)
{
    // A wrong value and a file that cannot be created, each carrying terminal controls.
    const ChildResult wrong = Run({"--snapshot", folder / "a.bmp", "--size", "\x1b[2J5x5"});
    EXPECT_TRUE(wrong.Exited(2)) << wrong.Describe();
    // The message quotes the part before the "x", with the escape byte spelled out as four visible
    // characters.
    EXPECT_NE(wrong.err.find("\"\\x1b[2J5\""), std::string::npos) << wrong.err;

    // Quoted as Trasownik quotes it.
    const ChildResult unknown = Run({"--\x1b]0;title\a"});
    EXPECT_TRUE(unknown.Exited(2)) << unknown.Describe();
    EXPECT_EQ(unknown.err.substr(0, unknown.err.find('\n')),
              "Zoraridaradav: unknown argument \"--\\x1b]0;title\\x07\"");

    // The folder "missing" is never made, so creation fails whatever rights the test has. The 300
    // letters make the name long enough to be cut.
    const std::string name = (folder / "missing").string() + "/\x1b]0;title\a" + std::string(300, 'n');
    const ChildResult uncreatable = Run({"--snapshot", name});
    EXPECT_TRUE(uncreatable.Exited(1)) << uncreatable.Describe();
    const std::string shown = (folder / "missing").string() + "/\\x1b]0;title\\x07";
    EXPECT_NE(uncreatable.err.find("Cannot create file " + shown + "nnn"), std::string::npos) << uncreatable.err;
    EXPECT_NE(uncreatable.err.find("n…"), std::string::npos) << "a long name is cut";

    // Bytes from 0x80 up are negative where char is signed; the test for c >= 0 keeps those of "…"
    // from counting as controls. Line ends are allowed.
    for (const ChildResult* result : {&wrong, &uncreatable})
        EXPECT_EQ(std::count_if(result->err.begin(), result->err.end(),
                                [](char c) { return (c >= 0 && c < 0x20 && c != '\n') || c == 0x7F; }),
                  0)
            << result->err;
    EXPECT_TRUE(folder.Entries().empty());
}

TEST_F(Snapshot, SizesAndRanges)
{
    const ChildResult small = Run({"--snapshot", folder / "small.bmp", "--size", "5x3"});
    ASSERT_TRUE(small.Exited(0)) << small.Describe();
    // Rows of 15 bytes are padded to 16, which gives 54 + 3 * 16 = 102 bytes.
    EXPECT_EQ(ReadFile(folder / "small.bmp").size(), bitmapfile::FileBytes(5, 3));

    // Larger than any screen here: drawn whole, the apparatus in the middle as at the usual size.
    const ChildResult large = Run({"--snapshot", folder / "large.bmp", "--size", "3000x2000"});
    ASSERT_TRUE(large.Exited(0)) << large.Describe();
    const std::string big = ReadFile(folder / "large.bmp");
    ASSERT_EQ(big.size(), bitmapfile::FileBytes(3000, 2000));
    EXPECT_EQ(Pixel(big, 2999, 1999), 0xFFFFFFu);
    EXPECT_NE(Pixel(big, 1500, 1000), 0xFFFFFFu);

    // Values beyond the ranges are limited as the window limits them.
    const ChildResult limited = Run({"--snapshot", folder / "limited.bmp", "--sliders", "0", "720", "40", "0",
                                     "--camera", "100", "-45", "-45"});
    // The same view with the limits written out: the slider's 720 becomes 360 and the camera's
    // distance of 100 becomes 30.
    const ChildResult edge = Run({"--snapshot", folder / "edge.bmp", "--sliders", "0", "360", "40", "0",
                                  "--camera", "30", "-45", "-45"});
    ASSERT_TRUE(limited.Exited(0)) << limited.Describe();
    ASSERT_TRUE(edge.Exited(0)) << edge.Describe();
    EXPECT_TRUE(ReadFile(folder / "limited.bmp") == ReadFile(folder / "edge.bmp"));
}

TEST_F(Snapshot, NamesUpToTheSystemsLimitAreWritten)
{
    std::string polish;
    for (int i = 0; i < 125; ++i)
        polish += "ś";
    // The names are 255 and 254 bytes long, "ś" taking two bytes in UTF-8. The usual Linux limit
    // of 255 counts bytes, not letters.
    for (const std::string& name : {std::string(251, 'b') + ".bmp", polish + ".bmp"}) {
        SCOPED_TRACE(testing::Message() << name.size() << " bytes");
        for (const char* size : {"5x3", "7x2"}) {  // created, then replaced
            const ChildResult result = Run({"--snapshot", folder / name, "--size", size});
            EXPECT_TRUE(result.Exited(0)) << result.Describe();
        }
        EXPECT_EQ(ReadFile(folder / name).size(), bitmapfile::FileBytes(7, 2));
    }
    // Two names, two files: no temporary file stays behind.
    EXPECT_EQ(folder.Entries().size(), 2u);
}

TEST_F(Snapshot, ReadOnlyFolderKeepsTheOldFile)
{
    const fs::path sealed = folder / "sealed", old = sealed / "old.bmp";
    fs::create_directory(sealed);
    WriteFile(old, "the old picture");
    fs::permissions(old, fs::perms(0444));
    // The file's own mode forbids writing into it, and the folder's forbids creating, renaming or
    // removing entries, so the picture can be neither overwritten nor replaced.
    fs::permissions(sealed, fs::perms(0555));
    // Another user must be able to pass through the outer folder to reach the sealed one.
    fs::permissions(folder.Path(), fs::perms(0755));

    ChildOptions options;
    // Permission bits do not hold root back, so the refusal shows only in a child without those
    // rights.
    options.unprivileged = true;
    const ChildResult result = Run({"--snapshot", old}, options);
    EXPECT_TRUE(result.Exited(1)) << result.Describe();
    EXPECT_NE(result.err.find("Zoraridaradav: Cannot create file " + old.string() + ".\n"), std::string::npos)
        << result.err;
    EXPECT_EQ(ReadFile(old), "the old picture");
    // The old picture is still the only entry, so the failed save left nothing beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(sealed), fs::directory_iterator()), 1);
}

}  // namespace

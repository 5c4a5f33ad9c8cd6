// Paths in the CD's tables' form turned into this system's paths.

#include "platform/pathnames.h"

#include "files.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

namespace {

TEST(PathNames, BackslashesBecomeSeparatorsAndNothingElseChanges)
{
    EXPECT_EQ(platform::SystemPath("Software\\Trasownik\\Trasownik.exe"), "Software/Trasownik/Trasownik.exe");
    EXPECT_EQ(platform::SystemPath("a b\\ż;$(x)\\"), "a b/ż;$(x)/");
    EXPECT_EQ(platform::SystemPath(""), "");
}

TEST(PathNames, TrailingSeparatorIsAddedOnlyWhenMissing)
{
    const struct {
        const char* folder;
        const char* expected;
    } cases[] = {
        {"/media/cdrom", "/media/cdrom/"},
        {"/media/cdrom/", "/media/cdrom/"},
        {"/", "/"},
        {"/płyta z odstępami", "/płyta z odstępami/"},
        {"/a\\", "/a\\/"},  // a backslash is a letter of the name here
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::IncludeTrailingPathDelimiter(c.folder), c.expected) << c.folder;
}

TEST(PathNames, PathSplitsAtItsLastSeparatorIntoFolderAndFileName)
{
    // Each path given as its folder and its file name, which joined make the path.
    const std::pair<std::string, std::string> parts[] = {
        {"/media/cdrom/Software/", "main.html"}, {"/", "fonts"}, {"", "a.dyr"}, {"schematy/", ""},
        {"/", "a\\b.dyr"},  // a backslash is a letter of the name here
        {"", ""},
    };
    for (const auto& [folder, file] : parts) {
        EXPECT_EQ(platform::ExtractFilePath(folder + file), folder) << folder + file;
        EXPECT_EQ(platform::ExtractFileName(folder + file), file) << folder + file;
    }
}

TEST(PathNames, CurrentDirectoryIsTheProcessFolder)
{
    char expected[4096];
    ASSERT_NE(getcwd(expected, sizeof expected), nullptr);
    EXPECT_EQ(platform::CurrentDirectory(), expected);

    // A folder removed while we stand in it keeps the name it had, so a message can give it.
    testsupport::TempFolder gone;
    ASSERT_EQ(chdir(gone.Path().c_str()), 0);
    ASSERT_EQ(rmdir(gone.Path().c_str()), 0);
    EXPECT_EQ(platform::CurrentDirectory(), gone.Path().string());
    ASSERT_EQ(chdir(expected), 0);
}

}  // namespace

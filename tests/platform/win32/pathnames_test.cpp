// Paths on Windows: the backslash is the separator, and the current folder comes as UTF-8.

#include "files.h"

#include "platform/pathnames.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

TEST(PathsOnWindows, BackslashSeparatesFolders)
{
    EXPECT_EQ(platform::SystemPath("Software\\Trasownik\\Trasownik.exe"), "Software\\Trasownik\\Trasownik.exe");
    EXPECT_EQ(platform::IncludeTrailingPathDelimiter("D:\\Płyta"), "D:\\Płyta\\");
    // A root already ends in its separator, so no second backslash is added.
    EXPECT_EQ(platform::IncludeTrailingPathDelimiter("D:\\"), "D:\\");
    // The folder part keeps its trailing backslash, so joining "D:\Płyta\" and "a.dyr" as plain
    // text gives the whole path back.
    EXPECT_EQ(platform::ExtractFilePath("D:\\Płyta\\a.dyr"), "D:\\Płyta\\");
    EXPECT_EQ(platform::ExtractFileName("D:\\Płyta\\a.dyr"), "a.dyr");
}

TEST(PathsOnWindows, CurrentDirectoryWithPolishLettersComesAsUtf8)
{
    testsupport::TempFolder root;
    const fs::path folder = root / fs::path(u8"Płyta CD źdźbło");
    fs::create_directory(folder);
    testsupport::InFolder in(folder);
    // u8string gives UTF-8 in char8_t elements, which do not compare with a std::string, so the
    // bytes are copied over one by one.
    const std::u8string expected = folder.u8string();
    EXPECT_EQ(platform::CurrentDirectory(), std::string(expected.begin(), expected.end()));
}

}  // namespace

// The page view's rules on Windows: which files below the home folder it may read, compared as
// the system resolves them and without regard to case.

#include "files.h"

#include "platform/pageaddress.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;
using testsupport::TempFolder;

namespace {

std::string Utf8(const fs::path& path)
{
    const std::u8string text = path.u8string();
    return {text.begin(), text.end()};
}

TEST(PageHomeOnWindows, AdmitsTheFilesBelowItsFolderAndNothingElse)
{
    TempFolder root;
    const fs::path disc = root / "Płyta CD";
    fs::create_directories(disc / "Software");
    testsupport::WriteFile(disc / "Software" / "main.html", "<p>");
    testsupport::WriteFile(root / "obca.html", "<p>");
    const platform::TPageHome home(Utf8(disc));
    ASSERT_TRUE(home.Set());
    EXPECT_EQ(home.Folder(), Utf8(disc) + "\\");

    const std::string page = Utf8(disc / "Software" / "main.html");
    EXPECT_EQ(home.Admit(page), page);
    // Another spelling of the same file: the resolved file is read.
    std::string upper = Utf8(disc) + "\\SOFTWARE\\.\\x\\..\\MAIN.HTML";
    EXPECT_EQ(home.Admit(upper), page);
    std::string slashes = page;
    std::replace(slashes.begin(), slashes.end(), '\\', '/');
    EXPECT_EQ(home.Admit(slashes), page);
    // Missing below the folder: admitted as asked, for the view to say it cannot be read.
    EXPECT_EQ(home.Admit(Utf8(disc / "Software" / "brak" / "a.html")), Utf8(disc / "Software" / "brak" / "a.html"));

    for (const std::string& path : {Utf8(root / "obca.html"), Utf8(disc) + "\\..\\obca.html",
                                    Utf8(disc) + " 2\\main.html", Utf8(root / "brak" / "a.html"),
                                    std::string("Software\\main.html"), std::string("\\\\?\\") + page})
        EXPECT_FALSE(home.Admit(path)) << path;
    EXPECT_FALSE(platform::TPageHome(Utf8(root / "brak")).Set());
    EXPECT_FALSE(platform::TPageHome(page).Set());
    EXPECT_FALSE(platform::TPageHome().Admit(page));
}

TEST(PageHomeOnWindows, ReadsRegularFilesUpToTheirLimit)
{
    TempFolder folder;
    testsupport::WriteFile(folder / "a.html", "12345");
    EXPECT_EQ(platform::ReadLimited(Utf8(folder / "a.html"), 5), "12345");
    EXPECT_FALSE(platform::ReadLimited(Utf8(folder / "a.html"), 4));
    EXPECT_FALSE(platform::ReadLimited(Utf8(folder / "brak.html"), 5));
    EXPECT_FALSE(platform::ReadLimited(Utf8(folder.Path()), 5));
    EXPECT_FALSE(platform::ReadLimited("NUL", 5));
}

}  // namespace

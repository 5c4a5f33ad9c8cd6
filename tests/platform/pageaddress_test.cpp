// Where the HTML view's pages may come from and what it reads of them: addresses written in
// pages, the home folder compared as the system resolves it, the size limits, the plain page for
// a page that cannot be read, and PNG pictures.

#include "files.h"

#include "platform/pageaddress.h"
#include "platform/pngpicture.h"

#include <gtest/gtest.h>

#include <png.h>
#include <zlib.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace fs = std::filesystem;
using platform::ResolveAddress;
using platform::TPageHome;
using testsupport::TempFolder;
using testsupport::WriteFile;

namespace {

// NormalPath gets a string and nothing on disk, so the rows hold whether or not the folders exist.
// A ".." at the root is dropped instead of climbing further, and a path ending in ".." keeps a
// closing slash: "/a/b/.." loses "b" and becomes "/a/", a folder.
TEST(PageAddress, NormalPathWorksOutDotsAsText)
{
    const struct {
        const char* path;
        const char* normal;
    } cases[] = {
        {"/a/b/c.html", "/a/b/c.html"},
        {"/a/./b//c.html", "/a/b/c.html"},
        {"/a/b/../c.html", "/a/c.html"},
        {"/../../etc/passwd", "/etc/passwd"},
        {"/a/b/..", "/a/"},
        {"/", "/"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::NormalPath(c.path), c.normal) << c.path;
}

// ResolveAddress works from the folder of the page, not from the page itself: "../styl.css" on
// /cd/Software/Trasownik/main.html leaves Trasownik and gives /cd/Software/styl.css. An address
// that is a fragment alone stays on the page's own file.
TEST(PageAddress, AddressesOfAPageBecomeFilesOfThisComputer)
{
    const std::string page = "/cd/Software/Trasownik/main.html";
    // The row with "a%20b%23c.html?x=1#mi%C5%82o" fixes the order of the steps. Blanks around the
    // address go, the plain "#" and "?" cut off fragment and query, and the percent codes are
    // decoded last. Decoding first would turn %23 into a "#" and end the file name at "a b". In
    // "50%.html" no hex digits follow the percent sign, so it stays as written.
    const struct {
        const char* address;
        const char* file;
        const char* fragment;
    } cases[] = {
        {"trasownik.png", "/cd/Software/Trasownik/trasownik.png", ""},
        {"../styl.css", "/cd/Software/styl.css", ""},
        {"../Zoraridaradav/main.html#opis", "/cd/Software/Zoraridaradav/main.html", "opis"},
        {"#kroki", "/cd/Software/Trasownik/main.html", "kroki"},
        {"  a%20b%23c.html?x=1#mi%C5%82o  ", "/cd/Software/Trasownik/a b#c.html", "miło"},
        {"/cd/Software/main.html", "/cd/Software/main.html", ""},
        {"file:///cd/Software/main.html", "/cd/Software/main.html", ""},
        {"FILE://localhost/cd/x.html", "/cd/x.html", ""},
        {"C:x.html", "/cd/Software/Trasownik/C:x.html", ""},  // "C:" is no scheme: one letter
        {"50%.html", "/cd/Software/Trasownik/50%.html", ""},
    };
    for (const auto& c : cases) {
        const auto target = ResolveAddress(page, c.address);
        // An assertion that ends the test, because the next lines dereference the optional, which
        // must not be empty there.
        ASSERT_TRUE(target) << c.address;
        EXPECT_EQ(target->file, c.file) << c.address;
        EXPECT_EQ(target->fragment, c.fragment) << c.address;
    }
}

TEST(PageAddress, AddressesOfOtherKindsNameNoFile)
{
    // An address that names another host is refused with or without a scheme, as
    // "//server/share/a.html" shows. "file:relative.html" has the right scheme but no full path
    // after it, and the address of blanks is empty once trimmed.
    for (const char* address : {"http://127.0.0.1/", "HTTPS://example.org/a.png", "//server/share/a.html",
                                "javascript:alert(1)", "data:image/png;base64,AAAA", "mailto:a@b.pl",
                                "file://server/cd/main.html", "file:relative.html", "", "   "})
        EXPECT_FALSE(ResolveAddress("/cd/main.html", address)) << address;
}

// Every test gets its own tree: a home folder with one page, a folder beside it with a page that
// must stay out of reach, and links between them. The tests differ in how TPageHome is given the
// home and which paths are asked of it.
class HomeFolder : public testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(Temp / "home/Software");
        fs::create_directories(Temp / "outside");
        WriteFile(Temp / "home/Software/main.html", "<p>home");
        WriteFile(Temp / "outside/secret.html", "<p>secret");
        // Links inside the home folder: one to a page of the home, two leading out of it.
        fs::create_symlink(Temp / "home/Software/main.html", Temp / "home/alias.html");
        fs::create_symlink(Temp / "outside/secret.html", Temp / "home/Software/secret.html");
        fs::create_symlink(Temp / "outside", Temp / "home/Software/out");
        // The home itself reached through a link (a mount point's alias, say).
        fs::create_symlink(Temp / "home", Temp / "home-link");
        // The expectations compare this text with resolved paths, so the temporary folder's own
        // path has to be free of links.
        Home = (Temp / "home").string();
    }

    TempFolder Temp;
    std::string Home;
};

// Admit answers with the resolved path, not the one asked for, so alias.html comes back as
// Software/main.html. An empty optional means refused.
TEST_F(HomeFolder, AdmitsItsOwnFilesAsResolvedAndNothingThatLeadsOut)
{
    const TPageHome home(Home);
    ASSERT_TRUE(home.Set());
    // The folder ends with a slash, and that matters for a comparison by prefix:
    // "home-other/main.html" begins with "home" but not with "home/".
    EXPECT_EQ(home.Folder(), Home + "/");
    const std::string page = Home + "/Software/main.html";
    // A missing file is admitted by where it would lie. In Software/gone/../../x/y.html the two
    // ".." take away gone and Software, which leaves x/y.html in the home.
    // Software/out/missing.html is refused although the file does not exist, since the folder
    // before it is a link to the outside.
    const struct {
        std::string path;
        std::optional<std::string> admitted;
    } cases[] = {
        {page, page},
        {Home + "/alias.html", page},  // a link that stays inside
        {Home + "/Software/../Software/main.html", page},
        {Home + "/Software/missing.html", Home + "/Software/missing.html"},  // shown as unreadable
        {Home + "/Software/gone/../../x/y.html", Home + "/x/y.html"},
        {Home + "/Software/secret.html", std::nullopt},  // a link inside that leads out
        {Home + "/Software/out/secret.html", std::nullopt},  // through a linked folder
        {Home + "/Software/out/missing.html", std::nullopt},
        {Home + "/../outside/secret.html", std::nullopt},
        {(Temp / "outside/secret.html").string(), std::nullopt},
        {Home + "-other/main.html", std::nullopt},  // a name that only starts like the home
        {"Software/main.html", std::nullopt},  // not a full path
    };
    for (const auto& c : cases)
        EXPECT_EQ(home.Admit(c.path), c.admitted) << c.path;
}

// Both sides have to be resolved. With the home kept as "home-link", a page resolved to
// "home/Software/main.html" would seem to lie outside it and be refused.
TEST_F(HomeFolder, IsComparedAsResolvedWhenItIsReachedThroughALink)
{
    const TPageHome home((Temp / "home-link").string());
    EXPECT_EQ(home.Folder(), Home + "/");
    EXPECT_EQ(home.Admit((Temp / "home-link/Software/main.html").string()), Home + "/Software/main.html");
    EXPECT_FALSE(home.Admit((Temp / "home-link/Software/secret.html").string()));
}

TEST_F(HomeFolder, WithoutAHomeNothingIsAdmitted)
{
    // An empty name, a folder that does not exist and a file in place of a folder each leave the
    // home unset. An unset home must refuse everything: taken as an empty prefix, it would match
    // any path, /etc/hostname included.
    for (const std::string& folder : {std::string(), (Temp / "missing").string(), Home + "/Software/main.html"}) {
        const TPageHome home(folder);
        EXPECT_FALSE(home.Set()) << folder;
        EXPECT_FALSE(home.Admit(Home + "/Software/main.html")) << folder;
        EXPECT_FALSE(home.Admit("/etc/hostname")) << folder;
    }
    EXPECT_FALSE(TPageHome().Admit(Home + "/Software/main.html"));
}

// The limit is inclusive, and a longer file is refused whole instead of being cut: ten bytes pass
// with a limit of 10, while a limit of 9 gives no value, not "012345678".
TEST(PageLimits, ReadLimitedReadsWholeRegularFilesUpToTheLimit)
{
    TempFolder temp;
    WriteFile(temp / "ten", "0123456789");
    EXPECT_EQ(platform::ReadLimited((temp / "ten").string(), 10), "0123456789");
    EXPECT_EQ(platform::ReadLimited((temp / "ten").string(), 9), std::nullopt);
    EXPECT_EQ(platform::ReadLimited(temp.Path().string(), 100), std::nullopt);
    EXPECT_EQ(platform::ReadLimited((temp / "missing").string(), 100), std::nullopt);
    // A named pipe is no page: refused without waiting for a writer.
    ASSERT_EQ(mkfifo((temp / "fifo").c_str(), 0600), 0);
    EXPECT_EQ(platform::ReadLimited((temp / "fifo").string(), 100), std::nullopt);
    WriteFile(temp / "empty", "");
    // An empty file is a successful read even with a limit of 0. The empty string must stay
    // distinct from the missing value that stands for a failure.
    EXPECT_EQ(platform::ReadLimited((temp / "empty").string(), 0), "");
}

// The order is lcAll, lcMessages, lang, and the first one that is neither null nor empty decides
// alone. So "en_GB.UTF-8" in the second place wins over a Polish lang, while two empty strings let
// "pl_PL@euro" through. The language part has to be exactly "pl", which "plt_XX" is not.
TEST(PageLanguage, PolishWhereTheFirstLocaleSetSaysSo)
{
    const struct {
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        bool polish;
    } cases[] = {
        {nullptr, nullptr, "pl_PL.UTF-8", true},
        {nullptr, nullptr, "pl", true},
        {"", "", "pl_PL@euro", true},
        {"C.UTF-8", nullptr, "pl_PL.UTF-8", false},
        {nullptr, "en_GB.UTF-8", "pl_PL.UTF-8", false},
        {"pl_PL.ISO-8859-2", "en_US", "en_US", true},
        {nullptr, nullptr, "plt_XX", false},
        {nullptr, nullptr, nullptr, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::ReadsPolish(c.lcAll, c.lcMessages, c.lang), c.polish)
            << (c.lcAll ? c.lcAll : "-") << " " << (c.lcMessages ? c.lcMessages : "-") << " " << (c.lang ? c.lang : "-");
}

TEST(PageLanguage, UnreadablePageNamesTheFileAsPlainText)
{
    // The literal is split before "d" because a hex escape takes in all hex digits that follow it,
    // and "d" is one. The three bytes above 0x7f are not valid UTF-8 here, so each turns into the
    // replacement character EF BF BD, and the angle brackets become entities.
    const std::string polish = platform::UnreadablePage("/cd/<b>\xb3\xf3" "d\xbc.html", true);
    EXPECT_NE(polish.find("Nie można wczytać strony"), std::string::npos);
    EXPECT_NE(polish.find("/cd/&lt;b&gt;\xef\xbf\xbd\xef\xbf\xbd" "d\xef\xbf\xbd.html"), std::string::npos) << polish;
    const std::string english = platform::UnreadablePage("/cd/płyta.html", false);
    EXPECT_NE(english.find("The page cannot be read"), std::string::npos);
    EXPECT_NE(english.find("/cd/płyta.html"), std::string::npos);
}

// A PNG file with the given pixels (RGBA).
void WritePng(const fs::path& file, int width, int height, const std::vector<unsigned char>& rgba)
{
    png_image image;
    // libpng's simplified interface wants the structure cleared, with its opaque pointer null and
    // the version set, before the first call.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(width);
    image.height = png_uint_32(height);
    image.format = PNG_FORMAT_RGBA;
    // The zero row stride means rows packed without gaps. A failed assertion here leaves only this
    // helper, so the calling test runs on and then fails at reading the picture.
    ASSERT_TRUE(png_image_write_to_file(&image, file.c_str(), 0, rgba.data(), 0, nullptr)) << image.message;
}

// The start of a PNG file whose header claims the size: enough for a reader to learn the size.
std::string PngHeader(unsigned width, unsigned height)
{
    // The chunk starts with its type because the checksum covers type and data but not the length,
    // which is added in front later. Numbers are stored high byte first: 5000 is 0x1388 and
    // becomes 00 00 13 88.
    std::string chunk = "IHDR";
    for (const unsigned value : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8)
            chunk += char((value >> shift) & 0xff);
    // The length is given explicitly, since the text would otherwise end at its first zero byte.
    chunk += std::string("\x08\x06\x00\x00\x00", 5);  // 8 bits, RGBA
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(chunk.data()), uInt(chunk.size()));
    std::string file = "\x89PNG\r\n\x1a\n";
    // The length field counts the data alone: 4 bytes of width, 4 of height and 5 of format make
    // 13, or 0x0d.
    file += std::string("\x00\x00\x00\x0d", 4) + chunk;
    for (int shift = 24; shift >= 0; shift -= 8)
        file += char((crc >> shift) & 0xff);
    return file;
}

TEST(PagePictures, PngIsReadAsRgbaAndOthersAreRefused)
{
    TempFolder temp;
    // Alpha takes the values 255, 128 and 0 to show that colours come back unscaled. The third
    // pixel is blue with alpha 0, and multiplying by alpha would lose its 255.
    const std::vector<unsigned char> pixels = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0,
                                               1, 2, 3, 255, 4, 5, 6, 255, 7, 8, 9, 255};
    WritePng(temp / "small.png", 3, 2, pixels);
    const auto picture = platform::ReadPngPicture((temp / "small.png").string());
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, 3);
    EXPECT_EQ(picture->height, 2);
    EXPECT_EQ(picture->rgba, pixels);

    WriteFile(temp / "text.png", "not a picture");
    WriteFile(temp / "huge.png", PngHeader(5000, 5000));  // 25 million pixels, past the limit
    WriteFile(temp / "cut.png", PngHeader(10, 10));        // no pixels after the header
    for (const char* name : {"text.png", "huge.png", "cut.png", "missing.png"})
        EXPECT_FALSE(platform::ReadPngPicture((temp / name).string())) << name;
}

}  // namespace

// The HTML page view in a real window under Xvfb, driven with real input: pages of its home folder
// with their style sheets and pictures, scrolling, links and places, and nothing from outside.

#include "files.h"
#include "screen.h"
#include "ui.h"

#include "platform/errors.h"
#include "platform/fltk/htmlview.h"
#include "platform/scale.h"

#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>

#include <gtest/gtest.h>

#include <png.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace fs = std::filesystem;
using platform::fltk::THtmlView;
using testsupport::ClickAt;
using testsupport::GrabScreen;
using testsupport::PressKey;
using testsupport::TempFolder;
using testsupport::WaitUntil;
using testsupport::WriteFile;

namespace {

constexpr std::uint32_t Canvas = 0xf4f6f8;
constexpr std::uint32_t Heading = 0x12406e;
constexpr std::uint32_t Red = 0xff0000;

void WriteSolidPng(const fs::path& file, int width, int height, std::uint32_t rgb)
{
    std::vector<unsigned char> pixels;
    for (int i = 0; i < width * height; ++i)
        pixels.insert(pixels.end(), {(unsigned char)(rgb >> 16), (unsigned char)(rgb >> 8), (unsigned char)rgb, 255});
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(width);
    image.height = png_uint_32(height);
    image.format = PNG_FORMAT_RGBA;
    ASSERT_TRUE(png_image_write_to_file(&image, file.c_str(), 0, pixels.data(), 0, nullptr));
}

int Count(const testsupport::ScreenImage& image, std::uint32_t colour)
{
    int n = 0;
    for (const std::uint32_t pixel : image.pixels)
        n += pixel == colour;
    return n;
}

// A window 440 × 389 filled by the view, its home a temporary folder "home" that holds the
// pages; beside the home, a folder "outside" that a page may try to reach.
class PageView : public testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(Temp / "home/sub");
        fs::create_directories(Temp / "outside");
        WriteFile(Temp / "home/style.css",
                  "html { background: #f4f6f8; } body { margin: 0; padding: 10px; font: 12px sans-serif; }"
                  "h1 { color: #12406e; border-bottom: 2px solid #12406e; font-size: 17px; }"
                  "a.block { display: block; height: 40px; background: #00ff00; }"
                  ".tall { height: 2000px; } #far { height: 40px; background: #ff00ff; }");
        WriteFile(Temp / "outside/red.css", "html { background: #ff0000; }");
        WriteSolidPng(Temp / "outside/red.png", 40, 20, Red);
        Window = std::make_unique<Fl_Double_Window>(440, 389, "pages");
        View = new THtmlView(0, 0, 440, 389);
        Window->end();
        View->SetHomeFolder((Temp / "home").string());
    }

    void TearDown() override
    {
        Window.reset();
        testsupport::RunEventsFor(20);
    }

    // A page of the home folder with the shared style sheet; returns its full path.
    std::string Page(const std::string& name, const std::string& body, const std::string& head = "")
    {
        WriteFile(Temp / "home" / name, "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + name +
                                            "</title><link rel=\"stylesheet\" href=\"" +
                                            (name.find('/') != std::string::npos ? "../" : "") + "style.css\">" + head +
                                            "</head><body>" + body + "</body></html>");
        return (Temp / "home" / name).string();
    }

    void ShowWindow()
    {
        Window->position(100, 100);
        Window->show();
        ASSERT_TRUE(WaitUntil([&] { return Window->shown() && Window->visible(); }));
        testsupport::WaitDrawn(*Window);
    }

    testsupport::ScreenImage Shown()
    {
        testsupport::WaitDrawn(*Window);
        return GrabScreen(View);
    }

    TempFolder Temp;
    std::unique_ptr<Fl_Double_Window> Window;
    THtmlView* View = nullptr;
};

TEST_F(PageView, ShowsAPageWithItsStyleSheetAndPictures)
{
    WriteSolidPng(Temp / "home/sub/picture.png", 40, 20, Red);
    View->Navigate(Page("sub/page.html", "<h1>Nagłówek</h1><p>jeden&nbsp;dwa</p><p><img src=\"picture.png\"></p>"));
    ShowWindow();
    EXPECT_EQ(View->PageFile(), (Temp / "home/sub/page.html").string());
    EXPECT_EQ(View->Title(), "sub/page.html");
    EXPECT_FALSE(View->ShowsUnreadablePage());
    EXPECT_NE(View->Text().find("jeden\u00a0dwa"), std::string::npos) << View->Text();

    const auto image = Shown();
    EXPECT_GT(Count(image, Canvas), image.width * image.height / 2) << "the page's background fills the view";
    EXPECT_GT(Count(image, Heading), 440) << "the heading's text and its rule";
    EXPECT_EQ(Count(image, Red), 40 * 20) << "the picture, at its own size";
}

TEST_F(PageView, ScrollsWithTheWheelTheKeysAndTheScrollBar)
{
    View->Navigate(Page("long.html", "<p>top</p><div class=\"tall\"></div><p>end</p>"));
    ShowWindow();
    const int range = View->ScrollRange();
    ASSERT_GT(range, 1500);
    EXPECT_LT(View->PageWidth(), View->w()) << "a scroll bar beside a page that is taller than the view";
    constexpr int line = 20;
    const int page = 389 - line;

    ClickAt(View, 200, 200);  // gives the page the focus for the keys
    testsupport::MoveMouseTo(View, 200, 200);
    const struct {
        const char* what;
        std::function<void()> input;
        int top;
    } steps[] = {
        {"wheel down", [] { testsupport::TurnWheel(-1); }, 3 * line},
        {"wheel up", [] { testsupport::TurnWheel(1); }, 0},
        {"up at the top", [] { PressKey(FL_Up); }, 0},
        {"down", [] { PressKey(FL_Down); }, line},
        {"page down", [] { PressKey(FL_Page_Down); }, line + page},
        {"space", [] { PressKey(' '); }, line + 2 * page},
        {"page up", [] { PressKey(FL_Page_Up); }, line + page},
        {"end", [] { PressKey(FL_End); }, range},
        {"down at the end", [] { PressKey(FL_Down); }, range},
        {"home", [] { PressKey(FL_Home); }, 0},
    };
    for (const auto& step : steps) {
        step.input();
        EXPECT_EQ(View->ScrollTop(), step.top) << step.what;
    }

    // A click on the scroll bar's trough below its thumb moves towards the end.
    ClickAt(View, View->PageWidth() + 8, 380);
    EXPECT_GT(View->ScrollTop(), 0) << "scroll bar";
    // What is drawn moves with it: the page's end shows the canvas only.
    PressKey(FL_End);
    const auto image = Shown();
    EXPECT_EQ(Count(image, Heading), 0);
}

TEST_F(PageView, FollowsLinksToPagesAndPlacesOfItsHome)
{
    Page("second.html", "<div class=\"tall\"></div><div id=\"place\">here</div><div class=\"tall\"></div>");
    View->Navigate(Page("first.html", "<a class=\"block\" href=\"second.html#place\">second</a>"
                                      "<a class=\"block\" href=\"#far\">far</a><div class=\"tall\"></div>"
                                      "<div id=\"far\">far</div><div class=\"tall\"></div>"));
    ShowWindow();
    const int shown = View->PagesShown();

    // A place on the same page: scrolled to, the page not read again.
    ClickAt(View, 100, 10 + 40 + 20);
    EXPECT_EQ(View->PagesShown(), shown);
    EXPECT_EQ(View->ScrollTop(), 10 + 80 + 2000);
    EXPECT_GT(Count(Shown(), 0xff00ff), 1000) << "the place at the view's top";

    PressKey(FL_Home);
    ClickAt(View, 100, 10 + 20);
    EXPECT_EQ(View->PagesShown(), shown + 1);
    EXPECT_EQ(View->PageFile(), (Temp / "home/second.html").string());
    EXPECT_EQ(View->ScrollTop(), 10 + 2000);
}

// Nothing outside the home folder is read: not a page a link leads to (also through a symbolic
// link inside the home, or an address of the network), not a style sheet, not a picture.
TEST_F(PageView, ReadsNothingFromOutsideItsHome)
{
    fs::create_symlink(Temp / "outside", Temp / "home/out");
    fs::create_symlink(Temp / "outside/red.png", Temp / "home/red.png");
    WriteFile(Temp / "outside/page.html", "<title>outside</title>");
    const std::string links[] = {"out/page.html", "../outside/page.html", "file://" + (Temp / "outside/page.html").string(),
                                 "http://127.0.0.1:9/", "javascript:document.title='x'"};
    std::string body;
    for (const std::string& link : links)
        body += "<a class=\"block\" href=\"" + link + "\">link</a>";
    body += "<img src=\"red.png\"><img src=\"out/red.png\"><img src=\"../outside/red.png\">";
    const std::string page = Page("page.html", body, "<link rel=\"stylesheet\" href=\"out/red.css\">"
                                                     "<style>@import url(../outside/red.css);</style>");
    View->Navigate(page);
    ShowWindow();
    EXPECT_EQ(Count(Shown(), Red), 0) << "a picture or a style sheet from outside";

    const int shown = View->PagesShown();
    for (size_t i = 0; i < std::size(links); ++i) {
        ClickAt(View, 100, 10 + 40 * int(i) + 20);
        EXPECT_EQ(View->PageFile(), page) << links[i];
    }
    EXPECT_EQ(View->PagesShown(), shown);

    // Asked for by its path, a file outside is not read either: the view's plain page takes the
    // place of the page shown, and the error says why.
    for (const fs::path& outside : {Temp / "outside/page.html", Temp / "home/out/page.html"}) {
        View->Navigate(page);
        try {
            View->Navigate(outside.string());
            ADD_FAILURE() << outside << " was shown";
        } catch (const platform::Exception& error) {
            EXPECT_EQ(std::string(error.what()), "The page lies outside the folder of the pages (" +
                                                     (Temp / "home").string() + "): " + outside.string());
        }
        EXPECT_TRUE(View->ShowsUnreadablePage()) << outside;
        EXPECT_EQ(View->Title(), "The page cannot be read");
    }
}

// On a scaled desktop the first page is drawn at the scale, as every later one is: its text as
// large as its layout (not the small words, wide gaps and far-apart lines of a page laid out at
// the scale but drawn without it).
TEST_F(PageView, OnAScaledDesktopTheFirstPageIsDrawnAsEveryLaterOne)
{
    const std::string page = Page("page.html", "<h1>Zasada działania</h1><p>Ramię światła i ramię czujnika.</p>");
    platform::SetDesktopScale(2);
    Fl_Double_Window window(440, 389, "scaled");
    auto* view = new THtmlView(0, 0, 440, 389);
    window.end();
    view->SetHomeFolder((Temp / "home").string());
    view->Navigate(page);
    window.position(100, 100);
    window.show();
    ASSERT_TRUE(WaitUntil([&] { return window.shown() && window.visible(); }));
    const auto grab = [&] {
        testsupport::WaitDrawn(window);
        return GrabScreen(view);
    };
    const testsupport::ScreenImage first = grab();
    view->Navigate(page);
    const testsupport::ScreenImage again = grab();
    platform::SetDesktopScale(1);
    EXPECT_GT(Count(again, Heading), 2 * 440) << "no heading drawn";
    EXPECT_EQ(first.pixels, again.pixels) << "the first page is drawn unlike the same page shown again";
}

// Without a home folder, or with the home folder removed since, nothing is read: each page asked
// for is replaced by the plain page, and the error names the folder that is gone.
TEST_F(PageView, WithoutItsHomeFolderShowsThePlainPageAndSaysTheFolderIsGone)
{
    setenv("LC_ALL", "C.UTF-8", 1);
    const std::string page = Page("page.html", "<h1>Strona</h1>");
    View->Navigate(page);
    EXPECT_FALSE(View->ShowsUnreadablePage());

    const std::string moved = (Temp / "moved").string();
    fs::rename(Temp / "home", moved);
    const std::string other = (Temp / "home/other.html").string();
    const struct {
        std::string home;
        std::string says;
    } cases[] = {
        {(Temp / "home").string(), "The folder of the pages is gone: " + (Temp / "home").string()},  // removed since
        {(Temp / "home/").string(), "The folder of the pages is gone: " + (Temp / "home").string()},  // missing at the start
        {"", "There is no folder to show pages from"},
    };
    bool first = true;
    for (const auto& c : cases) {
        if (!first)
            View->SetHomeFolder(c.home);
        first = false;
        try {
            View->Navigate(other);
            ADD_FAILURE() << c.home << ": no error";
        } catch (const platform::Exception& error) {
            EXPECT_EQ(std::string(error.what()), c.says);
        }
        EXPECT_EQ(View->PageFile(), other) << c.home;
        EXPECT_TRUE(View->ShowsUnreadablePage()) << c.home;
    }
    EXPECT_THROW(View->Navigate("home/page.html"), platform::Exception);
    EXPECT_EQ(View->PageFile(), other);
    unsetenv("LC_ALL");
}

// A link straight to a file that is not a page: a PNG picture is shown alone, at its size; any
// other picture or binary file gets the plain page saying it cannot be shown, never its bytes.
TEST_F(PageView, ALinkToAPictureShowsThePictureOrSaysItCannotBeShown)
{
    setenv("LC_ALL", "C.UTF-8", 1);
    WriteSolidPng(Temp / "home/sub/red #1.png", 40, 20, Red);
    WriteFile(Temp / "home/photo.jpg", std::string("\xff\xd8\xff\xe0\x00\x10JFIF", 10) + std::string(200, 'x'));
    WriteFile(Temp / "home/data.bin", std::string("BM\x36\x00\x00\x00\x00\x00", 8) + std::string(200, 'y'));
    const std::string page = Page("page.html", "<a class=\"block\" href=\"sub/red%20%231.png\">png</a>"
                                               "<a class=\"block\" href=\"photo.jpg\">jpeg</a>"
                                               "<a class=\"block\" href=\"data.bin\">bitmap</a>");
    ShowWindow();
    const struct {
        int link;
        std::string file;
        bool picture;
    } cases[] = {
        {0, (Temp / "home/sub/red #1.png").string(), true},
        {1, (Temp / "home/photo.jpg").string(), false},
        {2, (Temp / "home/data.bin").string(), false},
    };
    for (const auto& c : cases) {
        View->Navigate(page);
        Shown();
        ClickAt(View, 100, 10 + 40 * c.link + 20);
        ASSERT_TRUE(WaitUntil([&] { return View->PageFile() == c.file; })) << c.file;
        EXPECT_EQ(View->ShowsUnreadablePage(), !c.picture) << c.file;
        if (c.picture) {
            EXPECT_EQ(Count(Shown(), Red), 40 * 20);
            EXPECT_EQ(View->Title(), "red #1.png");
        } else {
            EXPECT_EQ(View->Title(), "This file cannot be shown here");
            EXPECT_NE(View->Text().find(c.file), std::string::npos) << View->Text();
            EXPECT_EQ(View->Text().find("JFIF"), std::string::npos) << View->Text();
        }
    }
    unsetenv("LC_ALL");
}

TEST_F(PageView, APageThatCannotBeReadShowsAPlainPageInTheUsersLanguage)
{
    WriteFile(Temp / "home/large.html", std::string(platform::MaxPageBytes + 1, ' '));
    const struct {
        const char* name;
        const char* language;
        const char* says;
    } cases[] = {
        {"missing.html", "C.UTF-8", "The page cannot be read"},
        {"sub", "C.UTF-8", "The page cannot be read"},
        {"large.html", "pl_PL.UTF-8", "Nie można wczytać strony"},
        {"missing.html", "pl_PL.UTF-8", "Nie można wczytać strony"},
    };
    const std::string before = std::getenv("LC_ALL") ? std::getenv("LC_ALL") : "";
    ShowWindow();
    for (const auto& c : cases) {
        setenv("LC_ALL", c.language, 1);
        const std::string file = (Temp / "home" / c.name).string();
        View->Navigate(file);
        EXPECT_TRUE(View->ShowsUnreadablePage()) << c.name;
        EXPECT_EQ(View->PageFile(), file);
        EXPECT_NE(View->Text().find(c.says), std::string::npos) << c.name << ": " << View->Text();
        EXPECT_NE(View->Text().find(file), std::string::npos) << c.name << ": " << View->Text();
    }
    setenv("LC_ALL", before.c_str(), 1);
    // The next readable page is shown as usual.
    View->Navigate(Page("page.html", "<h1>Strona</h1>"));
    EXPECT_FALSE(View->ShowsUnreadablePage());
    EXPECT_GT(Count(Shown(), Heading), 100);
}

}  // namespace

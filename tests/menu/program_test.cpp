// The menu program as a user starts it from the staged CD.

#include "child.h"
#include "files.h"
#include "wait.h"
#include "xclient.h"
#include "xserver.h"

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <signal.h>

#include <chrono>
#include <sstream>
#include <string>
#include <vector>

namespace {

// True once the menu's window shows on the test's display (DISPLAY); false after 20 s without.
bool MenuWindowShows();

// The menu started with `options`, on the test's display: its window shows, and the menu runs
// until it is ended.
void ExpectTheWindowAndNoEnd(const std::vector<std::string>& args, testsupport::ChildOptions options)
{
    options.workingFolder = STAGED_CD;
    testsupport::ChildProcess menu = testsupport::StartProgram(std::string(STAGED_CD) + "/cdmenu", args, options);
    EXPECT_TRUE(MenuWindowShows()) << "no window";
    kill(menu.Pid(), SIGTERM);
    const testsupport::ChildResult result = menu.Wait();
    EXPECT_TRUE(result.Signalled(SIGTERM)) << "the menu ended by itself: " << result.Describe();
}

}  // namespace

// The menu reads no command line: options meant for the toolkit or the browser engine are not
// taken either, so a stray "-platform" cannot stop it from opening its window.
TEST(MenuProgram, StartsTheSameWhateverItsCommandLine)
{
    ExpectTheWindowAndNoEnd({"-platform", "nothing-such"}, {});
}

// Used as a visitor uses it (a click, keys, the window closed), the menu leaves nothing in the
// home folder.
TEST(MenuProgram, LeavesNothingInTheHomeFolder)
{
    testsupport::PrivateXServer server;
    ASSERT_FALSE(server.Display().empty());
    testsupport::TempFolder home;
    testsupport::ChildOptions options = server.Options();
    options.workingFolder = STAGED_CD;
    options.environment.push_back("HOME=" + home.Path().string());
    testsupport::ChildProcess menu = testsupport::StartProgram(std::string(STAGED_CD) + "/cdmenu", {}, options);
    testsupport::XClient x(server.Display());
    ASSERT_TRUE(x.Open());
    testsupport::XWindow form;
    ASSERT_TRUE(testsupport::WaitFor([&] { return bool(form = x.FindWindow("CD-ROM Content")); }));
    x.Click(form.x + 100, form.y + 100);
    x.Key(XK_Tab);
    x.Key(XK_Down);
    x.Close(form.id);
    const testsupport::ChildResult result = menu.Wait();
    EXPECT_TRUE(result.Exited(0)) << result.Describe();
    EXPECT_EQ(home.Entries(), std::vector<std::string>{});
}

// Without a display it can reach, the menu says so in one line and ends with status 1; a start
// without even its own name (argc 0) is a start like any other.
TEST(MenuProgram, WithoutADisplayIsAPlainError)
{
    const struct {
        const char* display;  // nullptr: not set at all
        bool noProgramName;
        const char* message;
    } cases[] = {
        {":777", false, "cdmenu: cannot open display \":777\".\n"},
        {"", false, "cdmenu: cannot open display: DISPLAY is not set.\n"},
        {nullptr, false, "cdmenu: cannot open display: DISPLAY is not set.\n"},
        {":777", true, "cdmenu: cannot open display \":777\".\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "DISPLAY " << (c.display ? c.display : "unset")
                                        << (c.noProgramName ? ", argc 0" : ""));
        testsupport::ChildOptions options;
        options.workingFolder = STAGED_CD;
        options.environment = {"PATH=/usr/bin:/bin", "HOME=/tmp"};
        if (c.display)
            options.environment.push_back(std::string("DISPLAY=") + c.display);
        options.noProgramName = c.noProgramName;
        const testsupport::ChildResult result =
            testsupport::RunProgram(std::string(STAGED_CD) + "/cdmenu", {}, options);
        EXPECT_TRUE(result.Exited(1)) << result.Describe();
        EXPECT_EQ(result.err, c.message);
    }

    // With the display, a start without a name opens the window and runs until it is ended.
    testsupport::ChildOptions unnamed;
    unnamed.noProgramName = true;
    ExpectTheWindowAndNoEnd({}, unnamed);
}

namespace {

bool MenuWindowShows()
{
    testsupport::XClient x;
    return x.Open() &&
           testsupport::WaitFor([&] { return bool(x.FindWindow("CD-ROM Content")); }, std::chrono::seconds(20));
}

}  // namespace

// Pages need no OpenGL: on a display without GLX (remote X, VNC) the menu shows its start page.
TEST(MenuProgram, ShowsItsPagesOnADisplayWithoutOpenGl)
{
    // An X server of the test's own without the GLX extension: no OpenGL at all.
    testsupport::PrivateXServer server{{"-extension", "GLX"}};
    testsupport::XClient x(server.Display());
    ASSERT_TRUE(x.Open()) << "no Xvfb on " << server.Display();
    ASSERT_FALSE(x.HasExtension("GLX"));

    testsupport::ChildOptions options;
    options.workingFolder = STAGED_CD;
    options.environment = {"PATH=/usr/bin:/bin", "HOME=/tmp", "DISPLAY=" + server.Display()};
    options.timeout = std::chrono::milliseconds(30000);
    testsupport::ChildProcess menu = testsupport::StartProgram(std::string(STAGED_CD) + "/cdmenu", {}, options);

    // The page's background and its heading's colour, on the screen.
    int background = 0, heading = 0;
    testsupport::WaitFor(
        [&] {
            const testsupport::XWindow form = x.FindWindow("CD-ROM Content");
            if (!form)
                return false;
            const testsupport::ScreenImage image = x.Grab(form.x, form.y, 673, 439);
            background = image.Count(0xf4f6f8);
            heading = image.Count(0x12406e);
            return background > 20000 && heading > 300;
        },
        std::chrono::seconds(10));
    EXPECT_GT(background, 20000);
    EXPECT_GT(heading, 300);
    kill(menu.Pid(), SIGTERM);
    const testsupport::ChildResult result = menu.Wait();
    EXPECT_TRUE(result.Signalled(SIGTERM)) << result.Describe();
}

// The menu has no network code: the program asks the system for no socket of its own (the X
// client library, a host library, alone talks to the display).
TEST(MenuProgram, HasNoNetworkCode)
{
    const testsupport::ChildResult symbols =
        testsupport::RunProgram("/usr/bin/nm", {"-D", "--undefined-only", std::string(STAGED_CD) + "/cdmenu"});
    ASSERT_TRUE(symbols.Exited(0)) << symbols.Describe();
    std::istringstream lines(symbols.out);
    std::string line;
    while (std::getline(lines, line)) {
        const std::string name = line.substr(line.find_last_of(' ') + 1);
        const std::string bare = name.substr(0, name.find('@'));
        for (const char* network : {"socket", "connect", "bind", "listen", "accept", "accept4", "getaddrinfo",
                                    "gethostbyname", "sendto", "recvfrom", "curl_easy_init"})
            EXPECT_NE(bare, network) << line;
    }
}

// The X client library comes after the test framework, whose names its macros would clash with.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

// On a scaled desktop (GDK_SCALE, or Xft.dpi in the display's resources, as xrdb puts it there)
// the menu's fixed-size window grows with the scale, but never past the screen: where the
// desktop's scale does not fit, the largest quarter step that does.
TEST(MenuProgram, OnAScaledDesktopGrowsWithTheScaleButNeverPastTheScreen)
{
    const struct {
        const char* screen;
        const char* gdkScale;  // nullptr: not set
        const char* xftDpi;    // nullptr: no resource
        int width, height;
    } cases[] = {
        {"1920x1200x24", "2", nullptr, 1346, 878},
        {"1024x768x24", "2", nullptr, 1010, 659},  // 2 and 1.75 would not fit: 1.5
        {"1024x768x24", nullptr, "192", 1010, 659},
        {"1920x1200x24", nullptr, "120", 841, 549},  // 1.25, which fits
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.screen << ", GDK_SCALE " << (c.gdkScale ? c.gdkScale : "-")
                                        << ", Xft.dpi " << (c.xftDpi ? c.xftDpi : "-"));
        testsupport::PrivateXServer server({"-screen", "0", c.screen});
        ASSERT_FALSE(server.Display().empty());
        testsupport::XClient x(server.Display());
        ASSERT_TRUE(x.Open());
        Display* display = x.Connection();
        if (c.xftDpi) {
            const std::string resources = std::string("Xft.dpi:\t") + c.xftDpi + "\n";
            XChangeProperty(display, DefaultRootWindow(display), XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(resources.data()), int(resources.size()));
            XSync(display, False);
        }
        testsupport::ChildOptions options = server.Options();
        options.workingFolder = STAGED_CD;
        if (c.gdkScale)
            options.environment.push_back(std::string("GDK_SCALE=") + c.gdkScale);
        testsupport::ChildProcess menu = testsupport::StartProgram(std::string(STAGED_CD) + "/cdmenu", {}, options);
        testsupport::XWindow form;
        testsupport::WaitFor([&] { return bool(form = x.FindWindow("CD-ROM Content")); }, std::chrono::seconds(10));
        EXPECT_TRUE(form) << "no window";
        EXPECT_EQ(std::make_pair(form.width, form.height), std::make_pair(c.width, c.height));
        kill(menu.Pid(), SIGTERM);
        menu.Wait();
    }
}


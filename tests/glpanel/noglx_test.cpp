// A display without OpenGL (remote X, VNC): a display server without its GLX extension. The
// test program runs its own test below on such a display, in a child process, as a visitor's
// program would start there.

#include "glpanel/oglpanel.h"

#include "boxes.h"
#include "child.h"
#include "screen.h"
#include "ui.h"

#include <FL/Fl_Window.H>

#include <gtest/gtest.h>

#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>

using testsupport::WaitUntil;

namespace {

// Runs on the display without GLX only (see below): the panel says in plain words that it cannot
// draw, in its area and once in an error box, and the window goes on working.
TEST(DisplayWithoutOpenGL, DISABLED_ThePanelSaysSoInPlainWords)
{
    testsupport::BoxWatcher boxes;
    Fl_Window owner(40, 40, 320, 200);
    owner.end();
    auto* panel = new TOGLPanel_safe(&owner, 0, 0, 320, 200);
    owner.resizable(panel);
    int handlerCalls = 0;
    panel->UstawienieRC = [&](Fl_Widget*) { ++handlerCalls; };
    panel->Odrysowanie = [&](Fl_Widget*) { ++handlerCalls; };
    ASSERT_TRUE(panel->ContextFailed());
    EXPECT_EQ(panel->DC().Context, nullptr);
    EXPECT_EQ(panel->ContextFailureText(),
              TOGLPanelBase::NoContextMessage() + ": ekran nie obsługuje OpenGL, bo nie ma rozszerzenia GLX");
    owner.show();

    ASSERT_TRUE(boxes.WaitForBoxes(1));
    EXPECT_EQ(boxes.seen[0].text, panel->ContextFailureText() + ".");
    ASSERT_TRUE(WaitUntil([&] { return panel->OrdinaryPaints() >= 1; }));
    // Words in the panel's middle.
    EXPECT_TRUE(WaitUntil([&] {
        const testsupport::ScreenImage band = testsupport::GrabScreen(panel, 8, 80, 304, 40);
        int dark = 0;
        for (std::uint32_t p : band.pixels)
            dark += ((p >> 16 & 0xFF) + (p >> 8 & 0xFF) + (p & 0xFF)) < 300;
        return dark > 50;
    }));
    owner.size(400, 260);
    EXPECT_TRUE(WaitUntil([&] { return panel->w() == 400; }));
    testsupport::RunEventsFor(200);
    EXPECT_EQ(boxes.seen.size(), 1u);
    EXPECT_EQ(handlerCalls, 0);
}

TEST(DisplayWithoutOpenGL, AProgramOnItSaysItCannotDraw)
{
    // A display of its own, with no GLX, on a number nobody else here takes.
    const int number = 400 + int(getpid() % 500);
    const std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
    ASSERT_FALSE(std::filesystem::exists(socket)) << "display :" << number << " is taken";
    testsupport::ChildOptions serverOptions;
    serverOptions.timeout = std::chrono::seconds(60);
    testsupport::ChildProcess server = testsupport::StartProgram(
        "/usr/bin/Xvfb", {":" + std::to_string(number), "-extension", "GLX", "-screen", "0", "640x480x24", "-nolisten", "tcp"},
        serverOptions);
    const bool up = WaitUntil([&] { return std::filesystem::exists(socket); }, 10000);

    testsupport::ChildResult result;
    if (up) {
        testsupport::ChildOptions options;
        for (char** e = environ; *e; ++e)
            if (std::string(*e).rfind("DISPLAY=", 0) != 0)
                options.environment.push_back(*e);
        options.environment.push_back("DISPLAY=:" + std::to_string(number));
        result = testsupport::RunProgram("/proc/self/exe",
                                         {"--gtest_filter=DisplayWithoutOpenGL.DISABLED_ThePanelSaysSoInPlainWords",
                                          "--gtest_also_run_disabled_tests"},
                                         options);
    }
    kill(server.Pid(), SIGTERM);
    server.Wait();
    ASSERT_TRUE(up) << "the display without GLX did not start";
    EXPECT_TRUE(result.Exited(0)) << result.Describe() << result.out;
    EXPECT_NE(result.out.find("[  PASSED  ] 1 test"), std::string::npos) << result.out;
}

}  // namespace

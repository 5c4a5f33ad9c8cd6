// Where OpenGL cannot draw: a display server without its GLX extension (remote X, VNC), and a
// display with GLX but no OpenGL driver for it. The test program runs its own test below there,
// in a child process, as a visitor's program would start.

#include "platform/fltk/oglpanel.h"

#include "boxes.h"
#include "child.h"
#include "panelwindow.h"
#include "screen.h"
#include "xserver.h"
#include "ui.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using testsupport::WaitUntil;

namespace {

// Runs only where OpenGL cannot draw (see below), with the reason it should give in
// PANEL_FAILURE: the panel says in plain words that it cannot draw and why, in its area and once
// in an error box, and the window goes on working.
TEST(DisplayWithoutOpenGL, DISABLED_ThePanelSaysSoInPlainWords)
{
    testsupport::BoxWatcher boxes;
    testsupport::PanelWindow<TOGLPanel_safe> window(40, 40, 320, 200);
    TOGLPanel_safe* const panel = window.panel;
    int handlerCalls = 0;
    panel->UstawienieRC = [&](Fl_Widget*) { ++handlerCalls; };
    panel->Odrysowanie = [&](Fl_Widget*) { ++handlerCalls; };
    ASSERT_TRUE(panel->ContextFailed());
    EXPECT_EQ(panel->DC().Context, nullptr);
    const char* failure = std::getenv("PANEL_FAILURE");
    ASSERT_NE(failure, nullptr);
    EXPECT_EQ(panel->ContextFailureText(), TOGLPanelBase::NoContextMessage() + ": " + failure);
    window.owner.show();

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
    window.owner.size(400, 260);
    EXPECT_TRUE(WaitUntil([&] { return panel->w() == 400; }));
    testsupport::RunEventsFor(200);
    EXPECT_EQ(boxes.seen.size(), 1u);
    EXPECT_EQ(handlerCalls, 0);
}

// Runs the test above in a child on `display`, with `extra` in its environment; `wrapper` (a
// program and its arguments) runs it when given.
testsupport::ChildResult RunOn(const std::string& display, const std::vector<std::string>& extra,
                               std::vector<std::string> wrapper = {})
{
    testsupport::ChildOptions options;
    for (char** e = environ; *e; ++e)
        if (std::string(*e).rfind("DISPLAY=", 0) != 0)
            options.environment.push_back(*e);
    options.environment.push_back("DISPLAY=" + display);
    options.environment.insert(options.environment.end(), extra.begin(), extra.end());
    std::vector<std::string> arguments = {"--gtest_filter=DisplayWithoutOpenGL.DISABLED_ThePanelSaysSoInPlainWords",
                                          "--gtest_also_run_disabled_tests"};
    if (wrapper.empty())
        return testsupport::RunProgram("/proc/self/exe", arguments, options);
    const std::string program = wrapper.front();
    wrapper.erase(wrapper.begin());
    wrapper.push_back(fs::read_symlink("/proc/self/exe").string());
    wrapper.insert(wrapper.end(), arguments.begin(), arguments.end());
    return testsupport::RunProgram(program, wrapper, options);
}

void ExpectPassed(const testsupport::ChildResult& result)
{
    EXPECT_TRUE(result.Exited(0)) << result.Describe() << result.out;
    EXPECT_NE(result.out.find("[  PASSED  ] 1 test"), std::string::npos) << result.out;
}

TEST(DisplayWithoutOpenGL, AProgramOnADisplayWithoutGLXSaysItCannotDraw)
{
    // A display of its own, with no GLX.
    testsupport::PrivateXServer server({"-extension", "GLX"});
    ASSERT_FALSE(server.Display().empty()) << "the display without GLX did not start";
    const testsupport::ChildResult result =
        RunOn(server.Display(), {"PANEL_FAILURE=ekran nie obsługuje OpenGL, bo nie ma rozszerzenia GLX"});
    server.Stop();
    ExpectPassed(result);
}

TEST(DisplayWithoutOpenGL, AProgramWithoutAnOpenGLDriverSaysItCannotDraw)
{
    // The test's own display, with Mesa looking for its drivers where there are none.
    const char* display = std::getenv("DISPLAY");
    ASSERT_NE(display, nullptr);
    ExpectPassed(RunOn(display, {"LIBGL_DRIVERS_PATH=/nonexistent",
                                 "PANEL_FAILURE=sterownik OpenGL nie utworzył kontekstu rysowania"}));
}

// The system without Mesa's GLX library (a desktop where its package is not installed): the
// display has GLX, but nothing on this side can speak it.
TEST(DisplayWithoutOpenGL, AProgramWithoutMesasGlxLibrarySaysTheSystemLacksTheDriver)
{
    void* mesa = dlopen("libGLX_mesa.so.0", RTLD_LAZY | RTLD_LOCAL);
    if (!mesa)
        GTEST_SKIP() << "this system has no libGLX_mesa.so.0 to hide";
    char library[PATH_MAX] = {};
    ASSERT_EQ(dlinfo(mesa, RTLD_DI_ORIGIN, library), 0);
    const std::string path = std::string(library) + "/libGLX_mesa.so.0";
    if (geteuid() != 0)
        GTEST_SKIP() << "hiding a system library needs root, for a private mount";
    const char* display = std::getenv("DISPLAY");
    ASSERT_NE(display, nullptr);
    ExpectPassed(RunOn(display,
                       {"PANEL_FAILURE=w systemie brak sterownika OpenGL dla tego ekranu, biblioteki "
                        "libGLX_mesa.so.0 z pakietu libglx-mesa0"},
                       {"/usr/bin/unshare", "-m", "--propagation", "private", "sh", "-c",
                        "mount --bind /dev/null \"$0\" && exec \"$@\"", path}));
}

}  // namespace

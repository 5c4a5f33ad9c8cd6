// The viewer program on a display of the test's own: one that cannot draw with OpenGL, where it
// says so and still works, and its window closed from outside, which ends it as a user's close
// would.

#include "child.h"
#include "files.h"
#include "wait.h"
#include "xserver.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

using namespace testsupport;

namespace {

// The X window of the display whose name is exactly `name` ("" when none shows within 20 s).
std::string WaitForWindow(const PrivateXServer& server, const std::string& name)
{
    std::string window;
    WaitFor(
        [&] {
            const ChildResult found = RunProgram(
                "/bin/sh", {"-c", "xdotool search --onlyvisible --name '^" + name + "$' | head -n 1"}, server.Options());
            window = found.Exited(0) ? found.out.substr(0, found.out.find('\n')) : "";
            return !window.empty();
        },
        std::chrono::seconds(20));
    return window;
}

void CloseFromOutside(const PrivateXServer& server, const std::string& window)
{
    const ChildResult closed = RunProgram("/usr/bin/xdotool", {"windowclose", window}, server.Options());
    EXPECT_TRUE(closed.Exited(0)) << closed.Describe();
}

}  // namespace

TEST(ViewerProgram, WithoutOpenGLTheWindowSaysSoAndStillCloses)
{
    PrivateXServer server({"-extension", "GLX"});
    ASSERT_FALSE(server.Display().empty());
    ChildProcess viewer = StartProgram(ZORARIDARADAV_PATH, {}, server.Options());
    // The window comes up, and an error box under the program's name says that nothing can be
    // drawn there.
    const std::string window = WaitForWindow(server, "Lumidor");
    ASSERT_FALSE(window.empty()) << "no window";
    const std::string box = WaitForWindow(server, "Zoraridaradav");
    EXPECT_FALSE(box.empty()) << "no error box";
    // Both go as the session's end takes them: the program ends as a closed window ends it.
    CloseFromOutside(server, window);
    if (!box.empty())
        CloseFromOutside(server, box);
    const ChildResult result = viewer.Wait();
    EXPECT_TRUE(result.Exited(0)) << result.Describe();
    EXPECT_EQ(result.err, "");
}

TEST(ViewerProgram, AWindowDestroyedFromOutsideEndsTheProgram)
{
    PrivateXServer server;
    ASSERT_FALSE(server.Display().empty());
    ChildProcess viewer = StartProgram(ZORARIDARADAV_PATH, {}, server.Options());
    const std::string window = WaitForWindow(server, "Lumidor");
    ASSERT_FALSE(window.empty()) << "no window";
    CloseFromOutside(server, window);
    const ChildResult result = viewer.Wait();
    EXPECT_TRUE(result.Exited(0)) << result.Describe();
    EXPECT_EQ(result.err, "");
}

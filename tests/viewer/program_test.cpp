// The viewer program on a display of the test's own: one that cannot draw with OpenGL, where it
// says so and still works, and its window closed from outside, which ends it as a user's close
// would.

#include "child.h"
#include "files.h"
#include "wait.h"
#include "xclient.h"
#include "xserver.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

using namespace testsupport;

namespace {

// The mapped window of the display titled exactly `name` (none when none shows within 20 s).
XWindow WaitForWindow(const XClient& x, const std::string& name)
{
    XWindow window;
    WaitFor([&] { return bool(window = x.FindWindow(name)); }, std::chrono::seconds(20));
    return window;
}

}  // namespace

TEST(ViewerProgram, WithoutOpenGLTheWindowSaysSoAndStillCloses)
{
    PrivateXServer server({"-extension", "GLX"});
    ASSERT_FALSE(server.Display().empty());
    ChildProcess viewer = StartProgram(ZORARIDARADAV_PATH, {}, server.Options());
    // The window comes up, and an error box under the program's name says that nothing can be
    // drawn there.
    const XClient x(server.Display());
    ASSERT_TRUE(x.Open());
    const XWindow window = WaitForWindow(x, "Lumidor");
    ASSERT_TRUE(window) << "no window";
    const XWindow box = WaitForWindow(x, "Zoraridaradav");
    EXPECT_TRUE(box) << "no error box";
    // Both go as the session's end takes them: the program ends as a closed window ends it.
    x.Destroy(window.id);
    if (box)
        x.Destroy(box.id);
    const ChildResult result = viewer.Wait();
    EXPECT_TRUE(result.Exited(0)) << result.Describe();
    EXPECT_EQ(result.err, "");
}

TEST(ViewerProgram, AWindowDestroyedFromOutsideEndsTheProgram)
{
    PrivateXServer server;
    ASSERT_FALSE(server.Display().empty());
    ChildProcess viewer = StartProgram(ZORARIDARADAV_PATH, {}, server.Options());
    const XClient x(server.Display());
    ASSERT_TRUE(x.Open());
    const XWindow window = WaitForWindow(x, "Lumidor");
    ASSERT_TRUE(window) << "no window";
    x.Destroy(window.id);
    const ChildResult result = viewer.Wait();
    EXPECT_TRUE(result.Exited(0)) << result.Describe();
    EXPECT_EQ(result.err, "");
}

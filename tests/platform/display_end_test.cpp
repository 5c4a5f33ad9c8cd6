// A window whose display goes away, or that is destroyed from outside, ends its program as a
// closed window would: what runs beside it is cancelled, a save's temporary file is removed,
// and the program ends with status 0 (instead of dying with the file left, or staying on for ever
// invisible).

#include "child.h"
#include "files.h"
#include "wait.h"
#include "xclient.h"
#include "xserver.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

using namespace testsupport;

namespace {

// Waits until the save's temporary file stands beside the target.
bool SaveUnderWay(const TempFolder& folder)
{
    return WaitFor([&] { return !folder.Entries().empty(); });
}

}  // namespace

TEST(DisplayEnd, TheDisplayGoingAwayDuringASaveLeavesNoTemporaryFile)
{
    PrivateXServer server;
    ASSERT_FALSE(server.Display().empty());
    TempFolder folder;
    ChildProcess probe = StartProgram(DISPLAY_END_PROBE, {(folder / "x.bmp").string()}, server.Options());
    ASSERT_TRUE(SaveUnderWay(folder));
    server.Stop();
    const ChildResult result = probe.Wait();
    EXPECT_TRUE(result.Exited(0)) << result.Describe();
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{});
}

TEST(DisplayEnd, AWindowDestroyedFromOutsideIsClosedAndItsSaveCancelled)
{
    PrivateXServer server;
    ASSERT_FALSE(server.Display().empty());
    TempFolder folder;
    ChildProcess probe = StartProgram(DISPLAY_END_PROBE, {(folder / "x.bmp").string()}, server.Options());
    ASSERT_TRUE(SaveUnderWay(folder));
    const XClient x(server.Display());
    XWindow window;
    ASSERT_TRUE(WaitFor([&] { return bool(window = x.FindWindow("Probe")); }));
    x.Destroy(window.id);
    const ChildResult result = probe.Wait();
    EXPECT_TRUE(result.Exited(0)) << result.Describe();
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{});
}

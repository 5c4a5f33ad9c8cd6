// The browser engine's sandbox: switched off for a superuser's process alone, and said so.

#include "child.h"

#include "platform/webbrowser.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {


// The arguments made in a child process (as root or as an ordinary user), and what it said on
// standard error.
testsupport::ChildResult MakeArguments(bool unprivileged, const char* disableSandbox)
{
    testsupport::ChildOptions options;
    options.unprivileged = unprivileged;
    return testsupport::RunChild(
        [disableSandbox] {
            unsetenv("QTWEBENGINE_CHROMIUM_FLAGS");
            if (disableSandbox)
                setenv("QTWEBENGINE_DISABLE_SANDBOX", disableSandbox, 1);
            else
                unsetenv("QTWEBENGINE_DISABLE_SANDBOX");
            static char program[] = "/media/cdrom/cdmenu";
            char* argv[] = {program, nullptr};
            platform::TWebEngineArguments arguments(1, argv);
            for (int i = 0; i < arguments.Count(); ++i)
                std::printf("%s\n", arguments.Values()[i]);
            return arguments.Values()[arguments.Count()] == nullptr ? 0 : 1;
        },
        options);
}

TEST(WebEngineArguments, SandboxIsOffOnlyForTheSuperuserWithANote)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to compare both kinds of process";

    const testsupport::ChildResult root = MakeArguments(false, nullptr);
    ASSERT_TRUE(root.Exited(0)) << root.Describe();
    EXPECT_EQ(root.out, "/media/cdrom/cdmenu\n--webEngineArgs\n--no-sandbox\n");
    EXPECT_NE(root.err.find("sandbox is off"), std::string::npos) << root.err;

    const testsupport::ChildResult user = MakeArguments(true, nullptr);
    ASSERT_TRUE(user.Exited(0)) << user.Describe();
    EXPECT_EQ(user.out, "/media/cdrom/cdmenu\n");
    EXPECT_EQ(user.err, "");

    // Switched off from outside already: nothing to add, nothing to say.
    const testsupport::ChildResult outside = MakeArguments(false, "1");
    ASSERT_TRUE(outside.Exited(0)) << outside.Describe();
    EXPECT_EQ(outside.out, "/media/cdrom/cdmenu\n");
    EXPECT_EQ(outside.err, "");
}

}  // namespace

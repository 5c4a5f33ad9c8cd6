// The shared test support itself: a helper that silently did less than it says would let the
// suites' tests pass without showing anything.

#include "child.h"
#include "files.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <thread>

namespace fs = std::filesystem;
using namespace testsupport;

namespace {

TEST(ChildRunner, GivesExitStatusSignalAndOutput)
{
    // Neither text ends in a newline or is flushed by hand, so the check on `out` also covers
    // buffered output reaching the parent when the child's function returns.
    const ChildResult exited = RunChild([] {
        std::printf("out");
        std::fprintf(stderr, "err");
        return 7;
    });
    EXPECT_TRUE(exited.Exited(7)) << exited.Describe();
    EXPECT_EQ(exited.out, "out");
    EXPECT_EQ(exited.err, "err");

    // The signal ends the child before the function can return, so there is no exit status and
    // exitCode is -1.
    const ChildResult signalled = RunChild([] { return raise(SIGTERM); });
    EXPECT_TRUE(signalled.Signalled(SIGTERM)) << signalled.Describe();
    EXPECT_EQ(signalled.exitCode, -1);

    // An exception leaving the child's function must become an exit code of its own, with the
    // message on standard error.
    const ChildResult uncaught = RunChild([]() -> int { throw std::runtime_error("lost"); });
    EXPECT_TRUE(uncaught.Exited(UncaughtExitCode));
    EXPECT_NE(uncaught.err.find("lost"), std::string::npos);

    // With `sh -c`, the argument after the script becomes $0, here "shell", while X comes only
    // from the options; together they print "shell set".
    const ChildResult program = RunProgram("/bin/sh", {"-c", "echo $0 $X; exit 3", "shell"},
                                           [] {
                                               ChildOptions options;
                                               options.environment = {"X=set"};
                                               return options;
                                           }());
    EXPECT_TRUE(program.Exited(3)) << program.Describe();
    EXPECT_EQ(program.out, "shell set\n");
    // A program that cannot be started is told apart from one that ran and failed.
    EXPECT_TRUE(RunProgram("/nonexistent/program", {}).Exited(ExecFailedExitCode));
}

TEST(ChildRunner, AppliesUserLimitsAndTimeout)
{
    ChildOptions options;
    options.unprivileged = true;
    options.limits = {{RLIMIT_FSIZE, 4096}};
    const ChildResult limited = RunChild(
        [] {
            // Read inside the child, so the output shows the limits and user really in force
            // there.
            rlimit limit{};
            getrlimit(RLIMIT_FSIZE, &limit);
            std::printf("%lu %lu", static_cast<unsigned long>(geteuid()),
                        static_cast<unsigned long>(limit.rlim_cur));
            return 0;
        },
        options);
    EXPECT_TRUE(limited.Exited(0)) << limited.Describe();
    // Started as root, the child must have switched to user 65534; otherwise it keeps the user it
    // was started by. As root the expected text is "65534 4096".
    const unsigned long user = geteuid() == 0 ? 65534 : geteuid();
    EXPECT_EQ(limited.out, std::to_string(user) + " 4096");

    ChildOptions quick;
    quick.timeout = std::chrono::milliseconds(200);
    const auto start = std::chrono::steady_clock::now();
    const ChildResult hanging = RunChild(
        [] {
            std::this_thread::sleep_for(std::chrono::seconds(30));
            return 0;
        },
        quick);
    EXPECT_TRUE(hanging.timedOut);
    // The child would sleep for 30 s, so finishing within 10 s shows that the 200 ms timeout cut
    // it short; the wide margin allows for a slow machine.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

TEST(TempFolder, RemovesItselfWithSealedContent)
{
    // Declared outside the block, so that the path can still be checked after the folder object is
    // destroyed.
    fs::path kept;
    {
        TempFolder folder;
        kept = folder.Path();
        fs::create_directories(folder / "sealed" / "inner");
        WriteFile(folder / "sealed" / "inner" / "a.dyr", "text");
        EXPECT_EQ(ReadFile(folder / "sealed" / "inner" / "a.dyr"), "text");
        // The inner folder can no longer be listed, and 0500 on the outer one forbids removing
        // entries from it. For a user other than root, plain recursive deletion would fail here,
        // so the destructor has to cope with both.
        fs::permissions(folder / "sealed" / "inner", fs::perms::none);
        fs::permissions(folder / "sealed", static_cast<fs::perms>(0500));
        EXPECT_EQ(folder.Entries(), std::vector<std::string>{"sealed"});
    }
    EXPECT_FALSE(fs::exists(kept));
}

}  // namespace

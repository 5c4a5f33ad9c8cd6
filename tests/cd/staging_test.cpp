// Staging the disc's run-time (cd/stage_runtime.cmake): a program gets on the disc the libraries
// the host does not provide, each finding its own beside itself, and what an earlier build staged
// and this one does not need goes.

#include "child.h"
#include "files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using testsupport::ChildResult;
using testsupport::RunProgram;
using testsupport::TempFolder;

namespace {

ChildResult Stage(const fs::path& cd)
{
    return RunProgram(CMAKE_COMMAND, {"-DCD_ROOT=" + cd.string(), "-DPROGRAMS=" STAGING_PROBE,
                                      "-DHOST_LIST=" HOST_LIST, "-DPATCHELF=" PATCHELF, "-P", STAGE_SCRIPT});
}

std::vector<std::string> Tree(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        names.push_back(entry.path().lexically_relative(folder).string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(Staging, TheDiscGetsWhatTheHostLacksAndNothingLeftOver)
{
    TempFolder cd;
    // What an earlier build left and this one does not need.
    fs::create_directories(cd / "lib/old");
    testsupport::WriteFile(cd / "lib/old/libold.so.1", "old");
    testsupport::WriteFile(cd / "lib/libold.so.2", "old");

    const ChildResult staged = Stage(cd);
    ASSERT_TRUE(staged.Exited(0)) << staged.Describe();
    // gumbo goes on the disc; the host's base (X11, the C run-time) stays the host's.
    EXPECT_EQ(Tree(cd), (std::vector<std::string>{"lib", "lib/libgumbo.so.1"}));

    // Each copy finds its own libraries beside itself first.
    const ChildResult rpath = RunProgram(PATCHELF, {"--print-rpath", (cd / "lib/libgumbo.so.1").string()});
    EXPECT_EQ(rpath.out, "$ORIGIN\n");

    // Staged again, nothing changes.
    const auto before = fs::last_write_time(cd / "lib/libgumbo.so.1");
    ASSERT_TRUE(Stage(cd).Exited(0));
    EXPECT_EQ(fs::last_write_time(cd / "lib/libgumbo.so.1"), before);
    EXPECT_EQ(Tree(cd).size(), 2u);
}

}  // namespace

// Staging the disc's run-time (cd/stage_runtime.cmake) for a program that is not linked with Qt:
// it gets its own libraries on the disc and nothing of Qt, and what a Qt program staged before
// goes.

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
                                      "-DPROGRAM_PATHS=Software/Probe/Probe", "-DHOST_LIST=" HOST_LIST,
                                      "-DQT_HOST_LIST=" QT_HOST_LIST, "-DOBJDUMP=" OBJDUMP, "-DPATCHELF=" PATCHELF,
                                      "-P", STAGE_SCRIPT});
}

std::vector<std::string> Tree(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        names.push_back(entry.path().lexically_relative(folder).string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(Staging, ProgramWithoutQtGetsItsOwnLibrariesAndNothingOfQt)
{
    TempFolder cd;
    // What an earlier build left for a program linked with Qt.
    fs::create_directories(cd / "Software/Probe");
    fs::create_directories(cd / "lib/qt6/plugins/platforms");
    testsupport::WriteFile(cd / "Software/Probe/qt.conf", "[Paths]\n");
    testsupport::WriteFile(cd / "lib/qt6/plugins/platforms/libqxcb.so", "old");
    testsupport::WriteFile(cd / "lib/libQt6Core.so.6", "old");

    const ChildResult staged = Stage(cd);
    ASSERT_TRUE(staged.Exited(0)) << staged.Describe();
    // GLU, and GLib, which the host provides only while a Qt program is on the disc; the host's
    // base (X11, the C and C++ run-time) stays the host's.
    EXPECT_EQ(Tree(cd), (std::vector<std::string>{"Software", "Software/Probe", "lib", "lib/libGLU.so.1",
                                                  "lib/libglib-2.0.so.0", "lib/libpcre2-8.so.0"}));

    // Each copy finds its own libraries beside itself first.
    const ChildResult rpath = RunProgram(PATCHELF, {"--print-rpath", (cd / "lib/libGLU.so.1").string()});
    EXPECT_EQ(rpath.out, "$ORIGIN\n");

    // Staged again, nothing changes.
    const auto before = fs::last_write_time(cd / "lib/libGLU.so.1");
    ASSERT_TRUE(Stage(cd).Exited(0));
    EXPECT_EQ(fs::last_write_time(cd / "lib/libGLU.so.1"), before);
    EXPECT_EQ(Tree(cd).size(), 6u);
}

}  // namespace

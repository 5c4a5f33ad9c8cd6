// Starting a program: detached, no shell, no arguments, the caller's folder; ".exe" dropped
// where only the program without it exists.

#include "child.h"
#include "files.h"
#include "startrecords.h"

#include "platform/programstart.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace fs = std::filesystem;
using testsupport::InFolder;
using testsupport::PlaceRecorder;
using testsupport::ReadStarts;
using testsupport::StartRecord;
using testsupport::TempFolder;
using testsupport::WaitForStarts;

namespace {

void WriteFile(const fs::path& path, const std::string& text, fs::perms perms)
{
    testsupport::WriteFile(path, text);
    fs::permissions(path, perms);
}

TEST(ProgramStart, StartsTheProgramAloneInTheCallersFolder)
{
    TempFolder cd, caller;
    const fs::path program = cd.Path() / "Software" / "Trasownik" / "Trasownik";
    PlaceRecorder(program);
    InFolder in(caller.Path());

    EXPECT_EQ(platform::StartProgram(program.string()), 0);

    const auto starts = WaitForStarts(program, 1);
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].argv, std::vector<std::string>{program.string()});
    EXPECT_EQ(starts[0].workingFolder, caller.Path().string());
}

TEST(ProgramStart, ExeIsDroppedOnlyWhenThatFileIsMissing)
{
    TempFolder cd;
    const fs::path folder = cd.Path();
    PlaceRecorder(folder / "Both");
    PlaceRecorder(folder / "Both.exe");
    PlaceRecorder(folder / "Plain");
    PlaceRecorder(folder / "Windows.exe");
    const struct {
        const char* asked;
        const char* started;
    } cases[] = {
        {"Plain.exe", "Plain"},
        {"Both.exe", "Both.exe"},
        {"Windows.exe", "Windows.exe"},
        {"Plain", "Plain"},
        {"Missing.exe", "Missing"},
        {"Plain.EXE", "Plain.EXE"},  // only the table's own spelling
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::ProgramFile((folder / c.asked).string()), (folder / c.started).string()) << c.asked;

    EXPECT_EQ(platform::StartProgram((folder / "Plain.exe").string()), 0);
    EXPECT_EQ(WaitForStarts(folder / "Plain", 1).size(), 1u);
    EXPECT_EQ(platform::StartProgram((folder / "Both.exe").string()), 0);
    EXPECT_EQ(WaitForStarts(folder / "Both.exe", 1).size(), 1u);
    EXPECT_TRUE(ReadStarts(folder / "Both").empty());
}

// Folder names that a shell would read as commands, patterns or several words.
struct FolderCase {
    const char* name;
    const char* folder;
};

void PrintTo(const FolderCase& c, std::ostream* os)
{
    *os << c.folder;
}

class ShellCharacters : public testing::TestWithParam<FolderCase> {};

TEST_P(ShellCharacters, StartTheProgramAndNothingElse)
{
    TempFolder cd;
    const fs::path folder = cd.Path() / GetParam().folder;
    const fs::path program = folder / "Zoraridaradav";
    PlaceRecorder(program);
    PlaceRecorder(cd.Path() / "a");  // what a split at a blank or ";" would start instead
    InFolder in(cd.Path());

    EXPECT_EQ(platform::StartProgram((folder / "Zoraridaradav.exe").string()), 0);

    const auto starts = WaitForStarts(program, 1);
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].argv, std::vector<std::string>{program.string()});
    // Nothing to wait for: this proves that nothing else starts, giving a shell that ran the
    // line time to run what it would have run besides.
    usleep(200 * 1000);
    EXPECT_EQ(WaitForStarts(program, 2, std::chrono::milliseconds(0)).size(), 1u);
    EXPECT_TRUE(ReadStarts(cd.Path() / "a").empty());
    EXPECT_FALSE(fs::exists(cd.Path() / "canary"));
    EXPECT_FALSE(fs::exists(folder / "canary"));
}

INSTANTIATE_TEST_SUITE_P(Folders, ShellCharacters,
                         testing::Values(FolderCase{"Blanks", "a b c"},
                                         FolderCase{"Semicolons", "a;touch canary;b"},
                                         FolderCase{"CommandSubstitution", "a$(touch canary)"},
                                         FolderCase{"Backquotes", "a`touch canary`"},
                                         FolderCase{"Quotes", "a'b\"c"},
                                         FolderCase{"Star", "a*"},
                                         FolderCase{"PipeAndAmpersand", "a|touch canary&"},
                                         FolderCase{"Redirection", "a>canary"},
                                         FolderCase{"PolishLetters", "płyta ąę"}),
                         [](const testing::TestParamInfo<FolderCase>& info) { return info.param.name; });

TEST(ProgramStart, WhatCannotBeStartedReportsWhyAndStartsNothing)
{
    TempFolder cd;
    const fs::path folder = cd.Path();
    WriteFile(folder / "notes", "not a program\n", fs::perms::owner_all);
    WriteFile(folder / "locked", "#!/bin/sh\ntouch ran\n", fs::perms::owner_read | fs::perms::owner_write);
    InFolder in(folder);

    EXPECT_EQ(platform::StartProgram((folder / "Wynikator.exe").string()), ENOENT);
    EXPECT_EQ(platform::StartProgram((folder / "notes").string()), ENOEXEC);  // no shell steps in
    if (geteuid() != 0)
        EXPECT_EQ(platform::StartProgram((folder / "locked").string()), EACCES);
    else
        EXPECT_NE(platform::StartProgram((folder / "locked").string()), 0);  // root reads it but may not run it
    // Nothing to wait for: this proves that the locked script did not run after all.
    usleep(100 * 1000);
    EXPECT_FALSE(fs::exists(folder / "ran"));
}

TEST(ProgramStart, ProgramIsNoChildOfTheCallerAndOutlivesIt)
{
    TempFolder cd;
    const fs::path program = cd.Path() / "Trasownik";
    PlaceRecorder(program);
    setenv("START_RECORDER_LINGER_MS", "5000", 1);

    // A caller that starts the program and ends at once, like a menu being closed.
    testsupport::ChildProcess callerProcess =
        testsupport::StartChild([&] { return platform::StartProgram(program.string()) == 0 ? 0 : 1; });
    const pid_t caller = callerProcess.Pid();
    const testsupport::ChildResult ended = callerProcess.Wait();
    unsetenv("START_RECORDER_LINGER_MS");
    ASSERT_TRUE(ended.Exited(0)) << ended.Describe();

    const auto starts = WaitForStarts(program, 1);
    ASSERT_EQ(starts.size(), 1u);
    const pid_t started = starts[0].pid;
    EXPECT_EQ(kill(started, 0), 0) << "the program ended with its caller";
    EXPECT_NE(starts[0].session, getsid(0));
    EXPECT_NE(starts[0].parentPid, caller);
    kill(started, SIGTERM);

    // Started from here, it is not our child either: nothing to wait for, no zombie left.
    setenv("START_RECORDER_LINGER_MS", "300", 1);
    EXPECT_EQ(platform::StartProgram(program.string()), 0);
    unsetenv("START_RECORDER_LINGER_MS");
    const auto again = WaitForStarts(program, 2);
    ASSERT_EQ(again.size(), 2u);
    EXPECT_EQ(waitpid(again[1].pid, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

TEST(ProgramStart, CallersOpenFilesAreNotHandedOn)
{
    TempFolder cd;
    const fs::path program = cd.Path() / "Trasownik";
    PlaceRecorder(program);
    const int inherited = open((cd.Path() / "held").c_str(), O_WRONLY | O_CREAT, 0644);  // no O_CLOEXEC
    ASSERT_GE(inherited, 3);

    EXPECT_EQ(platform::StartProgram(program.string()), 0);
    const auto starts = WaitForStarts(program, 1);
    close(inherited);
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].openFiles, "");
}

}  // namespace

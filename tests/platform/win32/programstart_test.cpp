// Starting a program on Windows: by its full path, quoted, with no arguments, in the caller's
// folder, without waiting for it.

#include "files.h"
#include "startrecords.h"

#include "platform/programstart.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cerrno>
#include <cstdlib>

namespace fs = std::filesystem;
using testsupport::InFolder;
using testsupport::PlaceRecorder;
using testsupport::TempFolder;
using testsupport::WaitForStarts;

namespace {

std::string Utf8(const fs::path& path)
{
    const std::u8string text = path.u8string();
    return {text.begin(), text.end()};
}

TEST(ProgramStartOnWindows, StartsTheQuotedFullPathAloneInTheCallersFolderWithoutWaiting)
{
    TempFolder cd, caller;
    // A blank and Polish letters in the folder: neither may split the command line.
    const fs::path program = cd / fs::path(u8"Płyta CD") / "Software" / "Trasownik" / "Trasownik.exe";
    PlaceRecorder(program);
    InFolder in(caller);
    _putenv_s("START_RECORDER_LINGER_MS", "20000");

    EXPECT_EQ(platform::StartProgram(Utf8(program)), 0);
    _putenv_s("START_RECORDER_LINGER_MS", "");

    const auto starts = WaitForStarts(program, 1);
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].argv, std::vector<std::string>{"\"" + Utf8(program) + "\""});
    EXPECT_EQ(starts[0].workingFolder, Utf8(caller.Path()));
    // Still lingering: the start did not wait for the program.
    const HANDLE started = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, DWORD(starts[0].pid));
    ASSERT_NE(started, nullptr);
    EXPECT_EQ(WaitForSingleObject(started, 0), DWORD(WAIT_TIMEOUT));
    TerminateProcess(started, 0);
    CloseHandle(started);
}

TEST(ProgramStartOnWindows, ProgramThatCannotStartGivesTheReason)
{
    TempFolder cd;
    testsupport::WriteFile(cd / "Tekst.exe", "no program");
    const struct {
        fs::path program;
        int error;
    } cases[] = {
        {cd / "Brak.exe", ENOENT},
        {cd / "Brak" / "Trasownik.exe", ENOENT},
        {cd / "Tekst.exe", ENOEXEC},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::StartProgram(Utf8(c.program)), c.error) << Utf8(c.program);
}

}  // namespace

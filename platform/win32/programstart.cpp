#include "platform/programstart.h"
#include "platform/win32/widetext.h"

#include <windows.h>

#include <cerrno>

namespace platform {

namespace {

// The error number for the system's reason a program could not be started.
int ErrorNumber(DWORD error)
{
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
        return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
        return EACCES;
    case ERROR_BAD_EXE_FORMAT:
    case ERROR_BAD_FORMAT:
    case ERROR_EXE_MACHINE_TYPE_MISMATCH:
        return ENOEXEC;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
        return ENOMEM;
    }
    return EINVAL;
}

}  // namespace

std::vector<std::string> ProgramFiles(const std::string& path)
{
    return {path};
}

int StartProgram(const std::string& path)
{
    // The program's name given to the system, so that it is never looked for along the search
    // path, and its quoted path as the whole command line, so that a folder with a blank in its
    // name cannot be read as a program followed by arguments.
    const std::wstring program = win32::Wide(path);
    std::wstring commandLine = L"\"" + program + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &started))
        return ErrorNumber(GetLastError());
    // Not waited for: the program runs on its own.
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);
    return 0;
}

}  // namespace platform

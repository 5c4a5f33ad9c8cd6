// The start recorder on Windows: each start appends one line to "<own path>.starts", in UTF-8:
// tab-separated process id, 0 (no parent is recorded), 0 (no session), working folder, nothing
// (no open files are recorded), then the whole command line as the system handed it over, as one
// field. With START_RECORDER_LINGER_MS in its environment it stays that long before it ends.

#include "platform/win32/widetext.h"

#include <windows.h>

#include <cstdlib>
#include <string>

int main()
{
    using platform::win32::Utf8;
    wchar_t self[32768];
    const DWORD selfLength = GetModuleFileNameW(nullptr, self, 32768);
    wchar_t cwd[32768];
    const DWORD cwdLength = GetCurrentDirectoryW(32768, cwd);
    if (selfLength == 0 || cwdLength == 0)
        return 1;

    const std::string line = std::to_string(GetCurrentProcessId()) + "\t0\t0\t" + Utf8({cwd, cwdLength}) +
                             "\t\t" + Utf8(GetCommandLineW()) + "\n";
    const HANDLE out = CreateFileW((std::wstring(self, selfLength) + L".starts").c_str(), FILE_APPEND_DATA,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                   nullptr);
    DWORD written = 0;
    if (out == INVALID_HANDLE_VALUE || !WriteFile(out, line.data(), DWORD(line.size()), &written, nullptr))
        return 1;
    CloseHandle(out);

    if (const char* linger = std::getenv("START_RECORDER_LINGER_MS"))
        Sleep(DWORD(std::atoi(linger)));
    return 0;
}

#include "winescreen.h"

#include "files.h"
#include "wait.h"

#include "platform/win32/widetext.h"

#include <windows.h>

#include <sstream>

namespace testsupport {

std::string UnixName(const std::filesystem::path& path)
{
    // Wine's own export: the Unix file a Windows path stands for.
    using UnixNameFn = char*(CDECL*)(const wchar_t*);
    static const auto unixName = reinterpret_cast<UnixNameFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    char* const name = unixName ? unixName(path.wstring().c_str()) : nullptr;
    if (!name)
        return {};
    std::string result = name;
    HeapFree(GetProcessHeap(), 0, name);
    return result;
}

XSideResult RunOnXSide(const std::string& command, int timeoutMs)
{
    const TempFolder folder;
    const std::string place = UnixName(folder.Path());
    // Wine gives no handle to wait on for a Unix program: it says it has ended in a file, which
    // appears whole (renamed into place).
    const std::string script = "{ " + command + "; } >'" + place + "/output' 2>&1; echo $? >'" + place +
                               "/status.part'; mv '" + place + "/status.part' '" + place + "/status'";
    std::wstring line = L"/bin/sh -c \"" + platform::win32::Wide(script) + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    XSideResult result;
    if (place.empty() ||
        !CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &started))
        return result;
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);
    if (!WaitFor([&] { return std::filesystem::exists(folder / "status"); }, std::chrono::milliseconds(timeoutMs)))
        return result;
    result.status = std::stoi(ReadFile(folder / "status"));
    result.output = ReadFile(folder / "output");
    return result;
}

bool WaitForXWindow(const std::string& title, XPlace& place, int timeoutMs)
{
    const std::string seconds = std::to_string((timeoutMs + 999) / 1000);
    const XSideResult found = RunOnXSide("timeout " + seconds + " xdotool search --sync --onlyvisible --name '^" + title +
                                             "$' getwindowgeometry --shell %1",
                                         timeoutMs + 2000);
    if (found.status != 0)
        return false;
    std::istringstream lines(found.output);
    for (std::string line; std::getline(lines, line);) {
        const size_t equals = line.find('=');
        if (equals == std::string::npos)
            continue;
        const std::string name = line.substr(0, equals);
        const int value = std::atoi(line.c_str() + equals + 1);
        if (name == "X")
            place.x = value;
        else if (name == "Y")
            place.y = value;
        else if (name == "WIDTH")
            place.width = value;
        else if (name == "HEIGHT")
            place.height = value;
    }
    return place.width > 0;
}

}  // namespace testsupport

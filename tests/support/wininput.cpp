#include "wininput.h"

#include <string>

namespace testsupport {

void Xdotool(const std::string& arguments)
{
    // Wine starts a program of the host by its path; its status does not come back whole, so
    // what it did is seen in the window instead.
    std::wstring command = L"/usr/bin/xdotool " + std::wstring(arguments.begin(), arguments.end());
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return;
    // The window goes on answering its messages while xdotool waits for the X server.
    PumpUntil([&] { return WaitForSingleObject(process.hProcess, 0) == WAIT_OBJECT_0; });
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
}

void ClickAt(HWND window, int x, int y)
{
    POINT point{x, y};
    ClientToScreen(window, &point);
    Xdotool("mousemove " + std::to_string(point.x) + " " + std::to_string(point.y) + " click 1");
}

}  // namespace testsupport

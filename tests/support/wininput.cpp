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

void ResizeOnScreen(HWND window, int width, int height)
{
    wchar_t title[256];
    GetWindowTextW(window, title, 256);
    std::string name;
    for (const wchar_t* c = title; *c; ++c)
        name += char(*c < 128 ? *c : '.');
    Xdotool("search --name \"^" + name + "$\" windowsize %@ " + std::to_string(width) + " " + std::to_string(height));
}

bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout)
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        if (done())
            return true;
        if (std::chrono::steady_clock::now() >= end)
            return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

}  // namespace testsupport

#include "windows_win32.h"

#include <windows.h>

#include <chrono>

namespace testsupport {

TopWindow::TopWindow(int clientWidth, int clientHeight)
{
    static const bool registered = [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        wc.lpszClassName = L"LumidorTestWindow";
        return RegisterClassExW(&wc) != 0;
    }();
    (void)registered;
    // A pop-up, which no window manager looks after: Wine then waits for none when it goes.
    m_window = CreateWindowExW(0, L"LumidorTestWindow", L"Test", WS_POPUP | WS_CLIPCHILDREN, 40, 40, clientWidth,
                               clientHeight, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    ShowWindow(m_window, SW_SHOWNORMAL);
}

TopWindow::~TopWindow()
{
    DestroyWindow(m_window);
}

bool PumpUntil(const std::function<bool()>& condition, int ms)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        MSG message;
        while (!condition() && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        if (condition())
            return true;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        MsgWaitForMultipleObjectsEx(0, nullptr, DWORD(left.count()), QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    }
}

bool RealInput(const std::wstring& commands)
{
    // Wine starts a Unix program from its path on the drive that is the Unix root; what it
    // hands back cannot be waited for.
    const std::wstring program = L"Z:\\usr\\bin\\xdotool";
    std::wstring line = L"xdotool " + commands;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    if (!CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &started))
        return false;
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);
    return true;
}

}  // namespace testsupport

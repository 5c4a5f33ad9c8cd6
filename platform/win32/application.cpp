// The application shell on the Win32 API: the message loop, calls queued to the window's thread
// through a hidden window, and the default error display in a message box.

#include "platform/application.h"

#include "platform/errors.h"
#include "platform/messagebox.h"
#include "platform/savefile.h"
#include "platform/win32/desktop.h"
#include "platform/win32/messageloop.h"

#include <windows.h>
// The system's MessageBox is MessageBoxW here; the name is the program's own box.
#undef MessageBox

#include <float.h>

#include <algorithm>
#include <cfenv>
#include <cstdio>
#include <new>

namespace platform {

namespace {

TApplication* g_application = nullptr;

// The hidden window that queued calls wake: a top-level window that is never shown, so that it
// also hears what the system tells every program (the session ending).
HWND g_queueWindow = nullptr;
constexpr UINT WM_RUN_QUEUED = WM_APP + 1;
constexpr wchar_t QueueWindowClass[] = L"LumidorQueuedCalls";

// An error that escaped a window procedure, waiting for the loop.
std::exception_ptr g_escaped;


LRESULT CALLBACK QueueWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_RUN_QUEUED:
        win32::LoopGuarded([] {
            if (g_application)
                g_application->RunQueued();
        });
        return 0;
    case WM_ENDSESSION:
        // The session ends: a save under way loses only its temporary file, and the program
        // ends as if its window had been closed.
        if (wParam) {
            RemoveTemporaryFile();
            ExitProcess(0);
        }
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// Whether the calling thread still shows a window: the loop runs while it does.
bool ShowsAWindow()
{
    return win32::FirstShownWindow() != nullptr;
}

}  // namespace

void win32::KeepForLoop(std::exception_ptr error) noexcept
{
    if (!g_escaped)
        g_escaped = std::move(error);
}

void MaskFloatingPointExceptions()
{
    std::feclearexcept(FE_ALL_EXCEPT);
    // Traps may have been switched on by whoever started us; switch every one off again.
    _controlfp(_MCW_EM, _MCW_EM);
}



TApplication::TApplication(int argc, char** argv, bool maskFloatingPoint)
{
    if (maskFloatingPoint)
        MaskFloatingPointExceptions();
    m_title = ApplicationTitle(argc > 0 && argv[0] ? argv[0] : "");
    // Room for the error box's texts, so that reporting a lack of memory asks for little.
    m_current.reserve(4096);
    KeepBoxRoom();
    g_application = this;

    WNDCLASSEXW queueClass{};
    queueClass.cbSize = sizeof queueClass;
    queueClass.lpfnWndProc = QueueWindowProc;
    queueClass.hInstance = GetModuleHandleW(nullptr);
    queueClass.lpszClassName = QueueWindowClass;
    RegisterClassExW(&queueClass);
    g_queueWindow = CreateWindowExW(0, QueueWindowClass, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                    queueClass.hInstance, nullptr);
}

TApplication::~TApplication()
{
    if (g_queueWindow)
        DestroyWindow(g_queueWindow);
    g_queueWindow = nullptr;
    g_application = nullptr;
    GiveBoxRoom();
}

void TApplication::KeepBoxRoom() noexcept
{
    // Only the address is taken: no memory is used until it is given back and asked for again.
    if (!m_boxRoom)
        m_boxRoom = VirtualAlloc(nullptr, BoxRoom, MEM_RESERVE, PAGE_NOACCESS);
}

void TApplication::GiveBoxRoom() noexcept
{
    if (m_boxRoom)
        VirtualFree(m_boxRoom, 0, MEM_RELEASE);
    m_boxRoom = nullptr;
}

TApplication* TApplication::Instance()
{
    return g_application;
}

void TApplication::WatchDisplay()
{
    // The system tells the hidden window when the session ends; nothing more to watch.
    m_watching = true;
}

int TApplication::Run()
{
    WatchDisplay();
    MSG message;
    int status = 0;
    while (ShowsAWindow()) {
        try {
            const BOOL got = GetMessageW(&message, nullptr, 0, 0);
            if (got == 0)  // PostQuitMessage: its code is the exit status
                status = int(message.wParam);
            if (got == 0 || got == -1)
                break;
            TranslateMessage(&message);
            DispatchMessageW(&message);
            if (g_escaped)
                std::rethrow_exception(std::exchange(g_escaped, nullptr));
        } catch (const std::exception& error) {
            ++m_unguardedErrors;
            ShowException(error);
        }
    }
    return status;
}




void TApplication::WakeLoop()
{
    // A full message queue drops the wake: the next call posted asks again.
    if (!PostMessageW(g_queueWindow, WM_RUN_QUEUED, 0, 0) && g_application) {
        std::lock_guard lock(g_application->m_queueLock);
        g_application->m_awakeAsked = false;
    }
}


}  // namespace platform

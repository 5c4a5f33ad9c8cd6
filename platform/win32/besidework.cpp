// Work beside the window on Windows: the job on a thread of its own, its end posted to the
// progress box, a small window of ours made on the window's thread, so that it runs there in
// whatever message loop is running (the program's, a dialog's, a message box's); the busy cursor
// and the box after a moment.

#include "platform/besidework.h"

#include "platform/messagebox.h"
#include "platform/win32/desktop.h"
#include "platform/win32/widetext.h"
#include "platform/win32/windowhandle.h"

#include <windows.h>
#include <commctrl.h>

#include <utility>

// platform::MessageBox, not the system's macro.
#undef MessageBox

namespace platform {

namespace {

using win32::Scaled;
using win32::MessageFont;

constexpr UINT WorkEnded = WM_APP + 1;
constexpr UINT_PTR ShowTimer = 1;
constexpr UINT_PTR BusySubclass = 1;
constexpr int LabelId = 100;

// The system's cursor of that number (IDC_...).
HCURSOR SystemCursor(LPCSTR id)
{
    return LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(id));
}

// The window goes on taking input while a job runs: the cursor over it is the arrow with the
// hourglass, "working in the background", over its client area and its controls.
LRESULT CALLBACK BusyCursor(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR)
{
    if (message == WM_SETCURSOR && LOWORD(lParam) == HTCLIENT) {
        SetCursor(SystemCursor(IDC_APPSTARTING));
        return TRUE;
    }
    return DefSubclassProc(window, message, wParam, lParam);
}

// Sets the cursor at once where the pointer rests on the window, not only once it moves.
void RefreshCursor(HWND window)
{
    POINT point;
    if (!GetCursorPos(&point))
        return;
    const HWND under = WindowFromPoint(point);
    if (under != window && !IsChild(window, under))
        return;
    const LRESULT hit = SendMessageW(under, WM_NCHITTEST, 0, MAKELPARAM(point.x, point.y));
    SendMessageW(under, WM_SETCURSOR, WPARAM(under), MAKELPARAM(hit, WM_MOUSEMOVE));
}

void SetBusyCursor(HWND window, bool busy)
{
    if (busy)
        SetWindowSubclass(window, BusyCursor, BusySubclass, 0);
    else
        RemoveWindowSubclass(window, BusyCursor, BusySubclass);
    RefreshCursor(window);
}

// The progress box, hidden: its text and "Anuluj" below it, caption `title`, owned by the
// program's window so that it stays above it.
HWND MakeProgressBox(HWND owner, WNDPROC procedure, const std::string& title, void* self)
{
    static const wchar_t* const className = [procedure] {
        WNDCLASSEXW type{};
        type.cbSize = sizeof type;
        type.lpfnWndProc = procedure;
        type.hInstance = GetModuleHandleW(nullptr);
        type.hCursor = SystemCursor(IDC_ARROW);
        type.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        type.lpszClassName = L"LumidorProgressBox";
        RegisterClassExW(&type);
        return type.lpszClassName;
    }();
    const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU, extended = WS_EX_DLGMODALFRAME;
    const int gap = Scaled(10), w = Scaled(420), h = Scaled(110), buttonW = Scaled(80), buttonH = Scaled(25);
    RECT frame{0, 0, w, h};
    AdjustWindowRectEx(&frame, style, FALSE, extended);
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    const HWND box = CreateWindowExW(extended, className, win32::Wide(title).c_str(), style, 0, 0,
                                     frame.right - frame.left, frame.bottom - frame.top, owner, nullptr, instance, nullptr);
    if (!box)
        return nullptr;
    SetWindowLongPtrW(box, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    const HWND label = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX | SS_EDITCONTROL,
                                       gap, gap, w - 2 * gap, h - 3 * gap - buttonH, box,
                                       reinterpret_cast<HMENU>(INT_PTR(LabelId)), instance, nullptr);
    const HWND cancel = CreateWindowExW(0, L"BUTTON", L"Anuluj", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON,
                                        w - gap - buttonW, h - gap - buttonH, buttonW, buttonH, box,
                                        reinterpret_cast<HMENU>(INT_PTR(IDCANCEL)), instance, nullptr);
    for (const HWND control : {label, cancel})
        SendMessageW(control, WM_SETFONT, WPARAM(MessageFont()), FALSE);
    return box;
}

// Places the box in the middle of the window.
void CentreOn(HWND box, HWND window)
{
    RECT outer, inner;
    if (!window || !GetWindowRect(window, &outer) || !GetWindowRect(box, &inner))
        return;
    const int w = inner.right - inner.left, h = inner.bottom - inner.top;
    SetWindowPos(box, nullptr, (outer.left + outer.right - w) / 2, (outer.top + outer.bottom - h) / 2, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

std::string WindowText(HWND window)
{
    std::wstring text(size_t(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(size_t(GetWindowTextW(window, text.data(), int(text.size()))));
    return win32::Utf8(text);
}

std::string ApplicationsTitle()
{
    const TApplication* application = TApplication::Instance();
    return application ? application->Title() : std::string();
}

}  // namespace

struct TBesideWork::TProgressBox {
    HWND handle = nullptr;
};

TBesideWork::TBesideWork(TWindowHandle* window) : m_window(window) {}

TBesideWork::~TBesideWork()
{
    if (m_thread.joinable()) {
        m_cancel->Cancel();
        m_thread.join();
    }
    if (m_cursorShown && m_window)
        SetBusyCursor(win32::HwndOf(m_window), false);
    // Its timer and an end still posted to it go with it.
    if (m_box)
        DestroyWindow(m_box->handle);
}

bool TBesideWork::Start(TWork work, TFinish finish, std::string progress)
{
    if (Running())
        return false;
    if (!m_box) {
        // Made on the window's thread at the first job (the window itself may be made after
        // this helper): the job's end and the box's timer come to it.
        const WNDPROC procedure = [](HWND box, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
            auto* self = reinterpret_cast<TBesideWork*>(GetWindowLongPtrW(box, GWLP_USERDATA));
            if (self) {
                switch (message) {
                case WM_TIMER:
                    KillTimer(box, ShowTimer);
                    ShowLater(self);
                    return 0;
                case WorkEnded:
                    self->End();
                    return 0;
                case WM_COMMAND:
                    if (LOWORD(wParam) != IDCANCEL)
                        break;
                    [[fallthrough]];
                case WM_CLOSE:
                    // "Anuluj" and closing the box both stop the job; the box goes once it has ended.
                    self->Cancel();
                    return 0;
                }
            }
            return DefWindowProcW(box, message, wParam, lParam);
        };
        const HWND box = MakeProgressBox(win32::HwndOf(m_window), procedure, ApplicationsTitle(), this);
        if (!box)
            throw Exception("Cannot create the progress box");
        m_box = std::make_unique<TProgressBox>();
        m_box->handle = box;
    }
    m_cancel = std::make_unique<TSaveCancel>();
    m_error = nullptr;
    m_cancelAsked = false;
    m_finish = std::move(finish);
    m_progress = std::move(progress);
    m_thread = std::thread([this, work = std::move(work), cancel = m_cancel.get(), box = m_box->handle] {
        try {
            work(*cancel);
        } catch (...) {
            m_error = std::current_exception();
        }
        PostMessageW(box, WorkEnded, 0, 0);
    });
    SetTimer(m_box->handle, ShowTimer, UINT(ShowAfterSeconds * 1000), nullptr);
    return true;
}

void TBesideWork::Cancel()
{
    if (!Running())
        return;
    m_cancel->Cancel();
    m_cancelAsked = true;
    // The box stays until the job has ended: a save may take a moment to give up.
    SetDlgItemTextW(m_box->handle, LabelId, L"Anulowanie\u2026");
}

std::string TBesideWork::ProgressText() const
{
    return m_box ? WindowText(GetDlgItem(m_box->handle, LabelId)) : "";
}

TWindowHandle* TBesideWork::ProgressBox() const
{
    return m_box && IsWindowVisible(m_box->handle) ? win32::HandleOf(m_box->handle) : nullptr;
}

void TBesideWork::ShowLater(void* self)
{
    TApplication::Guarded([self] { static_cast<TBesideWork*>(self)->ShowProgress(); });
}

void TBesideWork::ShowProgress()
{
    if (!Running())
        return;
    if (m_window && !m_cursorShown) {
        SetBusyCursor(win32::HwndOf(m_window), true);
        m_cursorShown = true;
    }
    if (m_progress.empty())
        return;
    SetDlgItemTextW(m_box->handle, LabelId, win32::Wide(m_cancelAsked ? "Anulowanie…" : m_progress).c_str());
    CentreOn(m_box->handle, win32::HwndOf(m_window));
    // Beside the window, not in its way: the keyboard stays with the window.
    ShowWindow(m_box->handle, SW_SHOWNOACTIVATE);
}

void TBesideWork::End()
{
    if (!m_thread.joinable())
        return;
    m_thread.join();
    KillTimer(m_box->handle, ShowTimer);
    if (std::exchange(m_cursorShown, false) && m_window)
        SetBusyCursor(win32::HwndOf(m_window), false);
    ShowWindow(m_box->handle, SW_HIDE);
    const std::exception_ptr error = std::exchange(m_error, nullptr);
    const TFinish finish = std::exchange(m_finish, nullptr);
    m_cancel.reset();
    TApplication::Guarded([&] {
        try {
            if (finish)
                finish(error);
            else if (error)
                std::rethrow_exception(error);
        } catch (const ESaveCancelled&) {
            // A cancel was the user's own wish: nothing to report.
        }
    });
    if (Ended)
        TApplication::Guarded(Ended);
}

}  // namespace platform

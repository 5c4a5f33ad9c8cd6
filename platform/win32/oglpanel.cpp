#include "platform/win32/oglpanel.h"

#include "platform/win32/wglcontext.h"
#include "platform/win32/widetext.h"

#include <windows.h>
#include <windowsx.h>

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <utility>
#include <vector>

using namespace platform;

namespace {

constexpr UINT_PTR FrameTimer = 1;
// The context failure, said once the window has appeared: posted, so that it comes from the
// message loop rather than from inside the window's showing.
constexpr UINT WM_REPORT = WM_APP + 26;

// The panels of the thread, woken by input to any of its windows.
std::vector<TOGLPanelCycle*>& Panels()
{
    static std::vector<TOGLPanelCycle*> panels;
    return panels;
}

TShiftState ShiftState(WPARAM keys)
{
    TShiftState shift = 0;
    if (keys & MK_SHIFT) shift |= ssShift;
    if (GetKeyState(VK_MENU) < 0) shift |= ssAlt;
    if (keys & MK_CONTROL) shift |= ssCtrl;
    if (keys & MK_LBUTTON) shift |= ssLeft;
    if (keys & MK_RBUTTON) shift |= ssRight;
    if (keys & MK_MBUTTON) shift |= ssMiddle;
    return shift;
}

bool IsInput(UINT message)
{
    return (message >= WM_KEYFIRST && message <= WM_KEYLAST) || (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) ||
           (message >= WM_NCMOUSEMOVE && message <= WM_NCXBUTTONDBLCLK);
}

}  // namespace

std::function<void(const std::string& text)> TOGLPanelBase::ErrorDisplay;

// The panels' window class, registered once, and the watch on the thread's input.
struct TOGLPanelBase::TWindowClass {
    static constexpr const wchar_t* Name = L"LumidorOGLPanel";
    static inline HHOOK inputHook = nullptr;

    static void Register()
    {
        static const bool registered = [] {
            WNDCLASSEXW wc{};
            wc.cbSize = sizeof wc;
            // Each window its own device context, kept for its life: the pixel format and the
            // context are bound to it.
            wc.style = CS_OWNDC;
            wc.lpfnWndProc = Procedure;
            wc.hInstance = GetModuleHandleW(nullptr);
            wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
            wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
            wc.lpszClassName = Name;
            return RegisterClassExW(&wc) != 0;
        }();
        (void)registered;
    }

    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (message == WM_NCCREATE) {
            auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
            SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        }
        auto* panel = reinterpret_cast<TOGLPanelBase*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        LRESULT result = 0;
        if (panel && panel->Message(message, wParam, lParam, result))
            return result;
        return DefWindowProcW(window, message, wParam, lParam);
    }

    // Input to any window of the thread may change what the frames show. The hook sees every
    // message taken from the queue, so a resting program costs nothing.
    static LRESULT CALLBACK InputSeen(int code, WPARAM wParam, LPARAM lParam)
    {
        if (code == HC_ACTION && IsInput(reinterpret_cast<const MSG*>(lParam)->message)) {
            // A panel may go while another one is woken: wake a copy of the list.
            const std::vector<TOGLPanelCycle*> panels = Panels();
            for (TOGLPanelCycle* panel : panels)
                panel->PictureChanged();
        }
        return CallNextHookEx(inputHook, code, wParam, lParam);
    }

    static void Watch(TOGLPanelCycle* panel)
    {
        if (Panels().empty())
            inputHook = SetWindowsHookExW(WH_GETMESSAGE, InputSeen, nullptr, GetCurrentThreadId());
        Panels().push_back(panel);
    }

    static void Unwatch(TOGLPanelCycle* panel)
    {
        auto& panels = Panels();
        const auto found = std::find(panels.begin(), panels.end(), panel);
        if (found == panels.end())
            return;
        panels.erase(found);
        if (panels.empty() && inputHook) {
            UnhookWindowsHookEx(inputHook);
            inputHook = nullptr;
        }
    }
};

TOGLPanelBase::TOGLPanelBase(HWND owner, int X, int Y, int W, int H, bool designing, TVariant variant,
                             const PixelFormatDescriptor& format)
    : TOGLPanelCycle(variant, designing), m_paintInfo(std::make_unique<PAINTSTRUCT>()), m_size{W, H}
{
    TWindowClass::Register();
    // The owner is the panel's parent from the start, and stays it: the device context, its
    // pixel format and the rendering context belong to this window.
    m_window = CreateWindowExW(0, TWindowClass::Name, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
                               X, Y, W, H, owner, nullptr, GetModuleHandleW(nullptr), this);
    RECT client;
    if (m_window && GetClientRect(m_window, &client))
        m_size = {client.right, client.bottom};
    if (designing)
        return;
    if (!m_window) {
        ContextLost("system nie utworzył okna panelu (kod błędu " + std::to_string(GetLastError()) + ")");
        return;
    }
    // The context is made and left current at once, so the owner can build display lists and
    // fonts before the first paint.
    std::string why;
    m_context = TWGLContext::Create(m_window, format, why);
    if (!m_context) {
        // No OpenGL here: the panel stays an ordinary panel in a window that goes on working,
        // and says why once it is first shown. DC stays empty, so the owner builds nothing.
        ContextLost(why);
        return;
    }
    GLint maxViewport[2] = {0, 0};
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, maxViewport);
    ContextMade(TPanelDC{this, m_context.get()}, TPixelSize{maxViewport[0], maxViewport[1]});
    TWindowClass::Watch(this);
}

TOGLPanelBase::~TOGLPanelBase()
{
    DropFrameRequest();
    TWindowClass::Unwatch(this);
    // The objects tied to the context are given back, and the context goes, while the window
    // still exists; then the window.
    m_context.reset();
    if (m_window) {
        SetWindowLongPtrW(m_window, GWLP_USERDATA, 0);
        DestroyWindow(m_window);
    }
}

void TOGLPanelBase::SetBounds(int X, int Y, int W, int H)
{
    if (m_window)
        MoveWindow(m_window, X, Y, W, H, TRUE);
}

TPixelSize TOGLPanelBase::ClientPixels() const
{
    return m_size;
}

void TOGLPanelBase::SetCaption(const std::string& caption)
{
    m_caption = caption;
    if (m_window && LeftToOrdinaryPainting())
        InvalidateRect(m_window, nullptr, TRUE);
}

bool TOGLPanelBase::Message(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    switch (message) {
    case WM_PAINT:
        Paint();
        return true;
    case WM_ERASEBKGND:
        // The viewer's panel is filled by its frames alone: no background between them.
        if (!DoubleBuffered())
            return false;
        result = 1;
        return true;
    case WM_TIMER:
        if (wParam != FrameTimer)
            return false;
        // The frame waited for the refresh: now it is asked for as any other.
        KillTimer(m_window, FrameTimer);
        m_timerSet = false;
        m_frameRequested = true;
        InvalidateRect(m_window, nullptr, FALSE);
        return true;
    case WM_SIZE: {
        const TPixelSize size{LOWORD(lParam), HIWORD(lParam)};
        if (size == m_size)
            return false;
        m_size = size;
        if (!LeftToOrdinaryPainting())
            WindowChanged();
        else
            InvalidateRect(m_window, nullptr, TRUE);
        return false;
    }
    case WM_SHOWWINDOW:
        if (wParam)
            ReportContextFailure();
        return false;
    case WM_DISPLAYCHANGE:
        ScreenChanged();
        return false;
    case WM_REPORT:
        ShowError(std::runtime_error(std::exchange(m_report, {})));
        return true;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
    case WM_MOUSEMOVE:
    case WM_MOUSEWHEEL:
        Mouse(message, wParam, lParam);
        return true;
    case WM_NCDESTROY:
        // The owner's window went first, with the panel's: it draws no more.
        DropFrameRequest();
        m_window = nullptr;
        ContextLost("okno panelu zostało zamknięte");
        return false;
    default:
        return false;
    }
}

void TOGLPanelBase::Paint()
{
    const std::weak_ptr<void> alive = m_lifetime.Token();
    HWND window = m_window;
    // The first paint after the window was shown says a context failure.
    ReportContextFailure();
    Guarded([&] {
        if (std::exchange(m_frameRequested, false))
            FrameDue();
        else
            Exposed();
    });
    // What the cycle left of the update region (a frame that waits for the refresh, a hidden
    // window) is not asked for again: the frame asked for comes by itself.
    if (!alive.expired() && m_window && !m_frameRequested)
        ValidateRect(window, nullptr);
}

void TOGLPanelBase::Guarded(const std::function<void()>& call)
{
    try {
        call();
    } catch (const std::exception& error) {
        ShowError(error);
    }
}

void TOGLPanelBase::CallSetUpHandler()
{
    TPanelNotifyEvent setUp = UstawienieRC;
    setUp(this);
}

void TOGLPanelBase::CallDrawHandler()
{
    TPanelNotifyEvent draw = Odrysowanie;
    draw(this);
}

bool TOGLPanelBase::MakeCurrent()
{
    return m_window && m_context->MakeCurrent();
}

void TOGLPanelBase::BeginPaint()
{
    ::BeginPaint(m_window, m_paintInfo.get());
}

void TOGLPanelBase::EndPaint()
{
    if (m_window)
        ::EndPaint(m_window, m_paintInfo.get());
}

void TOGLPanelBase::SetViewport(int x, int y, int width, int height)
{
    glViewport(x, y, width, height);
}

void TOGLPanelBase::SwapBuffers()
{
    m_context->SwapBuffers();
}

void TOGLPanelBase::RequestFrame(double seconds)
{
    if (!m_window)
        return;
    if (seconds <= 0) {
        // The window system sends the paint once no other message is waiting.
        m_frameRequested = true;
        InvalidateRect(m_window, nullptr, FALSE);
        return;
    }
    m_timerSet = SetTimer(m_window, FrameTimer, std::max(1u, UINT(std::lround(seconds * 1000))), nullptr) != 0;
    if (!m_timerSet) {
        m_frameRequested = true;
        InvalidateRect(m_window, nullptr, FALSE);
    }
}

void TOGLPanelBase::CancelFrameRequest()
{
    if (m_timerSet && m_window)
        KillTimer(m_window, FrameTimer);
    m_timerSet = false;
    m_frameRequested = false;
}

void TOGLPanelBase::PaintOrdinaryLook(bool insideFrame)
{
    if (!m_window)
        return;
    // Inside a frame in progress the frame's swap covers the window: nothing is drawn.
    if (insideFrame) {
        ValidateRect(m_window, nullptr);
        return;
    }
    // The panel colour with a raised bevel, the caption in the middle; a panel that cannot draw
    // says so there instead.
    PAINTSTRUCT paint;
    HDC dc = ::BeginPaint(m_window, &paint);
    RECT area;
    GetClientRect(m_window, &area);
    FillRect(dc, &area, GetSysColorBrush(COLOR_BTNFACE));
    DrawEdge(dc, &area, BDR_RAISEDINNER, BF_RECT);
    const std::string text = ContextFailed() ? ContextFailureText() : m_caption;
    if (!text.empty()) {
        const std::wstring wide = win32::Wide(text);
        InflateRect(&area, -8, -8);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
        HGDIOBJ before = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
        // Centred as a block: measured first, then placed in the middle.
        RECT box = area;
        DrawTextW(dc, wide.c_str(), int(wide.size()), &box, DT_CENTER | DT_WORDBREAK | DT_CALCRECT);
        const int height = box.bottom - box.top;
        box.left = area.left;
        box.right = area.right;
        box.top = area.top + std::max(0L, (area.bottom - area.top - height) / 2);
        box.bottom = box.top + height;
        DrawTextW(dc, wide.c_str(), int(wide.size()), &box, DT_CENTER | DT_WORDBREAK);
        SelectObject(dc, before);
    }
    ::EndPaint(m_window, &paint);
}

void TOGLPanelBase::ShowError(const std::exception& error)
{
    if (ErrorDisplay)
        ErrorDisplay(error.what());
    else
        std::fprintf(stderr, "%s\n", error.what());
}

void TOGLPanelBase::ReportLater(const std::string& text)
{
    m_report = text;
    // No window to post to: said now.
    if (!m_window || !PostMessageW(m_window, WM_REPORT, 0, 0))
        ShowError(std::runtime_error(std::exchange(m_report, {})));
}

bool TOGLPanelBase::Showing() const
{
    return m_window && IsWindowVisible(m_window) && !IsIconic(GetAncestor(m_window, GA_ROOT));
}

TPixelSize TOGLPanelBase::ScreenPixels() const
{
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (!m_window || !GetMonitorInfoW(MonitorFromWindow(m_window, MONITOR_DEFAULTTONEAREST), &info))
        return {GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    return {info.rcMonitor.right - info.rcMonitor.left, info.rcMonitor.bottom - info.rcMonitor.top};
}

double TOGLPanelBase::RefreshRateHz() const
{
    if (!Showing())
        return 0;
    MONITORINFOEXW info{};
    info.cbSize = sizeof info;
    if (!GetMonitorInfoW(MonitorFromWindow(m_window, MONITOR_DEFAULTTONEAREST), &info))
        return 0;
    DEVMODEW mode{};
    mode.dmSize = sizeof mode;
    if (!EnumDisplaySettingsW(info.szDevice, ENUM_CURRENT_SETTINGS, &mode))
        return 0;
    // 0 and 1 stand for the hardware's default rate: not said.
    return mode.dmDisplayFrequency > 1 ? double(mode.dmDisplayFrequency) : 0.0;
}

void TOGLPanelBase::Mouse(UINT message, WPARAM wParam, LPARAM lParam)
{
    POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    // The wheel says where it is on the screen.
    if (message == WM_MOUSEWHEEL)
        ScreenToClient(m_window, &at);
    const TShiftState shift = ShiftState(GET_KEYSTATE_WPARAM(wParam));
    const auto button = [message] {
        switch (message) {
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP: return TMouseButton::mbRight;
        case WM_MBUTTONDOWN:
        case WM_MBUTTONUP: return TMouseButton::mbMiddle;
        default: return TMouseButton::mbLeft;
        }
    }();
    Guarded([&] {
        switch (message) {
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
            // A drag that leaves the panel still ends on it.
            SetCapture(m_window);
            if (OnMouseDown)
                OnMouseDown(this, button, shift, at.x, at.y);
            break;
        case WM_LBUTTONUP:
        case WM_RBUTTONUP:
        case WM_MBUTTONUP:
            if (!(wParam & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON)))
                ReleaseCapture();
            if (OnMouseUp)
                OnMouseUp(this, button, shift, at.x, at.y);
            break;
        case WM_MOUSEMOVE:
            if (OnMouseMove)
                OnMouseMove(this, shift, at.x, at.y);
            break;
        case WM_MOUSEWHEEL:
            if (OnMouseWheel)
                OnMouseWheel(this, shift, GET_WHEEL_DELTA_WPARAM(wParam), at.x, at.y);
            break;
        default:
            break;
        }
    });
}

TOGLPanel::TOGLPanel(HWND owner, int X, int Y, int W, int H, bool designing)
    : TOGLPanelBase(owner, X, Y, W, H, designing, TVariant::Viewer, PanelPixelFormat)
{
    if (!designing)
        SetDoubleBuffered(true);
}

TOGLPanel_safe::TOGLPanel_safe(HWND owner, int X, int Y, int W, int H, bool designing)
    : TOGLPanelBase(owner, X, Y, W, H, designing, TVariant::Safe, PanelPixelFormat)
{
}

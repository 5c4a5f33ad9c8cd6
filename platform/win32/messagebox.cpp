// Message boxes on the Win32 API: the system's own box where its buttons fit (a lone "OK", as
// the error display asks), else a small dialog of ours with the buttons asked for. Both answer
// the keys as a user expects: Enter and Space press the focused button, Escape and the close
// box answer the escape button, Alt with a button's "&" letter presses it.

#include "platform/messagebox.h"
#include "platform/win32/desktop.h"

#include "platform/win32/widetext.h"

#include <windows.h>
// The system's MessageBox is MessageBoxW here; the name is the program's own box.
#undef MessageBox

#include <algorithm>
#include <mutex>
#include <stdexcept>

namespace platform {

using win32::Wide;

namespace {

using win32::Scaled;
using win32::MessageFont;
using win32::FirstShownWindow;

// The boxes open now, oldest first: the box is shown from the thread that asked for it, and
// tests read them from another.
std::mutex g_openLock;
std::vector<TOpenBox> g_open;

class TOpenEntry {
public:
    explicit TOpenEntry(const TOpenBox& box) : m_serial(box.serial)
    {
        std::lock_guard lock(g_openLock);
        g_open.push_back(box);
    }
    ~TOpenEntry()
    {
        std::lock_guard lock(g_openLock);
        g_open.erase(std::find_if(g_open.begin(), g_open.end(), [&](const TOpenBox& box) {
            return box.serial == m_serial;
        }));
    }
    TOpenEntry(const TOpenEntry&) = delete;
    TOpenEntry& operator=(const TOpenEntry&) = delete;

private:
    int m_serial;
};

// A screen context writing in the message font, for measuring.
class TMeasure {
public:
    TMeasure() : m_dc(GetDC(nullptr)), m_old(SelectObject(m_dc, MessageFont())) {}
    ~TMeasure()
    {
        SelectObject(m_dc, m_old);
        ReleaseDC(nullptr, m_dc);
    }
    TMeasure(const TMeasure&) = delete;
    TMeasure& operator=(const TMeasure&) = delete;

    int Width(const std::string& text) const
    {
        const std::wstring wide = Wide(text);
        SIZE size{};
        GetTextExtentPoint32W(m_dc, wide.c_str(), int(wide.size()), &size);
        return size.cx;
    }
    // The text wrapped at `width`: its height and its widest line.
    SIZE Wrapped(const std::string& text, int width) const
    {
        std::wstring wide = Wide(text);
        RECT rect{0, 0, width, 0};
        DrawTextW(m_dc, wide.c_str(), int(wide.size()), &rect, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
        return {rect.right, rect.bottom};
    }

private:
    HDC m_dc;
    HGDIOBJ m_old;
};

// The width a box's text wraps at: a third of the screen, at least a comfortable line.
int TextWidth()
{
    return std::max(Scaled(300), GetSystemMetrics(SM_CXSCREEN) / 3);
}

// A width of text the system's own box keeps on one line: it breaks a longer word anywhere. Wine's
// box wraps somewhat short of the 176 dialog units its template gives the text, Windows' further
// out; 140 units of the message font stay on one line in both.
int SystemBoxWordWidth()
{
    const TMeasure measure;
    const int letters = measure.Width("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    const int baseUnit = (letters / 26 + 1) / 2;
    return MulDiv(140, baseUnit, 4);
}

// The window the box is modal over: the one the user is working in, else any shown window of
// this thread; none when the program shows no window yet.
HWND OwnerWindow()
{
    if (const HWND active = GetActiveWindow())
        return active;
    return FirstShownWindow();
}

const wchar_t* SystemIcon(TBoxIcon icon)
{
    switch (icon) {
    case TBoxIcon::Error:
        return MAKEINTRESOURCEW(32513);  // IDI_ERROR
    case TBoxIcon::Warning:
        return MAKEINTRESOURCEW(32515);  // IDI_WARNING
    case TBoxIcon::Information:
        return MAKEINTRESOURCEW(32516);  // IDI_INFORMATION
    case TBoxIcon::Question:
        return MAKEINTRESOURCEW(32514);  // IDI_QUESTION
    }
    return MAKEINTRESOURCEW(32513);
}

UINT SystemBoxIcon(TBoxIcon icon)
{
    switch (icon) {
    case TBoxIcon::Error:
        return MB_ICONERROR;
    case TBoxIcon::Warning:
        return MB_ICONWARNING;
    case TBoxIcon::Information:
        return MB_ICONINFORMATION;
    case TBoxIcon::Question:
        return MB_ICONQUESTION;
    }
    return MB_ICONERROR;
}

// Our own box: what it shows, and the answer once given.
struct TBoxDialog {
    const TOpenBox& box;
    int escapeButton;
};

constexpr int FirstButtonId = 100;

// Lays the box out at its first showing: icon, text, and the buttons in a row at the bottom
// right, the first one focused and default.
void LayOut(HWND dialog, const TBoxDialog& state)
{
    const TOpenBox& box = state.box;
    SetWindowTextW(dialog, Wide(box.caption).c_str());
    const HFONT font = MessageFont();
    const int gap = Scaled(12);
    const int iconSize = GetSystemMetrics(SM_CXICON);
    const int buttonW = Scaled(75);
    const int buttonH = Scaled(23);

    const TMeasure measure;
    const SIZE text = measure.Wrapped(box.shown, TextWidth());
    const int textW = std::max<int>(text.cx, Scaled(120));
    const int textH = std::max<int>(text.cy, iconSize);
    std::vector<int> widths;
    int buttonsW = 0;
    for (const std::string& caption : box.buttons) {
        widths.push_back(std::max(buttonW, measure.Width(caption) + Scaled(20)));
        buttonsW += widths.back() + gap / 2;
    }
    const int width = std::max(gap + iconSize + gap + textW + gap, buttonsW + gap * 2);
    const int height = gap + textH + gap + buttonH + gap;

    const HINSTANCE instance = GetModuleHandleW(nullptr);
    const HWND icon = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | SS_ICON, gap, gap, iconSize,
                                      iconSize, dialog, nullptr, instance, nullptr);
    SendMessageW(icon, STM_SETICON, WPARAM(LoadIconW(nullptr, SystemIcon(box.icon))), 0);
    const HWND label = CreateWindowExW(0, L"STATIC", Wide(box.shown).c_str(), WS_CHILD | WS_VISIBLE | SS_NOPREFIX,
                                       gap * 2 + iconSize, gap, textW, textH, dialog, nullptr, instance, nullptr);
    SendMessageW(label, WM_SETFONT, WPARAM(font), FALSE);
    int x = width - gap - buttonsW + gap / 2;
    for (size_t i = 0; i < box.buttons.size(); ++i) {
        const DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | (i == 0 ? WS_GROUP | BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
        const HWND button = CreateWindowExW(0, L"BUTTON", Wide(box.buttons[i]).c_str(), style, x,
                                            height - gap - buttonH, widths[i], buttonH, dialog,
                                            reinterpret_cast<HMENU>(INT_PTR(FirstButtonId + int(i))), instance, nullptr);
        SendMessageW(button, WM_SETFONT, WPARAM(font), FALSE);
        x += widths[i] + gap / 2;
    }

    // The window around that client area, centred over the window it belongs to.
    RECT frame{0, 0, width, height};
    AdjustWindowRectEx(&frame, DWORD(GetWindowLongW(dialog, GWL_STYLE)), FALSE,
                       DWORD(GetWindowLongW(dialog, GWL_EXSTYLE)));
    const int frameW = frame.right - frame.left, frameH = frame.bottom - frame.top;
    RECT over{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    if (const HWND owner = GetWindow(dialog, GW_OWNER))
        GetWindowRect(owner, &over);
    SetWindowPos(dialog, nullptr, over.left + (over.right - over.left - frameW) / 2,
                 over.top + (over.bottom - over.top - frameH) / 2, frameW, frameH, SWP_NOZORDER);
    if (!box.buttons.empty()) {
        SendMessageW(dialog, DM_SETDEFID, FirstButtonId, 0);
        SetFocus(GetDlgItem(dialog, FirstButtonId));
    }
}

INT_PTR CALLBACK BoxDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        LayOut(dialog, *reinterpret_cast<const TBoxDialog*>(lParam));
        return FALSE;  // the focus is set
    case WM_COMMAND: {
        const auto* state = reinterpret_cast<const TBoxDialog*>(GetWindowLongPtrW(dialog, DWLP_USER));
        const int id = LOWORD(wParam);
        // Escape and the close box come as "cancel".
        if (id == IDCANCEL)
            EndDialog(dialog, state->escapeButton);
        else if (id >= FirstButtonId && id < FirstButtonId + int(state->box.buttons.size()))
            EndDialog(dialog, id - FirstButtonId);
        return TRUE;
    }
    }
    return FALSE;
}

int ShowOwnBox(const TOpenBox& box, int escapeButton)
{
    // A dialog without controls of its own: LayOut makes them, measured in the message font.
    struct alignas(4) {
        DLGTEMPLATE dialog;
        WORD menu, windowClass, title;
    } dialogTemplate{};
    dialogTemplate.dialog.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFOREGROUND;
    dialogTemplate.dialog.dwExtendedStyle = WS_EX_DLGMODALFRAME;
    TBoxDialog state{box, escapeButton};
    const INT_PTR answer = DialogBoxIndirectParamW(GetModuleHandleW(nullptr), &dialogTemplate.dialog, OwnerWindow(),
                                                   BoxDialogProc, reinterpret_cast<LPARAM>(&state));
    if (answer < 0)
        throw std::runtime_error("Cannot show a message box");
    return int(answer);
}

}  // namespace

std::string FitLongWords(const std::string& text, int width)
{
    const TMeasure measure;
    return FitLongWords(text, width, [&](const std::string& piece) { return measure.Width(piece); });
}

int MessageBox(const std::string& caption, const std::string& text, TBoxIcon icon,
               const std::vector<std::string>& buttons, int escapeButton)
{
    static int serial = 0;
    // The system's box has a lone "OK" in every language; other rows are ours.
    const bool systemBox = buttons == std::vector<std::string>{"OK"};
    const int width = systemBox ? std::min(TextWidth(), SystemBoxWordWidth()) : TextWidth();
    TOpenBox box{caption, text, FitLongWords(text, width), icon, buttons, ++serial};
    const TOpenEntry open(box);
    if (systemBox) {
        const HWND owner = OwnerWindow();
        const UINT style = MB_OK | SystemBoxIcon(icon) | MB_SETFOREGROUND | (owner ? 0 : MB_TASKMODAL);
        if (MessageBoxW(owner, Wide(box.shown).c_str(), Wide(caption).c_str(), style) == 0)
            throw std::runtime_error("Cannot show a message box");
        return 0;
    }
    return ShowOwnBox(box, escapeButton);
}

std::vector<TOpenBox> OpenMessageBoxes()
{
    std::lock_guard lock(g_openLock);
    return g_open;
}

}  // namespace platform

/*
 * Asks the system for the screen's scale at each call, but keeps the message font from the first.
 */
#include "platform/win32/desktop.h"

namespace platform::win32 {

int Scaled(int pixels)
{
    const HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    // Rounds to the nearest pixel: 10 at 120 dpi is 12.5, giving 13.
    return MulDiv(pixels, dpi, 96);
}

HFONT MessageFont()
{
    // Every caller shares this one handle, so none may delete it.
    static const HFONT font = [] {
        NONCLIENTMETRICSW metrics{};
        metrics.cbSize = sizeof metrics;
        SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
        return CreateFontIndirectW(&metrics.lfMessageFont);
    }();
    return font;
}

HWND FirstShownWindow()
{
    HWND found = nullptr;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM found) -> BOOL {
            if (!IsWindowVisible(window))
                return TRUE;
            *reinterpret_cast<HWND*>(found) = window;
            // Ends the enumeration, so that no later window overwrites the one found.
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

}  // namespace platform::win32

#pragma once
// What the Windows back end's own windows (boxes, the progress box) take from the desktop: its
// scale, the font of its message boxes, and the windows the program shows.

#include <windows.h>

namespace platform::win32 {

// Pixels at the system's scale for pixels at 96 dpi (the programs are DPI-aware).
int Scaled(int pixels);

// The font the system's own message boxes write in, made once.
HFONT MessageFont();

// The first window of the calling thread that is shown; none when it shows no window.
HWND FirstShownWindow();

}  // namespace platform::win32

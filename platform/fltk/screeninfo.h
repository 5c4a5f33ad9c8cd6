#pragma once
// The X display's screen: its size and how often it refreshes.

class Fl_Window;

namespace platform {

// The refresh rate in hertz of the monitor that shows the window's middle (the first monitor
// when none does), as the display's RandR extension tells it; 0 when the display does not say
// (a virtual display reports none).
double RefreshRateHz(const Fl_Window* window);

// The whole screen (every monitor of it together) in pixels.
int ScreenWidth();
int ScreenHeight();

}  // namespace platform

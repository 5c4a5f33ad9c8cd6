#pragma once
// The tool-window look of a fixed-size window: a thin caption bar with a close box only (no
// minimise or maximise box), as the desktop's window manager is asked through the window's type
// and its decoration hints.

class Fl_Window;

namespace platform::fltk {

// Asks for the look; the window must be shown. Its size stays as it is.
void MakeToolWindow(Fl_Window* window);

}  // namespace platform::fltk

#pragma once
// What another program on the desktop does to our windows, through a connection of its own to
// the X server: the window manager's close button, say.
//
//   CloseFromOutside(form);   // as a click on the title bar's close button

class Fl_Window;

namespace testsupport {

// Asks the window to close (WM_DELETE_WINDOW), as a window manager does for its close button,
// and returns once the X server has passed the request on.
void CloseFromOutside(const Fl_Window* window);

}  // namespace testsupport

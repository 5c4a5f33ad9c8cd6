#pragma once
// The names of the program's windows as the desktop reads them. The toolkit writes a window's
// title into WM_NAME and WM_ICON_NAME as its UTF-8 bytes typed STRING, which is Latin-1 by rule,
// so a task list, a window manager that reads no _NET_WM_NAME, xprop or xdotool shows
// "Generator PrzebiegÃ³w". Each title written there is written again as Xutf8SetWMProperties
// writes it: Latin-1 where every letter has one, else compound text. And every window carries
// the program's own WM_CLASS instead of the toolkit's "FLTK", so a task bar groups the
// windows of each program under its name.

#include <string>

namespace platform {

// From now on for every window of the program: `program` is the WM_CLASS of each window made
// (the class capitalised), and the names of each shown window are kept readable.
void NameWindowsAfter(const std::string& program);

}  // namespace platform

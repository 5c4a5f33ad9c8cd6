/*
 * Sends a window a close request over a second connection to the same X server, then lets events
 * run.
 */
#include "outside.h"

#include "ui.h"
#include "xclient.h"

#include <FL/Fl_Window.H>
#include <FL/x.H>

#include <X11/Xlib.h>

namespace testsupport {

void CloseFromOutside(const Fl_Window* window)
{
    const XClient other(DisplayString(fl_display));
    if (other.Open())
        other.Close(fl_xid(window));
    RunEventsFor(30);
}

}  // namespace testsupport

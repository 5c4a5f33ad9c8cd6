#include "outside.h"

#include "ui.h"

#include <FL/Fl_Window.H>
#include <FL/x.H>

#include <X11/Xlib.h>

namespace testsupport {

void CloseFromOutside(const Fl_Window* window)
{
    Display* other = XOpenDisplay(DisplayString(fl_display));
    if (!other)
        return;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = fl_xid(window);
    event.xclient.message_type = XInternAtom(other, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(other, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(other, event.xclient.window, False, NoEventMask, &event);
    XSync(other, False);
    XCloseDisplay(other);
    RunEventsFor(30);
}

}  // namespace testsupport

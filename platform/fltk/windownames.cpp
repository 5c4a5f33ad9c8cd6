#include "platform/windownames.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <cstring>

namespace platform {

namespace {

// The text of a UTF8_STRING property of the window (the toolkit's _NET_WM_NAME and
// _NET_WM_ICON_NAME, which hold the title as it is meant).
bool Utf8Property(Window window, const char* name, std::string& text)
{
    const Atom property = XInternAtom(fl_display, name, False);
    const Atom utf8 = XInternAtom(fl_display, "UTF8_STRING", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(fl_display, window, property, 0, 65536, False, utf8, &type, &format, &count, &after,
                           &data) != Success)
        return false;
    const bool found = type == utf8 && format == 8 && data;
    if (found)
        text.assign(reinterpret_cast<const char*>(data), count);
    if (data)
        XFree(data);
    return found;
}

// Writes `text` into the window's `property` as Xutf8SetWMProperties would, unless it holds
// exactly that already (the write comes back as a change of its own).
void WriteReadable(Window window, Atom property, const std::string& text)
{
    char* list[] = {const_cast<char*>(text.c_str())};
    XTextProperty wanted{};
    if (Xutf8TextListToTextProperty(fl_display, list, 1, XStdICCTextStyle, &wanted) < Success)
        return;
    XTextProperty held{};
    const bool same = XGetTextProperty(fl_display, window, &held, property) && held.encoding == wanted.encoding &&
                      held.format == wanted.format && held.nitems == wanted.nitems &&
                      std::memcmp(held.value, wanted.value, wanted.nitems) == 0;
    if (held.value)
        XFree(held.value);
    if (!same)
        XSetTextProperty(fl_display, window, &wanted, property);
    XFree(wanted.value);
}

int KeepNamesReadable(void* event, void*)
{
    const XEvent* x = static_cast<const XEvent*>(event);
    if (x->type != PropertyNotify || x->xproperty.state != PropertyNewValue)
        return 0;
    const Atom property = x->xproperty.atom;
    if (property != XA_WM_NAME && property != XA_WM_ICON_NAME)
        return 0;
    const Fl_Window* window = fl_find(x->xproperty.window);
    if (!window || window->parent())
        return 0;
    std::string text;
    if (Utf8Property(x->xproperty.window, property == XA_WM_NAME ? "_NET_WM_NAME" : "_NET_WM_ICON_NAME", text))
        WriteReadable(x->xproperty.window, property, text);
    return 0;
}

}  // namespace

void NameWindowsAfter(const std::string& program)
{
    Fl_Window::default_xclass(program.c_str());  // kept as a copy
    static bool watching = false;
    if (!watching) {
        watching = true;
        Fl::add_system_handler(KeepNamesReadable, nullptr);
    }
}

}  // namespace platform

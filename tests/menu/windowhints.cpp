/*
 * Reads three properties of a window back from the X server and copies them into a plain struct,
 * so that a test can compare what the window manager was told. The window must have been shown
 * before, as an unshown one has no X id to ask about. A property that is not set leaves the
 * struct's defaults standing.
 */
#include "windowhints.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>

#include <X11/Xatom.h>
#include <X11/Xutil.h>

namespace testsupport {

WindowHints HintsOf(const Fl_Window* window)
{
    WindowHints hints;
    const Window xid = fl_xid(window);
    // Sends the requests the toolkit still holds in its buffer and waits until the server has
    // handled them.
    XSync(fl_display, False);
    Atom kind;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    const Atom type = XInternAtom(fl_display, "_NET_WM_WINDOW_TYPE", False);
    if (XGetWindowProperty(fl_display, xid, type, 0, 16, False, XA_ATOM, &kind, &format, &count, &after, &data) ==
            Success && data) {
        // Xlib hands 32-bit items over as an array of longs, even where a long has 64 bits, so the
        // data can be read as Atoms.
        for (unsigned long i = 0; i < count; ++i) {
            char* name = XGetAtomName(fl_display, reinterpret_cast<Atom*>(data)[i]);
            hints.types.emplace_back(name);
            XFree(name);
        }
        XFree(data);
    }
    data = nullptr;
    const Atom motif = XInternAtom(fl_display, "_MOTIF_WM_HINTS", False);
    if (XGetWindowProperty(fl_display, xid, motif, 0, 5, False, motif, &kind, &format, &count, &after, &data) ==
            Success && data) {
        // The property starts with flags, functions and decorations, so items 1 and 2 exist once
        // three have come.
        if (count >= 3) {
            hints.motifFunctions = reinterpret_cast<long*>(data)[1];
            hints.motifDecorations = reinterpret_cast<long*>(data)[2];
        }
        XFree(data);
    }
    XSizeHints size;
    long supplied = 0;
    if (XGetWMNormalHints(fl_display, xid, &size, &supplied)) {
        // A limit counts only when its flag is set; otherwise its fields hold nothing meaningful.
        if (size.flags & PMinSize) {
            hints.minWidth = size.min_width;
            hints.minHeight = size.min_height;
        }
        if (size.flags & PMaxSize) {
            hints.maxWidth = size.max_width;
            hints.maxHeight = size.max_height;
        }
    }
    return hints;
}

}  // namespace testsupport

/*
 * Pins the window's size with equal lower and upper limits, then writes two properties on its X
 * window, the utility type and the Motif hints. The limits are set on a hidden window too, but the
 * properties need an X window, which exists only while it is shown.
 */
#include "platform/fltk/toolwindow.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>

namespace platform::fltk {

void MakeToolWindow(Fl_Window* window)
{
    window->size_range(window->w(), window->h(), window->w(), window->h());
    if (!window->shown())
        return;
    const Window xid = fl_xid(window);
    const Atom type = XInternAtom(fl_display, "_NET_WM_WINDOW_TYPE", False);
    const Atom utility = XInternAtom(fl_display, "_NET_WM_WINDOW_TYPE_UTILITY", False);
    XChangeProperty(fl_display, xid, type, XA_ATOM, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(&utility), 1);
    // Motif hints: functions move and close; decorations border, title and window menu.
    constexpr long HintFunctions = 1, HintDecorations = 2;
    constexpr long FunctionMove = 4, FunctionClose = 32;
    constexpr long DecorBorder = 2, DecorTitle = 8, DecorMenu = 16;
    // Format 32 data is passed to Xlib as C longs, even where a long has 64 bits.
    const long hints[5] = {HintFunctions | HintDecorations, FunctionMove | FunctionClose,
                           DecorBorder | DecorTitle | DecorMenu, 0, 0};
    const Atom motif = XInternAtom(fl_display, "_MOTIF_WM_HINTS", False);
    XChangeProperty(fl_display, xid, motif, motif, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(hints), 5);
    XFlush(fl_display);
}

}  // namespace platform::fltk

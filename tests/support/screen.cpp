/*
 * Turns positions inside a widget into screen positions, then reads pixels or sends input there
 * through one X client shared by the callers. ScreenPosition does the conversion for both grabs
 * and pointer moves. The input functions other than SendKeyNow run Fl::check() after sending, so
 * the program gets to handle each step before the next one is sent.
 */
#include "screen.h"

#include "ui.h"

#include <FL/Fl.H>
#include <FL/Fl_Widget.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>

#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <memory>
#include <vector>

namespace testsupport {

namespace {

// The widget's top left corner on the screen.
void ScreenPosition(const Fl_Widget* widget, int& x, int& y)
{
    auto* self = const_cast<Fl_Widget*>(widget);
    const Fl_Window* window = self->as_window() ? self->as_window() : self->window();
    // A window starts from 0 because the loop below adds its own position. For a widget at (10,
    // 20) in a subwindow at (30, 40) of a top window at (100, 200) on the screen, the result is
    // (140, 260).
    x = self->as_window() ? 0 : widget->x();
    y = self->as_window() ? 0 : widget->y();
    for (const Fl_Window* w = window; w; w = w->window()) {
        if (!w->window()) {
            // The top window where the X server has it: the toolkit moves a window that would
            // stand partly off the screen into it when it is shown, and keeps its own x() and y().
            int rootX = w->x(), rootY = w->y();
            Window child;
            if (const Window xid = fl_xid(const_cast<Fl_Window*>(w)))
                XTranslateCoordinates(fl_display, xid, RootWindow(fl_display, fl_screen), 0, 0, &rootX, &rootY, &child);
            x += rootX;
            y += rootY;
            break;
        }
        // A subwindow's position is within its parent window.
        x += w->x();
        y += w->y();
    }
}

// FLTK key codes that are X keysyms already, and the few that are not.
KeySym ToKeySym(int key)
{
    switch (key) {
    case FL_Enter: return XK_Return;
    case FL_Escape: return XK_Escape;
    case FL_Tab: return XK_Tab;
    case FL_BackSpace: return XK_BackSpace;
    default: return KeySym(key);
    }
}

std::vector<unsigned long> Held(bool ctrl, bool alt)
{
    std::vector<unsigned long> held;
    if (ctrl)
        held.push_back(XK_Control_L);
    if (alt)
        held.push_back(XK_Alt_L);
    return held;
}

}  // namespace

XClient& ToolkitClient()
{
    // Made again when the toolkit has opened another connection.
    static std::unique_ptr<XClient> client;
    fl_open_display();
    // A client is bound to one connection, so a changed fl_display makes the old client useless.
    if (!client || client->Connection() != fl_display)
        client = std::make_unique<XClient>(fl_display);
    return *client;
}

ScreenImage GrabScreen(const Fl_Widget* widget, int x, int y, int w, int h)
{
    // A width of 0 or less replaces the height too, whatever was passed for it; x and y still
    // shift the area.
    if (w <= 0) {
        w = widget->w();
        h = widget->h();
    }
    int sx = 0, sy = 0;
    ScreenPosition(widget, sx, sy);
    return ToolkitClient().Grab(sx + x, sy + y, w, h);
}

void WaitDrawn(Fl_Window& window)
{
    window.wait_for_expose();
    // The order matters: the expose marks what to draw, the flush draws it, and XSync returns only
    // once the server has processed those requests.
    Fl::flush();
    XSync(fl_display, False);
}

void MoveMouseTo(const Fl_Widget* widget, int x, int y)
{
    int sx = 0, sy = 0;
    ScreenPosition(widget, sx, sy);
    ToolkitClient().MoveMouse(sx + x, sy + y);
    Fl::check();
}

void PressButton(int button)
{
    ToolkitClient().Button(button, true);
    Fl::check();
}

void ReleaseButton(int button)
{
    ToolkitClient().Button(button, false);
    Fl::check();
}

void ClickAt(const Fl_Widget* widget, int x, int y, int button)
{
    MoveMouseTo(widget, x, y);
    PressButton(button);
    ReleaseButton(button);
}

void ReleaseHeldButtons()
{
    Window root, child;
    int rootX, rootY, x, y;
    unsigned mask = 0;
    XQueryPointer(fl_display, RootWindow(fl_display, fl_screen), &root, &child, &rootX, &rootY, &x, &y, &mask);
    // The mask is read once, before any release; with buttons 1 and 3 down, exactly those two are
    // let go.
    const unsigned held[] = {Button1Mask, Button2Mask, Button3Mask};
    for (unsigned button = 1; button <= 3; ++button)
        if (mask & held[button - 1])
            ReleaseButton(int(button));
}

void TurnWheel(int notches)
{
    // X reports the wheel as buttons 4 (up) and 5 (down), one press and release per notch: -3
    // gives three pairs of button 5, and 0 sends nothing.
    const unsigned button = notches > 0 ? 4 : 5;
    for (int i = 0; i < (notches > 0 ? notches : -notches); ++i) {
        ToolkitClient().Button(int(button), true);
        ToolkitClient().Button(int(button), false);
    }
    Fl::check();
}

void PressKey(int key, bool ctrl, bool alt)
{
    ToolkitClient().Key(ToKeySym(key), Held(ctrl, alt));
    Fl::check();
}

void SendKeyNow(int key)
{
    ToolkitClient().SendKey(ToKeySym(key));
    // Pushes the buffered request out without waiting for a reply; with no Fl::check() here, the
    // key is left for the caller's event loop.
    XFlush(fl_display);
}

void TypeText(const std::string& text)
{
    ToolkitClient().Type(text);
    Fl::check();
}

bool WaitViewable(const Fl_Window* window, int timeoutMs)
{
    auto* shown = const_cast<Fl_Window*>(window);
    return WaitUntil([&] {
        // Checked first, since a window not yet shown has no X window to ask about.
        if (!shown->shown())
            return false;
        XWindowAttributes attributes;
        const Window xid = fl_xid(shown);
        // IsViewable means that the window and all its ancestors are mapped; a failed query just
        // leads to another try until the timeout.
        return XGetWindowAttributes(fl_display, xid, &attributes) && attributes.map_state == IsViewable;
    }, timeoutMs);
}

}  // namespace testsupport

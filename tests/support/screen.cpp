#include "screen.h"

#include "ui.h"

#include <FL/Fl.H>
#include <FL/Fl_Widget.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>

#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <png.h>

#include <cstdio>
#include <map>
#include <string_view>

namespace testsupport {

namespace {

// The widget's top left corner on the screen.
void ScreenPosition(const Fl_Widget* widget, int& x, int& y)
{
    auto* self = const_cast<Fl_Widget*>(widget);
    const Fl_Window* window = self->as_window() ? self->as_window() : self->window();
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

// Once the X server has the input, the events it made of it are in the program's queue: they
// are handled, and what they changed is drawn.
void Settle()
{
    XSync(fl_display, False);
    Fl::check();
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

// The key that gives `sym`: the keyboard's own, else a spare key bound to it for the rest of the
// run, as xdotool does, so that any character can be typed (a Polish letter on a US keyboard).
KeyCode CodeFor(KeySym sym)
{
    if (const KeyCode code = XKeysymToKeycode(fl_display, sym))
        return code;
    static std::map<KeySym, KeyCode> bound;
    if (const auto found = bound.find(sym); found != bound.end())
        return found->second;
    int first = 0, last = 0, perKey = 0;
    XDisplayKeycodes(fl_display, &first, &last);
    KeySym* map = XGetKeyboardMapping(fl_display, KeyCode(first), last - first + 1, &perKey);
    KeyCode spare = 0;
    for (int code = last; code >= first && !spare; --code) {
        bool empty = true;
        for (int i = 0; i < perKey; ++i)
            empty = empty && map[(code - first) * perKey + i] == NoSymbol;
        if (empty)
            spare = KeyCode(code);
    }
    XFree(map);
    if (!spare)
        return 0;
    KeySym syms[2] = {sym, sym};
    XChangeKeyboardMapping(fl_display, spare, 2, syms, 1);
    XSync(fl_display, False);
    // This connection reads the key too: it must know the new binding before the key comes.
    XMappingEvent changed{};
    changed.type = MappingNotify;
    changed.display = fl_display;
    changed.request = MappingKeyboard;
    changed.first_keycode = spare;
    changed.count = 1;
    XRefreshKeyboardMapping(&changed);
    bound[sym] = spare;
    return spare;
}

void SendKey(KeySym sym, bool ctrl, bool alt, bool shift)
{
    const KeyCode code = CodeFor(sym);
    if (!code)
        return;
    const KeyCode control = XKeysymToKeycode(fl_display, XK_Control_L);
    const KeyCode meta = XKeysymToKeycode(fl_display, XK_Alt_L);
    const KeyCode shiftKey = XKeysymToKeycode(fl_display, XK_Shift_L);
    if (ctrl) XTestFakeKeyEvent(fl_display, control, True, 0);
    if (alt) XTestFakeKeyEvent(fl_display, meta, True, 0);
    if (shift) XTestFakeKeyEvent(fl_display, shiftKey, True, 0);
    XTestFakeKeyEvent(fl_display, code, True, 0);
    XTestFakeKeyEvent(fl_display, code, False, 0);
    if (shift) XTestFakeKeyEvent(fl_display, shiftKey, False, 0);
    if (alt) XTestFakeKeyEvent(fl_display, meta, False, 0);
    if (ctrl) XTestFakeKeyEvent(fl_display, control, False, 0);
}

}  // namespace

ScreenImage GrabScreen(const Fl_Widget* widget, int x, int y, int w, int h)
{
    ScreenImage image;
    if (w <= 0) {
        w = widget->w();
        h = widget->h();
    }
    int sx = 0, sy = 0;
    ScreenPosition(widget, sx, sy);
    XSync(fl_display, False);
    XImage* grabbed = XGetImage(fl_display, RootWindow(fl_display, fl_screen), sx + x, sy + y,
                                unsigned(w), unsigned(h), AllPlanes, ZPixmap);
    if (!grabbed)
        return image;
    image.width = w;
    image.height = h;
    image.pixels.resize(size_t(w) * h);
    for (int row = 0; row < h; ++row)
        for (int col = 0; col < w; ++col)
            image.pixels[size_t(row) * w + col] = std::uint32_t(XGetPixel(grabbed, col, row)) & 0xFFFFFF;
    XDestroyImage(grabbed);
    return image;
}

bool ScreenImage::SavePng(const std::string& path) const
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_byte> row(size_t(width) * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::uint32_t p = Pixel(x, y);
            row[size_t(x) * 3] = png_byte(p >> 16);
            row[size_t(x) * 3 + 1] = png_byte(p >> 8);
            row[size_t(x) * 3 + 2] = png_byte(p);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0;
}

void WaitDrawn(Fl_Window& window)
{
    window.wait_for_expose();
    Fl::flush();
    XSync(fl_display, False);
}

void MoveMouseTo(const Fl_Widget* widget, int x, int y)
{
    int sx = 0, sy = 0;
    ScreenPosition(widget, sx, sy);
    XTestFakeMotionEvent(fl_display, fl_screen, sx + x, sy + y, 0);
    Settle();
}

void PressButton(int button)
{
    XTestFakeButtonEvent(fl_display, unsigned(button), True, 0);
    Settle();
}

void ReleaseButton(int button)
{
    XTestFakeButtonEvent(fl_display, unsigned(button), False, 0);
    Settle();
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
    const unsigned held[] = {Button1Mask, Button2Mask, Button3Mask};
    for (unsigned button = 1; button <= 3; ++button)
        if (mask & held[button - 1])
            ReleaseButton(int(button));
}

void TurnWheel(int notches)
{
    const unsigned button = notches > 0 ? 4 : 5;
    for (int i = 0; i < (notches > 0 ? notches : -notches); ++i) {
        XTestFakeButtonEvent(fl_display, button, True, 0);
        XTestFakeButtonEvent(fl_display, button, False, 0);
    }
    Settle();
}

void PressKey(int key, bool ctrl, bool alt)
{
    SendKey(ToKeySym(key), ctrl, alt, false);
    Settle();
}

void SendKeyNow(int key)
{
    SendKey(ToKeySym(key), false, false, false);
    XFlush(fl_display);
}

void TypeText(const std::string& text)
{
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            const bool shift = (c >= 'A' && c <= 'Z') || std::string_view("!\"#$%&()*+:<>?@^_{|}~").find(char(c)) != std::string_view::npos;
            SendKey(KeySym(c), false, false, shift);
            ++i;
            continue;
        }
        // A character beyond ASCII: its Unicode keysym.
        const int length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
        unsigned long point = c & (0x7F >> length);
        for (int k = 1; k < length && i + k < text.size(); ++k)
            point = (point << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        SendKey(KeySym(0x01000000 | point), false, false, false);
        i += size_t(length);
    }
    Settle();
}

bool WaitViewable(const Fl_Window* window, int timeoutMs)
{
    auto* shown = const_cast<Fl_Window*>(window);
    return WaitUntil([&] {
        if (!shown->shown())
            return false;
        XWindowAttributes attributes;
        const Window xid = fl_xid(shown);
        return XGetWindowAttributes(fl_display, xid, &attributes) && attributes.map_state == IsViewable;
    }, timeoutMs);
}

}  // namespace testsupport

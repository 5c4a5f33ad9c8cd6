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
        x += w->x();
        y += w->y();
        if (!w->window())
            break;
        // A subwindow's position is within its parent window.
    }
}

void Settle()
{
    XSync(fl_display, False);
    RunEventsFor(30);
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

void SendKey(KeySym sym, bool ctrl, bool alt, bool shift)
{
    const KeyCode code = XKeysymToKeycode(fl_display, sym);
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
    for (const char c : text) {
        const bool shift = (c >= 'A' && c <= 'Z') || std::string_view("!\"#$%&()*+:<>?@^_{|}~").find(c) != std::string_view::npos;
        SendKey(KeySym(static_cast<unsigned char>(c)), false, false, shift);
    }
    Settle();
}

}  // namespace testsupport

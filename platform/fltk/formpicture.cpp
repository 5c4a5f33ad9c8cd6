/*
 * Drives a form from code and copies its window from the X server into a PNG file. Both functions
 * go through the peers, so the form's widgets must exist first; the picture also needs the window
 * to be shown, since it reads the pixels of the X window.
 */
#include "platform/fltk/formpicture.h"

#include "platform/fltk/forms.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>

#include <X11/Xutil.h>
#include <png.h>

#include <cstdio>
#include <vector>

namespace platform::fltk {

void PressButton(const TButton& button)
{
    Fl_Widget* widget = WidgetOf(button);
    widget->take_focus();
    widget->do_callback();
}

bool SaveFormPng(const TForm& form, const char* path)
{
    const Fl_Window& window = *WindowOf(form);
    // Sends the drawing requests still buffered and waits for the server, so the image holds them.
    XSync(fl_display, False);
    XImage* image = XGetImage(fl_display, fl_xid(&window), 0, 0, unsigned(window.w()), unsigned(window.h()),
                              AllPlanes, ZPixmap);
    if (!image)
        return false;
    FILE* file = std::fopen(path, "wb");
    png_structp png = file ? png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr) : nullptr;
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool written = false;
    // A libpng error jumps back here with a nonzero value, which skips the writing and leaves
    // `written` false for the cleanup below.
    if (info && !setjmp(png_jmpbuf(png))) {
        png_init_io(png, file);
        png_set_IHDR(png, info, png_uint_32(window.w()), png_uint_32(window.h()), 8, PNG_COLOR_TYPE_RGB,
                     PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        std::vector<png_byte> row(size_t(window.w()) * 3);
        for (int y = 0; y < window.h(); ++y) {
            for (int x = 0; x < window.w(); ++x) {
                const unsigned long pixel = XGetPixel(image, x, y);
                // A pixel of 0x336699 becomes the bytes 33, 66, 99 in hexadecimal.
                row[size_t(x) * 3] = png_byte(pixel >> 16);
                row[size_t(x) * 3 + 1] = png_byte(pixel >> 8);
                row[size_t(x) * 3 + 2] = png_byte(pixel);
            }
            png_write_row(png, row.data());
        }
        png_write_end(png, nullptr);
        written = true;
    }
    if (png)
        png_destroy_write_struct(&png, info ? &info : nullptr);
    // fclose comes first in the condition so that the file is closed even after a failure; an
    // error in its last flush also makes the result false.
    if (file)
        written = std::fclose(file) == 0 && written;
    XDestroyImage(image);
    return written;
}

}  // namespace platform::fltk

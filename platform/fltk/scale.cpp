/*
 * Keeps one process-wide enlargement factor in g_scale and turns lengths into pixels with it.
 * DesktopScale fills it on first use from the environment or the X resources; FitDesktopScale then
 * lowers it until a window of the given size fits the work area and renews the toolkit's text
 * size. Lengths taken from Scaled before that call keep the earlier factor.
 */
#include "platform/scale.h"

#include <X11/Xlib.h>

#include <FL/Fl.H>
#include <FL/x.H>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

double g_scale = 0;  // 0: not read yet

double Number(const char* text)
{
    if (!text)
        return 0;
    while (*text == ' ')
        ++text;
    double value = 0;
    const char* end = text + std::strlen(text);
    const auto [ptr, ec] = std::from_chars(text, end, value);
    // Text after the number is ignored, so "2x" reads as 2.
    if (ec != std::errc() || !std::isfinite(value))
        return 0;
    return value;
}

// Xft.dpi as the X server's resource database holds it (the desktop sets it there).
const char* XftDpi()
{
    fl_open_display();
    if (!fl_display)
        return nullptr;
    if (const char* dpi = XGetDefault(fl_display, "Xft", "dpi"))
        return dpi;
    return nullptr;
}

}  // namespace

double ScaleFrom(const char* gdkScale, const char* xftDpi)
{
    const double whole = Number(gdkScale);
    // A fraction, 0 or a number above 8 falls through to the dpi.
    if (whole >= 1 && whole <= 8 && whole == std::floor(whole))
        return whole;
    const double dpi = Number(xftDpi);
    if (dpi > 0) {
        // Rounds to the nearest quarter: 120 dpi gives 1.25, 100 dpi gives 1.
        const double scale = std::round(dpi / 96 * 4) / 4;
        if (scale >= 1)
            return std::fmin(scale, 8);
    }
    return 1;
}

double DesktopScale()
{
    if (g_scale == 0)
        g_scale = ScaleFrom(std::getenv("GDK_SCALE"), XftDpi());
    return g_scale;
}

void SetDesktopScale(double scale)
{
    g_scale = scale;
}

double FittingScale(double scale, int width, int height, int areaWidth, int areaHeight)
{
    const auto fits = [&](double s) {
        return std::lround(width * s) <= areaWidth && std::lround(height * s) <= areaHeight;
    };
    if (fits(scale))
        return scale;
    // Scale 2 with a 1000 by 700 window in 1920 by 1080: 1.75 is too tall (1225), 1.5 fits (1050).
    // The result stops at 1 even if that does not fit.
    double step = std::floor(scale * 4) / 4;
    while (step > 1 && !fits(step))
        step -= 0.25;
    return std::fmax(step, 1);
}

void FitDesktopScale(int width, int height)
{
    fl_open_display();
    int x = 0, y = 0, w = 0, h = 0;
    Fl::screen_work_area(x, y, w, h);
    SetDesktopScale(FittingScale(DesktopScale(), width, height, w, h));
    ScaleToolkitTexts();
}

void ScaleToolkitTexts()
{
    FL_NORMAL_SIZE = Scaled(12);
}

int Scaled(int length)
{
    return int(std::lround(length * DesktopScale()));
}

}  // namespace platform

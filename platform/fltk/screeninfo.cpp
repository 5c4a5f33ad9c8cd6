/*
 * Reads the screen's figures over FLTK's X connection, which each function opens first, so no
 * window need have been shown. RefreshRateHz finds the point at the window's middle, looks for the
 * active CRTC that covers it and works the rate out from that CRTC's mode timings.
 */
#include "platform/fltk/screeninfo.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>

#include <X11/extensions/Xrandr.h>

namespace platform {

double RefreshRateHz(const Fl_Window* window)
{
    fl_open_display();
    int eventBase = 0, errorBase = 0;
    if (!XRRQueryExtension(fl_display, &eventBase, &errorBase))
        return 0;
    // The window's middle on the screen.
    int x = 0, y = 0;
    if (window) {
        x = window->w() / 2;
        y = window->h() / 2;
        // A subwindow's position is relative to its parent window, so the offsets are summed up to
        // the top-level one. Without a window the point stays at 0, 0.
        for (const Fl_Window* w = window; w; w = w->window()) {
            x += w->x();
            y += w->y();
        }
    }
    // The Current variant returns what the server already knows, without probing the monitors
    // again.
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(fl_display, RootWindow(fl_display, fl_screen));
    if (!resources)
        return 0;
    double rate = 0, first = 0;
    for (int c = 0; c < resources->ncrtc; ++c) {
        XRRCrtcInfo* crtc = XRRGetCrtcInfo(fl_display, resources, resources->crtcs[c]);
        if (!crtc)
            continue;
        if (crtc->mode != None) {
            for (int m = 0; m < resources->nmode; ++m) {
                const XRRModeInfo& mode = resources->modes[m];
                if (mode.id != crtc->mode || mode.hTotal == 0 || mode.vTotal == 0)
                    continue;
                // Pixels per second over pixels per frame, blanking included: 148500000 / (2200 *
                // 1125) = 60.
                double hz = double(mode.dotClock) / (double(mode.hTotal) * double(mode.vTotal));
                if (mode.modeFlags & RR_DoubleScan)
                    hz /= 2;
                if (mode.modeFlags & RR_Interlace)
                    hz *= 2;
                if (first == 0)
                    first = hz;
                // Right and bottom edges are excluded, so of two monitors side by side only one
                // claims a point on their border.
                if (x >= crtc->x && y >= crtc->y && x < crtc->x + int(crtc->width) && y < crtc->y + int(crtc->height))
                    rate = hz;
            }
        }
        XRRFreeCrtcInfo(crtc);
        if (rate > 0)
            break;
    }
    XRRFreeScreenResources(resources);
    return rate > 0 ? rate : first;
}

int ScreenWidth()
{
    fl_open_display();
    return DisplayWidth(fl_display, fl_screen);
}

int ScreenHeight()
{
    fl_open_display();
    return DisplayHeight(fl_display, fl_screen);
}

}  // namespace platform

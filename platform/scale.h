#pragma once
// The desktop's scale: forms are laid out in pixels at 96 dots per inch and grow with the scale
// the desktop asks for (GDK_SCALE, or the X resource Xft.dpi), as the desktop's own programs do.

namespace platform {

// The scale read from the desktop once: GDK_SCALE when set to a whole number from 1 to 8, else
// Xft.dpi / 96 in quarter steps (1 to 8), else 1.
double DesktopScale();

// Sets the scale (tests, and a later read of the display's resources).
void SetDesktopScale(double scale);

// The scale for a window of a fixed size (`width` x `height` at 96 dots per inch) on a screen area
// of `areaWidth` x `areaHeight`: `scale` where the window fits there at it, else the largest
// quarter step below it that fits, 1 at least.
double FittingScale(double scale, int width, int height, int areaWidth, int areaHeight);

// Lowers the desktop's scale, for a program whose one window has a fixed size, to one at which
// that window fits the screen's work area.
void FitDesktopScale(int width, int height);

// The toolkit's own texts (boxes, dialogs, menus) at the desktop's scale.
void ScaleToolkitTexts();

// A length of the form, in the desktop's pixels.
int Scaled(int length);

// The scale for a GDK_SCALE text and an Xft.dpi text (either may be null): what DesktopScale reads.
double ScaleFrom(const char* gdkScale, const char* xftDpi);

}  // namespace platform

#pragma once
// The neutral window handle and FLTK's window, one for the other.

#include "platform/windowhandle.h"

class Fl_Window;

namespace platform::fltk {

inline Fl_Window* WindowOf(TWindowHandle* window)
{
    return reinterpret_cast<Fl_Window*>(window);
}

inline TWindowHandle* HandleOf(Fl_Window* window)
{
    return reinterpret_cast<TWindowHandle*>(window);
}

}  // namespace platform::fltk

#pragma once
// The widgets behind a form's controls, for window tests that look at the window the user sees
// and click its controls.

#include "platform/fltk/forms.h"

#include <FL/Fl_Window.H>

namespace testsupport {

inline Fl_Widget* Widget(const platform::TControl* control)
{
    return platform::fltk::WidgetOf(*control);
}

inline Fl_Window* Window(const platform::TForm& form)
{
    return platform::fltk::WindowOf(form);
}

}  // namespace testsupport

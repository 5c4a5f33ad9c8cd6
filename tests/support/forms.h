#pragma once
// The widgets behind a form's controls, for window tests that look at the window the user sees
// and click its controls.

#include "platform/fltk/forms.h"

#include <FL/Fl_Menu_Item.H>
#include <FL/Fl_Widget.H>
#include <FL/Fl_Window.H>

namespace testsupport {

// The control's widget, as the toolkit's class T of it.
template <class T = Fl_Widget>
T* Widget(const platform::TControl* control)
{
    return dynamic_cast<T*>(platform::fltk::WidgetOf(*control));
}

inline Fl_Menu_Item* MenuItem(const platform::TMenuItem* item)
{
    return platform::fltk::MenuItemOf(*item);
}

inline Fl_Window* FormWindow(const platform::TForm& form)
{
    return platform::fltk::WindowOf(form);
}

}  // namespace testsupport

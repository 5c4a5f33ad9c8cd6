/*
 * Lets a plain Enter, main or keypad, press the focused button and hands every other event to
 * Fl_Button.
 */
#include "platform/button.h"

#include <FL/Fl.H>

namespace platform {

TButton::TButton(int x, int y, int w, int h, const char* label) : Fl_Button(x, y, w, h, label) {}

int TButton::handle(int event)
{
    if (event == FL_KEYBOARD && Fl::focus() == this && (Fl::event_key() == FL_Enter || Fl::event_key() == FL_KP_Enter) &&
        !(Fl::event_state() & (FL_SHIFT | FL_CTRL | FL_ALT | FL_META))) {
        // An inactive button still consumes the key, without running its callback.
        if (active_r())
            do_callback();
        return 1;
    }
    return Fl_Button::handle(event);
}

}  // namespace platform

/*
 * Draws and handles input for a few widgets whose behaviour differs from FLTK's own, and sets a
 * window's close callback. Each override takes over one event or drawing step and leaves the rest
 * to the toolkit: other events go to Fl_Button, and a group's children draw themselves.
 */
#include "platform/fltk/formcontrols.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>


namespace platform::fltk {

TButtonWidget::TButtonWidget(int x, int y, int w, int h, const char* caption) : Fl_Button(x, y, w, h, caption) {}

int TButtonWidget::handle(int event)
{
    if (event == FL_KEYBOARD && Fl::focus() == this &&
        (Fl::event_key() == FL_Enter || Fl::event_key() == FL_KP_Enter) &&
        !Fl::event_state(FL_SHIFT | FL_CTRL | FL_ALT | FL_META)) {
        // An inactive button still consumes Enter, so the key goes no further, but its callback
        // does not run.
        if (active_r()) {
            simulate_key_action();
            do_callback();
        }
        return 1;
    }
    return Fl_Button::handle(event);
}

TLabelWidget::TLabelWidget(int x, int y, int w, int h, const char* caption) : Fl_Widget(x, y, w, h, caption)
{
    box(FL_NO_BOX);
}

void TLabelWidget::draw()
{
    if (!label() || !*label())
        return;
    fl_font(labelfont(), labelsize());
    fl_color(active_r() ? labelcolor() : fl_inactive(labelcolor()));
    fl_draw(label(), x(), y() + fl_height() - fl_descent());
}

TGroupBoxWidget::TGroupBoxWidget(int x, int y, int w, int h, const char* caption) : Fl_Group(x, y, w, h, caption)
{
    box(FL_NO_BOX);
    align(FL_ALIGN_TOP_LEFT | FL_ALIGN_INSIDE);
}

void TGroupBoxWidget::draw()
{
    // The font is set before fl_height() is read, because that measures the current font.
    fl_font(labelfont(), labelsize());
    const int lineY = y() + fl_height() / 2;
    const int gap = labelsize() * 3 / 4;
    if (damage() & ~FL_DAMAGE_CHILD) {
        // The background first: the group has no box of its own.
        fl_color(color());
        fl_rectf(x(), y(), w(), h());
        fl_draw_box(FL_ENGRAVED_FRAME, x(), lineY, w(), h() - (lineY - y()), FL_BLACK);
        if (label() && *label()) {
            const int textW = int(fl_width(label()));
            fl_color(color());
            // Clears the frame line behind the caption: at label size 14 the gap is 10, so the
            // patch starts 8 pixels in.
            fl_rectf(x() + gap - 2, y(), textW + 4, fl_height());
            fl_color(active_r() ? labelcolor() : fl_inactive(labelcolor()));
            fl_draw(label(), x() + gap, y() + fl_height() - fl_descent());
        }
    }
    draw_children();
}

void KeepOpenOnEscape(Fl_Window* window)
{
    window->callback([](Fl_Widget* window, void*) {
        // Only the Escape shortcut is ignored; other close requests reach hide(), which is
        // virtual.
        if (Fl::event() == FL_SHORTCUT && Fl::event_key() == FL_Escape)
            return;
        window->hide();
    });
}

}  // namespace platform::fltk

#pragma once
// Controls of the forms that the toolkit has in another shape: a button that Enter presses as
// well as Space, a label drawn from its corner, a group box whose caption sits on its frame line,
// and a main window that Escape does not close. (The forms' fonts come from fontfaces.h.)

#include <FL/Enumerations.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Window.H>

namespace platform::fltk {

// A push button: Space and Enter press it while it has the focus (the toolkit's own buttons take
// Space only); a Tag tells buttons that share one handler apart.
class TButtonWidget : public Fl_Button {
public:
    TButtonWidget(int x, int y, int w, int h, const char* caption = nullptr);
    int handle(int event) override;

    // A number of the form's choosing.
    int Tag = 0;
};

// A label: its caption drawn from its top left corner, as wide as the text needs (the caption is
// not cut at the label's edge).
class TLabelWidget : public Fl_Widget {
public:
    TLabelWidget(int x, int y, int w, int h, const char* caption = nullptr);

protected:
    void draw() override;
};

// A group box: a frame whose caption interrupts its top line near the left, the frame line at
// half the caption's height below the group's top.
class TGroupBoxWidget : public Fl_Group {
public:
    TGroupBoxWidget(int x, int y, int w, int h, const char* caption = nullptr);

protected:
    void draw() override;
};

// A program's main window closes as windows do, from its title bar or the desktop: Escape,
// which the toolkit takes for a close, leaves it open. (Dialogs still close on Escape.)
void KeepOpenOnEscape(Fl_Window* window);

}  // namespace platform::fltk

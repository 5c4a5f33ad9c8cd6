#pragma once
// Controls of the forms that the toolkit has in another shape: a button that Enter presses as
// well as Space, a label drawn from its corner, a group box whose caption sits on its frame line,
// and the form's font.

#include <FL/Enumerations.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Group.H>

namespace platform {

// A push button: Space and Enter press it while it has the focus.
class TButton : public Fl_Button {
public:
    TButton(int x, int y, int w, int h, const char* caption = nullptr);
    int handle(int event) override;
};

// A label: its caption drawn from its top left corner, as wide as the text needs (the caption is
// not cut at the label's edge).
class TLabel : public Fl_Widget {
public:
    TLabel(int x, int y, int w, int h, const char* caption = nullptr);

protected:
    void draw() override;
};

// A group box: a frame whose caption interrupts its top line near the left, the frame line at
// half the caption's height below the group's top.
class TGroupBox : public Fl_Group {
public:
    TGroupBox(int x, int y, int w, int h, const char* caption = nullptr);

protected:
    void draw() override;
};

// The toolkit's font of a family ("Courier New"), registered once; the desktop's font system
// picks the face that stands in for it where the family is missing.
Fl_Font FormFont(const char* family);

}  // namespace platform

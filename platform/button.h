#pragma once
// A push button as the forms have them: a click, Space or Enter on the focused button presses it
// (the toolkit's own buttons take Space only); a Tag tells buttons that share one handler apart.

#include <FL/Fl_Button.H>

namespace platform {

class TButton : public Fl_Button {
public:
    TButton(int x, int y, int w, int h, const char* label = nullptr);

    // A number of the form's choosing.
    int Tag = 0;

    int handle(int event) override;
};

}  // namespace platform

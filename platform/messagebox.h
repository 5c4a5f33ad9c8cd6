#pragma once
// Message boxes: a caption, an icon, a text and a row of buttons, modal over the program's
// windows. The error display and the programs' own questions use them.

#include <string>
#include <vector>

namespace platform {

enum class TBoxIcon { Error, Warning, Information, Question };

// Shows the box and waits for an answer: the index of the button pressed. Enter and Space press
// the focused button (the first at the start); Escape and closing the box answer `escapeButton`.
int MessageBox(const std::string& caption, const std::string& text, TBoxIcon icon = TBoxIcon::Error,
               const std::vector<std::string>& buttons = {"OK"}, int escapeButton = 0);

// A box on the screen, as tests see it.
struct TOpenBox {
    std::string caption;
    std::string text;
    TBoxIcon icon;
    std::vector<std::string> buttons;
};

// The boxes open right now, oldest first.
std::vector<TOpenBox> OpenMessageBoxes();
// Answers the newest open box as if its button `index` were pressed. False when none is open.
bool PressMessageBoxButton(int index);

}  // namespace platform

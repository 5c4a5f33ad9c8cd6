#pragma once
// Message boxes: a caption, an icon, a text and a row of buttons, modal over the program's
// windows. The error display and the programs' own questions use them.

#include "platform/windowhandle.h"

#include <functional>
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
    std::string text;   // as asked for
    std::string shown;  // as it stands in the box: words too wide for it shortened in the middle
    TBoxIcon icon;
    std::vector<std::string> buttons;
    int serial = 0;  // tells boxes apart: each box shown gets the next number
    TWindowHandle* window = nullptr;  // the box itself, while it is open: where its buttons are
};

// The text with every word wider than `width` pixels (in the current drawing font) shortened in
// its middle to fit, with "…" where the middle was: a long file name keeps its start and its end,
// and the words after it stay in sight.
std::string FitLongWords(const std::string& text, int width);
// The same with the width of a text as `measure` gives it (each back end measures in its font).
using TTextWidth = std::function<int(const std::string& text)>;
std::string FitLongWords(const std::string& text, int width, const TTextWidth& measure);

// The boxes open right now, oldest first.
std::vector<TOpenBox> OpenMessageBoxes();

}  // namespace platform

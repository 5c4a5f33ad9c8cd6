#pragma once
// A form's window as the display shows it, for the disc's pictures of the programs: taken by a
// small program that drives the form as its user does.

#include "platform/controls.h"

namespace platform::fltk {

// The button takes the focus and runs its handler, as a click on it does.
void PressButton(const TButton& button);

// Writes the form's window, exactly the window and nothing around it, as an RGB PNG file.
bool SaveFormPng(const TForm& form, const char* path);

}  // namespace platform::fltk

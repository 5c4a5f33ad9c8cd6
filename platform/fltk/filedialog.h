#pragma once
// The file dialogs' FLTK chooser, where tests reach it.

#include <functional>

class Fl_File_Chooser;

namespace platform::fltk {

// Tests answer the file dialogs through this: it is called with the chooser once it is shown,
// and sets the name and hides it (or hides it to cancel) as a user would.
extern std::function<void(Fl_File_Chooser&)> AnswerFileDialogForTests;

}  // namespace platform::fltk

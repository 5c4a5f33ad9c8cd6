#pragma once
// A dialog's own event loop: the program's windows go on drawing and answering while it waits.

#include <FL/Fl.H>

namespace platform::fltk {

// Runs the event loop until the dialog (a window, or the toolkit's file chooser) is closed. A
// timed wait: a dialog closed from inside a nested loop (a timer's handler) is seen at once.
template <class TDialog>
void RunModal(TDialog& dialog)
{
    while (dialog.shown())
        Fl::wait(0.25);
}

}  // namespace platform::fltk

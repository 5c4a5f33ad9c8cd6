#pragma once
// Real input for Windows programs under Wine: Wine shows their windows on the X display the
// tests run on, so a box is found there by its title and answered through the X server's test
// extension (xdotool, run on the X side), as a user's mouse and keys would.
//
//   std::thread user([&] { seen = AnswerNextBox(ClickOn("OK")); });
//   ... the program shows an error box and runs its loop ...
//   user.join();  EXPECT_EQ(seen.onScreen, "Cannot create file a.dyr.");

#include "platform/messagebox.h"

#include <functional>
#include <string>

namespace testsupport {

// Runs a command line on the X side (a Unix shell's, e.g. xdotool's) and waits until it has
// ended: its standard output and error. The command must hold no double quote or backslash.
struct XSideResult {
    int status = -1;  // -1: it did not end within the time
    std::string output;
};
XSideResult RunOnXSide(const std::string& command, int timeoutMs = 10000);

// A window's client area on the X display.
struct XPlace {
    int x = 0, y = 0, width = 0, height = 0;
};
// Waits until a window of that title is viewable on the X display, where input can reach it.
bool WaitForXWindow(const std::string& title, XPlace& place, int timeoutMs = 10000);

// One way a user answers a box: given the box's place on the X display and its window.
using BoxAnswer = std::function<void(const XPlace& place, void* window)>;
// A click with the mouse on the box's button captioned `label` ("OK" is the system's own).
BoxAnswer ClickOn(const std::string& label);
// A key (xdotool's name: "Return", "space", "Escape", "alt+n") with the pointer resting on the box.
BoxAnswer Key(const std::string& keys);

// A box as the user saw it, and whether the answer closed it.
struct SeenBox {
    platform::TOpenBox box;
    std::string onScreen;  // the text standing in the box's window
    int textWidth = 0;     // the width of the text's control: where its lines wrap
    int widestWord = 0;    // the width of its widest word, in the control's font
    bool answered = false;
};
// Waits for the next box after `afterSerial` to be on the screen (Wine may take some 10 s to start
// its desktop for the first window on a display), answers it and waits until it
// is gone (call it from a thread of its own: the box's loop holds the window thread).
SeenBox AnswerNextBox(const BoxAnswer& answer, int afterSerial = 0, int timeoutMs = 30000);

}  // namespace testsupport

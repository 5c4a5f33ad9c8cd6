#pragma once
// What is on the screen and real input to it: pixels of a window (an OpenGL window too) read
// back from the display as the user sees them, and mouse and keys sent through the X server's
// test extension (XTEST), so that they arrive as a user's would.
//
//   const ScreenImage image = GrabScreen(form);           // the whole window
//   const uint32_t c = image.Pixel(6, 6);                  // 0xRRGGBB
//   ClickAt(form, 40, 20);  PressKey(FL_Enter);  TypeText("12,5");

#include "xclient.h"

class Fl_Widget;
class Fl_Window;

namespace testsupport {

// The test's own X client on the toolkit's connection.
XClient& ToolkitClient();

// The widget's area (x, y, w, h in the widget's own coordinates; w 0: all of it) as it is on the
// screen now. The widget's window must be shown.
ScreenImage GrabScreen(const Fl_Widget* widget, int x = 0, int y = 0, int w = 0, int h = 0);

// Waits until a window just shown is on the screen as drawn: its first expose has come and all it
// had to draw is drawn and at the X server.
void WaitDrawn(Fl_Window& window);

// Real input, at a point of a widget (its own coordinates). Each call waits until the X server
// has it, and runs the event loop briefly so that the program sees it.
void MoveMouseTo(const Fl_Widget* widget, int x, int y);
void PressButton(int button = 1);
void ReleaseButton(int button = 1);
void ClickAt(const Fl_Widget* widget, int x, int y, int button = 1);
// Lets go of any mouse button held down (a press that opened a box holds the pointer to its
// window until it is let go).
void ReleaseHeldButtons();
// One notch of the wheel: up (away from the user) for a positive count.
void TurnWheel(int notches);
// A key by its FLTK key code (FL_Enter, 'a', ...), with Ctrl / Alt held when asked.
void PressKey(int key, bool ctrl = false, bool alt = false);
// The same key, sent to the X server without waiting: it arrives while the event loop runs on.
void SendKeyNow(int key);
// Text key by key, UTF-8: characters the keyboard lacks are typed through a spare key.
void TypeText(const std::string& text);

// Waits until the window is on the screen, where input can reach it.
bool WaitViewable(const Fl_Window* window, int timeoutMs = 10000);

}  // namespace testsupport

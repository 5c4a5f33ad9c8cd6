#pragma once
// Windows under Wine, driven as a person would: real input through the X server's test extension
// (xdotool, a program of this machine that Wine starts), and waiting for a condition while the
// window's messages are handled.
//
//   ClickAt(button, 10, 10);                        // a real click, in the window's coordinates
//   ASSERT_TRUE(PumpUntil([&] { return clicks == 1; }));

#include <windows.h>

#include <chrono>
#include <functional>
#include <string>

namespace testsupport {

// Runs xdotool with the arguments and waits until it is done.
void Xdotool(const std::string& arguments);

// A real click with the left button at (x, y) of the window's client area.
void ClickAt(HWND window, int x, int y);

// The top-level window made the size of `width` x `height` through the X server, as a window
// manager would at the user's drag.
void ResizeOnScreen(HWND window, int width, int height);

// Handles the thread's messages until `done` holds (true) or `timeout` passed (false).
bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(10));

}  // namespace testsupport

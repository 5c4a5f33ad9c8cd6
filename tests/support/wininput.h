#pragma once
// Windows under Wine, driven as a person would: real input through the X server's test extension
// (xdotool, a program of this machine that Wine starts), and waiting for a condition while the
// window's messages are handled.
//
//   ClickAt(button, 10, 10);                        // a real click, in the window's coordinates
//   ASSERT_TRUE(PumpUntil([&] { return clicks == 1; }));

#include "windows_win32.h"  // PumpUntil

#include <windows.h>

#include <string>

namespace testsupport {

// Runs xdotool with the arguments and waits until it is done.
void Xdotool(const std::string& arguments);

// A real click with the left button at (x, y) of the window's client area.
void ClickAt(HWND window, int x, int y);

}  // namespace testsupport

#pragma once
// The window type the neutral headers still name (besidework.h's Fl_Window) stands, on Windows,
// for a window of the system by its handle: the program's window, the progress box. It owns
// nothing; whoever made the window destroys it.

#include <windows.h>

class Fl_Window {
public:
    HWND handle = nullptr;
};

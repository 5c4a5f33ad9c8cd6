#pragma once
// A window as the display shows it, written as a picture file for the CD's pages.

class Fl_Window;

// Writes the window's pixels, exactly the window and nothing around it, as an RGB PNG file.
bool SaveWindowPng(const Fl_Window& window, const char* path);

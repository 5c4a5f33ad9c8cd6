#pragma once
// Real input for Windows programs under Wine: Wine shows their windows on the X display the
// tests run on, so a window is found there by its title and answered through the X server's test
// extension (xdotool, run on the X side), as a user's mouse and keys would.
//
//   XPlace place;
//   ASSERT_TRUE(WaitForXWindow("Zapisz jako", place));
//   RunOnXSide("xdotool type 'wynik' key Return");

#include <filesystem>
#include <string>

namespace testsupport {

// Runs a command line on the X side (a Unix shell's, e.g. xdotool's) and waits until it has
// ended: its standard output and error. The command must hold no double quote or backslash.
struct XSideResult {
    int status = -1;  // -1: it did not end within the time
    std::string output;
};
XSideResult RunOnXSide(const std::string& command, int timeoutMs = 10000);

// The Unix name of a file on one of the Wine prefix's drives (for commands on the X side).
std::string UnixName(const std::filesystem::path& path);

// A window's place on the X display.
struct XPlace {
    int x = 0, y = 0, width = 0, height = 0;
};
// Waits until a window of that title is viewable on the X display, where input can reach it.
bool WaitForXWindow(const std::string& title, XPlace& place, int timeoutMs = 10000);

}  // namespace testsupport

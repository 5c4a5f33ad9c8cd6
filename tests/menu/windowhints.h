#pragma once
// What a shown window asks of the window manager, read back from the X server: its type, its
// Motif decoration hints and its size limits.

#include <string>
#include <vector>

class Fl_Window;

namespace testsupport {

struct WindowHints {
    std::vector<std::string> types;  // _NET_WM_WINDOW_TYPE, atom names
    long motifFunctions = -1;        // _MOTIF_WM_HINTS, -1 when not set
    long motifDecorations = -1;
    int minWidth = 0, minHeight = 0, maxWidth = 0, maxHeight = 0;  // WM_NORMAL_HINTS
};

WindowHints HintsOf(const Fl_Window* window);

}  // namespace testsupport

/*
 * Tests the X display by opening a connection of its own and closing it at once, and words the
 * failure for standard error.
 */
#include "platform/displaycheck.h"

#include "platform/terminaltext.h"

#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>

namespace platform {

std::string XDisplayProblem()
{
    const char* name = std::getenv("DISPLAY");
    // An empty DISPLAY counts as unset.
    if (!name || !*name)
        return "cannot open display: DISPLAY is not set";
    Display* display = XOpenDisplay(name);
    if (!display)
        return "cannot open display \"" + TerminalText(name) + "\"";
    XCloseDisplay(display);
    return {};
}

bool XDisplayReachable(const std::string& program)
{
    const std::string problem = XDisplayProblem();
    if (problem.empty())
        return true;
    // The problem text already has its display name escaped, so only the program name is escaped
    // here.
    std::fprintf(stderr, "%s: %s.\n", TerminalText(program).c_str(), problem.c_str());
    return false;
}

}  // namespace platform

/*
 * Copies the command line into strings of its own, and opens the X display once as a trial, so
 * that a failure becomes one line of text.
 */
#include "platform/startup.h"

#include "platform/terminaltext.h"

#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>

namespace platform {

TStartArguments::TStartArguments(int argc, char** argv, const char* programName)
    : m_name(argc > 0 && argv && argv[0] ? argv[0] : programName)
{
    for (int i = 1; i < argc && argv[i]; ++i)
        m_options.emplace_back(argv[i]);
    // Points into m_name, which must stay unchanged from here on; the null ends the list as in
    // argv.
    m_values = {m_name.data(), nullptr};
}

std::string DisplayProblem()
{
    // The windows are X11 windows (a Wayland session gives them its X server).
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name)
        return "cannot open display: DISPLAY is not set";
    Display* display = XOpenDisplay(name);
    if (!display)
        return "cannot open display \"" + TerminalText(name) + "\"";
    XCloseDisplay(display);
    return {};
}

bool DisplayReachable(const std::string& program)
{
    const std::string problem = DisplayProblem();
    if (problem.empty())
        return true;
    // The problem text already holds the display's name escaped, so only the program's name still
    // needs it.
    std::fprintf(stderr, "%s: %s.\n", TerminalText(program).c_str(), problem.c_str());
    return false;
}

}  // namespace platform

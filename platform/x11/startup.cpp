#include "platform/startup.h"

#include "platform/terminaltext.h"

#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace platform {

TStartArguments::TStartArguments(int argc, char** argv, const char* programName)
    : m_name(argc > 0 && argv && argv[0] ? argv[0] : programName)
{
    for (int i = 1; i < argc && argv[i]; ++i)
        m_options.emplace_back(argv[i]);
    m_values = {m_name.data(), nullptr};
}

namespace {

// The connection the start's check opened, kept for the windows.
Display* g_checked = nullptr;

// Opens the display named by DISPLAY: the connection, or why there is none.
std::string OpenDisplay(Display*& display)
{
    display = nullptr;
    // The windows are X11 windows (a Wayland session gives them its X server).
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name)
        return "cannot open display: DISPLAY is not set";
    display = XOpenDisplay(name);
    if (!display)
        return "cannot open display \"" + TerminalText(name) + "\"";
    return {};
}

}  // namespace

std::string DisplayProblem()
{
    Display* display = nullptr;
    std::string problem = OpenDisplay(display);
    if (display)
        XCloseDisplay(display);
    return problem;
}

bool DisplayReachable(const std::string& program)
{
    Display* display = nullptr;
    const std::string problem = OpenDisplay(display);
    if (problem.empty()) {
        // The windows use this very connection: closing it and opening another would let an X
        // server with no other client reset in between and refuse the second.
        if (g_checked)
            XCloseDisplay(g_checked);
        g_checked = display;
        return true;
    }
    std::fprintf(stderr, "%s: %s.\n", TerminalText(program).c_str(), problem.c_str());
    return false;
}

_XDisplay* TakeCheckedDisplay()
{
    return std::exchange(g_checked, nullptr);
}

}  // namespace platform

#include "platform/startup.h"

#include "platform/terminaltext.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace platform {

TStartArguments::TStartArguments(int argc, char** argv, const char* programName)
    : m_name(argc > 0 && argv && argv[0] ? argv[0] : programName)
{
    for (int i = 1; i < argc && argv[i]; ++i)
        m_options.emplace_back(argv[i]);
    m_values = {m_name.data(), nullptr};
}

namespace {

std::string Variable(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::string Quoted(const std::string& text)
{
    return "\"" + TerminalText(text) + "\"";
}

// Empty when the X server can be reached, else why not.
std::string XProblem()
{
    const std::string display = Variable("DISPLAY");
    if (display.empty())
        return "cannot open display: DISPLAY is not set";
    xcb_connection_t* connection = xcb_connect(display.c_str(), nullptr);
    const bool failed = xcb_connection_has_error(connection) != 0;
    xcb_disconnect(connection);
    return failed ? "cannot open display " + Quoted(display) : std::string();
}

// Empty when the Wayland compositor's socket takes a connection, else why not.
std::string WaylandProblem()
{
    std::string display = Variable("WAYLAND_DISPLAY");
    if (display.empty())
        display = "wayland-0";
    std::string socketPath = display;
    if (display.front() != '/') {
        const std::string runtime = Variable("XDG_RUNTIME_DIR");
        if (runtime.empty())
            return "cannot open Wayland display " + Quoted(display) + ": XDG_RUNTIME_DIR is not set";
        socketPath = runtime + "/" + display;
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    bool reached = false;
    if (socketPath.size() < sizeof address.sun_path) {
        std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        reached = fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
        if (fd >= 0)
            ::close(fd);
    }
    return reached ? std::string() : "cannot open Wayland display " + Quoted(display);
}

// The problem of one platform of the toolkit ("xcb", "wayland", "offscreen:option=1"...).
std::string PlatformProblem(std::string_view platform)
{
    const std::string_view name = platform.substr(0, platform.find(':'));
    if (name == "xcb")
        return XProblem();
    if (name.substr(0, 7) == "wayland")
        return WaylandProblem();
    return {};
}

}  // namespace

std::string DisplayProblem()
{
    // A list of platforms is tried in order; the first that can be reached is taken.
    const std::string platforms = Variable("QT_QPA_PLATFORM");
    if (!platforms.empty()) {
        std::string first;
        for (size_t start = 0; start <= platforms.size();) {
            const size_t end = std::min(platforms.find(';', start), platforms.size());
            const std::string problem = PlatformProblem(std::string_view(platforms).substr(start, end - start));
            if (problem.empty())
                return {};
            if (first.empty())
                first = problem;
            start = end + 1;
        }
        return first;
    }
    // Without a choice, a Wayland session is tried before the X server.
    if (Variable("XDG_SESSION_TYPE") == "wayland" && !Variable("WAYLAND_DISPLAY").empty() &&
        WaylandProblem().empty())
        return {};
    return XProblem();
}

bool DisplayReachable(const std::string& program)
{
    const std::string problem = DisplayProblem();
    if (problem.empty())
        return true;
    std::fprintf(stderr, "%s: %s.\n", program.c_str(), problem.c_str());
    return false;
}

}  // namespace platform

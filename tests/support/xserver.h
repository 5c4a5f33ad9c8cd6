#pragma once
// An X server of the test's own (Xvfb), for what must not touch the shared display: a display
// that goes away, one without OpenGL (extra arguments "-extension", "GLX"), a window closed from
// outside.
//
//   PrivateXServer server;                      // started, display number chosen by the server
//   StartProgram(path, {}, server.Options());  // DISPLAY, PATH and a UTF-8 locale
//   server.Stop();                              // the display goes away

#include "child.h"

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace testsupport {

class PrivateXServer {
public:
    explicit PrivateXServer(const std::vector<std::string>& extraArgs = {});
    ~PrivateXServer();
    PrivateXServer(const PrivateXServer&) = delete;
    PrivateXServer& operator=(const PrivateXServer&) = delete;

    // ":N", or empty when the server did not start.
    const std::string& Display() const { return m_display; }
    // How a program is run on this display: its own small environment, killed after `timeout`.
    ChildOptions Options(std::chrono::milliseconds timeout = std::chrono::seconds(30)) const;
    // Ends the server (SIGTERM; SIGKILL when it is still there after 5 s) and waits for it.
    void Stop();

private:
    void Start(const std::vector<std::string>& extraArgs);

    pid_t m_pid = -1;
    std::string m_display;
};

}  // namespace testsupport

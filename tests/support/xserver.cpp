#include "xserver.h"

#include "wait.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace testsupport {

PrivateXServer::PrivateXServer(const std::vector<std::string>& extraArgs)
{
    // The server keeps running when its last client leaves, as a desktop's does ("-noreset"): a
    // reset after one client ended would refuse the connection of a program just starting.
    // Another server starting at the same moment may take the number this one chose: then it
    // ends at once, and a second try takes the next free number.
    for (int attempt = 0; attempt < 3 && m_display.empty(); ++attempt) {
        Stop();
        Start(extraArgs);
    }
}

void PrivateXServer::Start(const std::vector<std::string>& extraArgs)
{
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0)
        return;
    std::vector<std::string> args = {"Xvfb", "-displayfd", std::to_string(pipeFds[1]), "-screen", "0",
                                     "1280x1024x24", "-nolisten", "tcp", "-noreset"};
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    m_pid = fork();
    if (m_pid == 0) {
        // A test killed at its timeout takes its server with it.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        fcntl(pipeFds[1], F_SETFD, 0);  // handed to the server
        const int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
        execvp("Xvfb", argv.data());
        _exit(127);
    }
    close(pipeFds[1]);
    // The server writes its display number once it takes connections.
    std::string number;
    pollfd ready{pipeFds[0], POLLIN, 0};
    char c;
    while (m_pid > 0 && poll(&ready, 1, 10000) == 1 && read(pipeFds[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(pipeFds[0]);
    if (!number.empty())
        m_display = ":" + number;
}

PrivateXServer::~PrivateXServer()
{
    Stop();
}

ChildOptions PrivateXServer::Options(std::chrono::milliseconds timeout) const
{
    ChildOptions options;
    options.environment = {"DISPLAY=" + m_display, "PATH=/usr/bin:/bin", "LC_ALL=C.UTF-8"};
    options.timeout = timeout;
    return options;
}

void PrivateXServer::Stop()
{
    if (m_pid <= 0)
        return;
    // A server that does not end when told to is killed: no test waits on it.
    kill(m_pid, SIGTERM);
    if (!WaitFor([&] { return waitpid(m_pid, nullptr, WNOHANG) == m_pid; }, std::chrono::seconds(5))) {
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
    }
    m_pid = -1;
}

}  // namespace testsupport

#include "platform/programstart.h"
#include "platform/posix/interrupted.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>

extern char** environ;

namespace platform {

namespace {

constexpr std::string_view ExeSuffix = ".exe";

// Marks every file at or above 3 close-on-run, so the program gets only standard input, output
// and error. Runs between fork and exec: system calls only.
void KeepOnlyStandardFiles(int openMax)
{
    if (close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) == 0)
        return;
    for (int fd = 3; fd < openMax; ++fd)
        fcntl(fd, F_SETFD, FD_CLOEXEC);
}

void Report(int fd, int error)
{
    RetryInterrupted([&] { return write(fd, &error, sizeof error); });
}

}  // namespace

std::vector<std::string> ProgramFiles(const std::string& path)
{
    std::vector<std::string> files{path};
    if (path.size() > ExeSuffix.size() && path.ends_with(ExeSuffix))
        files.push_back(path.substr(0, path.size() - ExeSuffix.size()));
    return files;
}

int StartProgram(const std::string& path)
{
    // Everything the children need is made here: between fork and exec only system calls are
    // safe, since the caller may run other threads.
    const std::vector<std::string> files = ProgramFiles(path);
    std::vector<std::array<char*, 2>> argvs;
    for (const std::string& file : files)
        argvs.push_back({const_cast<char*>(file.c_str()), nullptr});
    const long openMax = sysconf(_SC_OPEN_MAX);
    const int openLimit = openMax > 0 && openMax < 65536 ? static_cast<int>(openMax) : 65536;

    // The program's start is reported through this pipe: it closes silently when the exec
    // succeeds, and carries the error number when it fails.
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0)
        return errno;

    const pid_t middle = fork();
    if (middle < 0) {
        const int error = errno;
        close(report[0]);
        close(report[1]);
        return error;
    }
    if (middle == 0) {
        // A go-between in a session of its own starts the program and ends at once, so the
        // program is handed to the system's reaper and outlives the caller.
        setsid();
        const pid_t program = fork();
        if (program < 0) {
            Report(report[1], errno);
            _exit(1);
        }
        if (program == 0) {
            sigset_t none;
            sigemptyset(&none);
            sigprocmask(SIG_SETMASK, &none, nullptr);
            struct sigaction byDefault = {};
            byDefault.sa_handler = SIG_DFL;
            sigaction(SIGPIPE, &byDefault, nullptr);
            KeepOnlyStandardFiles(openLimit);
            // Each program file in turn, the next one only where this one cannot be run here.
            int error = 0;
            for (size_t i = 0; i < files.size(); ++i) {
                execve(files[i].c_str(), argvs[i].data(), environ);
                const int tried = errno;
                if (error == 0 || tried != ENOENT)
                    error = tried;
                if (tried != ENOENT && tried != ENOEXEC && tried != EACCES)
                    break;
            }
            Report(report[1], error);
            _exit(127);
        }
        _exit(0);
    }

    close(report[1]);
    int error = 0;
    const ssize_t got = RetryInterrupted([&] { return read(report[0], &error, sizeof error); });
    if (got != static_cast<ssize_t>(sizeof error))
        error = 0;
    close(report[0]);
    RetryInterrupted([&] { return waitpid(middle, nullptr, 0); });
    return error;
}

}  // namespace platform

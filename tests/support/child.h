#pragma once
// Running code in a child process: a function of the test, or a program. The child may drop to
// the unprivileged user (uid and gid 65534, where the test runs as root), take resource limits
// (address space, file size...), ignore signals, and is killed when it outlives its timeout. Its
// standard output and error are captured; its standard input is /dev/null.
//
//   ChildOptions options;
//   options.unprivileged = true;
//   options.limits = {{RLIMIT_FSIZE, 64 * 1024}};
//   const ChildResult result = RunChild([&] { ...; return 0; }, options);
//   EXPECT_TRUE(result.Exited(0)) << result.Describe();
//
//   ChildProcess child = StartProgram(path, {"--help"}, options);   // to signal it meanwhile
//   kill(child.Pid(), SIGTERM);
//   EXPECT_TRUE(child.Wait().Signalled(SIGTERM));

#include <sys/resource.h>
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

struct ChildOptions {
    // Run as uid/gid 65534 (nobody) when the test runs as root; an ordinary user stays who it is.
    bool unprivileged = false;
    // setrlimit(resource, {value, value}) for each pair.
    std::vector<std::pair<int, rlim_t>> limits;
    // Signals whose action is set to "ignore" (SIGXFSZ, say, to see the write error instead).
    std::vector<int> ignoredSignals;
    // The program's whole environment ("NAME=value"); empty keeps the test's environment.
    std::vector<std::string> environment;
    // Standard output goes to this file instead of being captured (/dev/full, say).
    std::string outputFile;
    // The child's working folder; empty keeps the test's.
    std::string workingFolder;
    // A program is started with no arguments at all, not even its own name (argc 0).
    bool noProgramName = false;
    // The child is killed (SIGKILL) when still running after this long.
    std::chrono::milliseconds timeout{60000};
};

struct ChildResult {
    int exitCode = -1;   // the exit status, or -1 when the child did not exit
    int signal = 0;      // the signal that ended it, or 0
    bool timedOut = false;
    std::string out, err;

    bool Exited(int code) const { return exitCode == code; }
    bool Signalled(int sig) const { return signal == sig; }
    // "exit 1", "signal 15", "killed after the timeout", followed by the captured error output.
    std::string Describe() const;
};

// The address space this process has mapped, in bytes (VmSize): an address-space limit for a
// child is set this far above it.
rlim_t MappedBytes();

// Exit status of a function child whose body let an exception out; its message goes to stderr.
inline constexpr int UncaughtExitCode = 125;
// Exit status when the child could not become unprivileged or set a limit.
inline constexpr int SetUpFailedExitCode = 126;
// Exit status when the program could not be started.
inline constexpr int ExecFailedExitCode = 127;

class ChildProcess {
public:
    ChildProcess(pid_t pid, int out, int err, std::chrono::milliseconds timeout);
    ChildProcess(ChildProcess&& other) noexcept;
    ChildProcess& operator=(ChildProcess&&) = delete;
    ~ChildProcess();  // kills and reaps a child nobody waited for

    pid_t Pid() const { return m_pid; }
    // Waits until the child ends (or kills it at the timeout) and collects its result.
    ChildResult Wait();

private:
    pid_t m_pid;
    int m_out, m_err;
    std::chrono::steady_clock::time_point m_deadline;
};

// Runs `body` in a forked child; its return value is the child's exit status.
ChildProcess StartChild(const std::function<int()>& body, const ChildOptions& options = {});
ChildResult RunChild(const std::function<int()>& body, const ChildOptions& options = {});

// Runs a program with the arguments (after the program's own name).
ChildProcess StartProgram(const std::string& program, const std::vector<std::string>& args,
                          const ChildOptions& options = {});
ChildResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                       const ChildOptions& options = {});

}  // namespace testsupport

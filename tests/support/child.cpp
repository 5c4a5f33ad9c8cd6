/*
 * Forks a child, prepares its descriptors, signals, user and limits, and runs a function in it;
 * starting a program is the same path with a function that calls exec. The parent gets a
 * ChildProcess that owns the pid and two in-memory output files. Wait polls for the end, enforces
 * the deadline, then reads the files into a ChildResult. A pid of -1 marks a child already reaped
 * or moved away, which keeps the destructor from signalling it.
 */
#include "child.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>

namespace testsupport {
namespace {

constexpr uid_t Nobody = 65534;

// An anonymous file that collects one output stream of the child; files rather than pipes, so a
// child that writes much never blocks on a test that waits for it.
int OutputFile(const char* name)
{
    // Close-on-exec keeps these descriptors out of a started program; the copies dup2 makes on 1
    // and 2 do survive exec.
    const int fd = ::memfd_create(name, MFD_CLOEXEC);
    if (fd < 0)
        throw std::runtime_error("cannot make an output file for the child");
    return fd;
}

// The offset is shared with the child through fork and stands where its last write ended, so
// without the seek nothing would be read.
std::string ReadAll(int fd)
{
    std::string text;
    char buffer[4096];
    ::lseek(fd, 0, SEEK_SET);
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<size_t>(n));
    return text;
}

// In the child, after fork: redirections, limits, user. Returns false when something failed.
bool PrepareChild(const ChildOptions& options, int out, int err)
{
    const int in = ::open("/dev/null", O_RDONLY);
    if (in < 0 || ::dup2(in, 0) < 0 || ::dup2(err, 2) < 0)
        return false;
    // Opened before the folder and the user change: a relative name refers to the test's folder,
    // and root may create the file where the unprivileged user could not.
    if (!options.outputFile.empty()) {
        const int file = ::open(options.outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (file < 0 || ::dup2(file, 1) < 0)
            return false;
    } else if (::dup2(out, 1) < 0) {
        return false;
    }
    if (!options.workingFolder.empty() && ::chdir(options.workingFolder.c_str()) != 0)
        return false;
    // An ignored signal stays ignored across exec, so this works for programs too.
    for (int sig : options.ignoredSignals)
        ::signal(sig, SIG_IGN);
    // The order matters: groups and gid can only be changed while still root, so setuid comes
    // last.
    if (options.unprivileged && ::geteuid() == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(Nobody) != 0 || ::setuid(Nobody) != 0)
            return false;
    }
    for (const auto& [resource, value] : options.limits) {
        // Soft and hard limit are equal, so an unprivileged child can't raise the limit again.
        const rlimit limit{value, value};
        if (::setrlimit(resource, &limit) != 0)
            return false;
    }
    return true;
}

ChildProcess Start(const ChildOptions& options, const std::function<int()>& inChild)
{
    const int out = OutputFile("child-stdout"), err = OutputFile("child-stderr");
    std::fflush(nullptr);  // nothing the test buffered is written twice
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(out);
        ::close(err);
        throw std::runtime_error("cannot fork");
    }
    if (pid == 0) {
        if (!PrepareChild(options, out, err))
            ::_exit(SetUpFailedExitCode);
        // Stays in force when the body throws, as only a normal return replaces it. The parent
        // sees just the low 8 bits of a status: 256 arrives as 0.
        int status = UncaughtExitCode;
        try {
            status = inChild();
        } catch (const std::exception& error) {
            std::fprintf(stderr, "uncaught: %s\n", error.what());
        } catch (...) {
            std::fprintf(stderr, "uncaught exception\n");
        }
        // _exit skips the test program's exit handlers and static destructors, but also the stdio
        // flush, hence the flush by hand.
        std::fflush(nullptr);
        ::_exit(status);
    }
    return ChildProcess(pid, out, err, options.timeout);
}

}  // namespace

std::string ChildResult::Describe() const
{
    // The timeout is tested first, because Wait leaves `signal` at 0 for a child it killed itself.
    std::string text = timedOut         ? "killed after the timeout"
                       : signal != 0    ? "signal " + std::to_string(signal)
                                        : "exit " + std::to_string(exitCode);
    if (!err.empty())
        text += "; stderr: " + err;
    return text;
}

// Takes ownership of the pid and both descriptors. The timeout counts from here, not from the call
// to Wait.
ChildProcess::ChildProcess(pid_t pid, int out, int err, std::chrono::milliseconds timeout)
    : m_pid(pid), m_out(out), m_err(err), m_deadline(std::chrono::steady_clock::now() + timeout)
{
}

// The source is left with -1 everywhere, so its destructor neither kills the child nor closes the
// files.
ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : m_pid(std::exchange(other.m_pid, -1)), m_out(std::exchange(other.m_out, -1)),
      m_err(std::exchange(other.m_err, -1)), m_deadline(other.m_deadline)
{
}

ChildProcess::~ChildProcess()
{
    if (m_pid > 0) {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
    }
    if (m_out >= 0)
        ::close(m_out);
    if (m_err >= 0)
        ::close(m_err);
}

ChildResult ChildProcess::Wait()
{
    ChildResult result;
    // A second Wait, or one on a moved-from object, gives the default result with exitCode -1.
    if (m_pid <= 0)
        return result;
    int status = 0;
    for (;;) {
        const pid_t done = ::waitpid(m_pid, &status, WNOHANG);
        if (done == m_pid)
            break;
        if (done < 0 && errno != EINTR) {
            m_pid = -1;  // not ours to wait for (any more)
            return result;
        }
        // After the kill the loop keeps going, since the child must still be reaped; timedOut
        // keeps the kill from being repeated.
        if (std::chrono::steady_clock::now() >= m_deadline && !result.timedOut) {
            result.timedOut = true;
            ::kill(m_pid, SIGKILL);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Once reaped, the pid may be reused by another process, so the destructor must not signal it.
    m_pid = -1;
    if (WIFEXITED(status))
        result.exitCode = WEXITSTATUS(status);
    else if (WIFSIGNALED(status) && !result.timedOut)
        result.signal = WTERMSIG(status);
    result.out = ReadAll(m_out);
    result.err = ReadAll(m_err);
    return result;
}

ChildProcess StartChild(const std::function<int()>& body, const ChildOptions& options)
{
    return Start(options, body);
}

ChildResult RunChild(const std::function<int()>& body, const ChildOptions& options)
{
    return StartChild(body, options).Wait();
}

ChildProcess StartProgram(const std::string& program, const std::vector<std::string>& args,
                          const ChildOptions& options)
{
    // Built before the fork: the child only calls exec.
    std::vector<std::string> argStrings;
    if (!options.noProgramName) {
        argStrings.push_back(program);
        argStrings.insert(argStrings.end(), args.begin(), args.end());
    }
    // The pointers lead into the given strings, which must stay alive and unchanged until exec.
    // The closing null is what ends the list; with noProgramName it is the only entry.
    auto pointers = [](std::vector<std::string>& strings) {
        std::vector<char*> list;
        for (std::string& s : strings)
            list.push_back(s.data());
        list.push_back(nullptr);
        return list;
    };
    std::vector<std::string> envStrings = options.environment;
    const std::vector<char*> argv = pointers(argStrings);
    const std::vector<char*> envp = pointers(envStrings);
    // Capturing by reference works because Start runs this in the child before returning. exec
    // looks in no PATH, and a relative program name is resolved after the change to workingFolder.
    return Start(options, [&] {
        if (options.environment.empty())
            ::execv(program.c_str(), argv.data());
        else
            ::execve(program.c_str(), argv.data(), envp.data());
        // Reached only when exec failed, as a successful exec never returns.
        return ExecFailedExitCode;
    });
}

ChildResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                       const ChildOptions& options)
{
    return StartProgram(program, args, options).Wait();
}

rlim_t MappedBytes()
{
    std::ifstream status("/proc/self/status");
    // A line such as "VmSize:   2048 kB" is cut after its 7-character label; stoull skips the
    // blanks and stops at the unit, giving 2048 * 1024 = 2097152. Without such a line the result
    // is 0.
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmSize:", 0) == 0)
            return std::stoull(line.substr(7)) * 1024;
    return 0;
}

}  // namespace testsupport

// Runs a test program on an X server of its own: a private Xvfb is started, the program runs with
// DISPLAY set to it, and the server ends with the program. ctest starts each window test through
// this, so that tests run side by side and real input (XTEST), which goes to the focused window of
// a display, never reaches another test's window.
//
//   own_display TEST_PROGRAM [ARGUMENTS...]
//
// Listing a suite's tests (--gtest_list_tests) needs no display and gets none.

#include "xserver.h"

#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: own_display PROGRAM [ARGUMENTS...]\n");
        return 2;
    }
    for (int i = 2; i < argc; ++i)
        if (std::strcmp(argv[i], "--gtest_list_tests") == 0) {
            execv(argv[1], argv + 1);
            std::perror(argv[1]);
            return 127;
        }

    testsupport::PrivateXServer server;
    if (server.Display().empty()) {
        std::fprintf(stderr, "own_display: no X server (Xvfb) could be started\n");
        return 2;
    }
    setenv("DISPLAY", server.Display().c_str(), 1);

    const pid_t test = fork();
    if (test < 0) {
        std::perror("own_display");
        return 2;
    }
    if (test == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);  // nothing of a test outlives the run that started it
        execv(argv[1], argv + 1);
        std::perror(argv[1]);
        _exit(127);
    }
    // Told to end (ctest at a test's timeout, Ctrl+C), it passes that on to the test and still
    // ends the server after it.
    struct sigaction passOn {};
    passOn.sa_handler = [](int) {};
    sigaction(SIGTERM, &passOn, nullptr);
    sigaction(SIGINT, &passOn, nullptr);
    int status = 0;
    while (waitpid(test, &status, 0) < 0) {
        if (errno != EINTR)
            return 2;
        kill(test, SIGTERM);
    }
    server.Stop();
    if (WIFSIGNALED(status)) {
        signal(WTERMSIG(status), SIG_DFL);
        raise(WTERMSIG(status));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 2;
}

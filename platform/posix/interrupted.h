#pragma once
// System calls that a signal may interrupt before they have done anything: made again until
// they do, so that a handled signal never looks like a failure.

#include <cerrno>

namespace platform {

// Makes the call (a lambda around one system call) for as long as it fails with EINTR; its last
// result, errno as the call left it. Compiled into its caller, so that code that may run before
// anything of the program is set up (or between fork and exec) can use it.
template <class TCall>
[[gnu::always_inline]] inline auto RetryInterrupted(TCall call)
{
    for (;;) {
        const auto result = call();
        if (result != -1 || errno != EINTR)
            return result;
    }
}

}  // namespace platform

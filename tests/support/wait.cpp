/*
 * Polls a condition on the calling thread, sleeping 5 ms between checks; even a zero timeout
 * checks it once.
 */
#include "wait.h"

#include <thread>

namespace testsupport {

bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout)
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

}  // namespace testsupport

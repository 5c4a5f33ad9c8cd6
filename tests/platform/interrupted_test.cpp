// System calls made again after a signal interrupted them, and only then.

#include "platform/posix/interrupted.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <vector>

namespace {

// Replays scripted tries through RetryInterrupted: the lambda sets errno and returns the next
// outcome of the row, and the row states the final result, the final errno and the number of
// tries. Only -1 together with EINTR leads to another try, so a result of 0 ends the loop even
// with EINTR left in errno.
TEST(RetryInterrupted, OnlyAnInterruptionIsTriedAgain)
{
    struct TOutcome {
        int result;
        int error;
    };
    const struct {
        const char* what;
        std::vector<TOutcome> outcomes;  // what the call gives, one a try
        int result, error, tries;
    } cases[] = {
        {"done at once", {{7, 0}}, 7, 0, 1},
        {"nothing to read is no failure", {{0, EINTR}}, 0, EINTR, 1},
        {"interrupted twice, then done", {{-1, EINTR}, {-1, EINTR}, {3, 0}}, 3, 0, 3},
        {"interrupted, then failed", {{-1, EINTR}, {-1, EPIPE}}, -1, EPIPE, 2},
        {"failed for another reason", {{-1, EAGAIN}, {5, 0}}, -1, EAGAIN, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        int tries = 0;
        const int result = platform::RetryInterrupted([&] {
            // The index is unchecked, so a row needs at least as many outcomes as tries made.
            const TOutcome& outcome = c.outcomes[tries++];
            errno = outcome.error;
            return outcome.result;
        });
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(errno, c.error);
        EXPECT_EQ(tries, c.tries);
    }
}

}  // namespace

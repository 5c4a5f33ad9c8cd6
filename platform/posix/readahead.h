#pragma once
// Reading a file ahead of its use: once, from its start to its end, into the system's cache.
// From a CD drive every jump to another place costs a seek (some 100 ms), and a file read in the
// order its parts are first wanted jumps about; read in one pass, it costs one seek and its
// length at the drive's pace, and what is wanted later comes from memory.

#include <fcntl.h>
#include <unistd.h>

#include "platform/posix/interrupted.h"

namespace platform {

// Reads the whole file once, in order, and forgets what it read. False when it cannot be opened.
// Uses no memory of the program's own (a buffer on the stack), so it may run before anything of
// the program is set up. Compiled into its caller: when a program reads its own file, the code
// that does it lies beside the caller's, and no other page of the program is wanted first (from
// a drive, one more seek).
[[gnu::always_inline]] inline bool ReadAhead(const char* file)
{
    const int fd = open(file, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // The system reads further ahead at once when it is told the reads follow one another.
    posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    char buffer[64 * 1024];
    while (RetryInterrupted([&] { return read(fd, buffer, sizeof buffer); }) > 0) {
    }
    close(fd);
    return true;
}

}  // namespace platform

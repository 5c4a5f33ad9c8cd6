// A program started from a CD reads its own file page by page as its code is first run, each
// page from another place of the file: from a drive, every jump costs a seek (some 100 ms), so
// scattered pages cost seconds. Before any other start-up code runs, the whole file is read once,
// in order, into the system's cache: one seek and the file's length at the drive's pace.
//
// Linked into each program as an object of its own (a library member nothing refers to would be
// left out).

#include <fcntl.h>
#include <unistd.h>

namespace {

__attribute__((constructor(101))) void ReadProgramAhead()
{
    const int fd = open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    // Read into a buffer on the stack: nothing of the program's own is set up yet.
    char buffer[64 * 1024];
    while (read(fd, buffer, sizeof buffer) > 0) {
    }
    close(fd);
}

}  // namespace

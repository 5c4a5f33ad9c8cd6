// A program started from a CD reads its own file page by page as its code is first run, each
// page from another place of the file: from a drive, every jump costs a seek (some 100 ms), so
// scattered pages cost seconds. Before any other start-up code of the program runs, the whole
// file is read once, in order, into the system's cache: one seek and the file's length at the
// drive's pace.
//
// Linked into each program as an object of its own (a library member nothing refers to would be
// left out).

#include "platform/posix/readahead.h"

namespace {

__attribute__((constructor(101))) void ReadProgramAhead()
{
    // The name is made on the stack: a constant's text would lie among the program's read-only
    // data, far from this code, and reading it would cost a seek of its own before the pass.
    volatile char name[] = "/proc/self/exe";
    char path[sizeof name];
    for (unsigned i = 0; i < sizeof name; ++i)
        path[i] = name[i];
    platform::ReadAhead(path);
}

}  // namespace

#pragma once
// Starting a program the way the desktop starts one from a command line of its path alone.

#include <string>
#include <vector>

namespace platform {

// Starts the program file `path` as a new process and returns at once: no shell, no arguments
// (the program sees its path as its name only), the caller's working folder and environment.
// The program runs detached in a session of its own: it is nobody's child here, leaves no
// zombie behind, and keeps running when the caller ends. The caller's other open files are not
// handed on. A path "X.exe" that cannot be run here (missing, not a program for this system,
// or not runnable: a Windows program beside its build for this system, on a disc that carries
// both) is tried as "X", so the CD's tables name the programs of this system too.
//
// Returns 0 when the program is running, otherwise the system's error number for why it could
// not be started (ENOENT for a missing file, EACCES for one that may not be run, ENOEXEC for
// one that is not a program); where "X" is missing too, the reason "X.exe" could not run.
// Callers that start programs the way the menu does ignore it.
int StartProgram(const std::string& path);

// On Windows the program file is `path` alone, given to the system as the program's name and,
// quoted, as its whole command line; the error numbers are the same.

// The files StartProgram tries for `path`, in order: `path` itself, then, for a path ending in
// ".exe", the same path without it (on Windows `path` alone).
std::vector<std::string> ProgramFiles(const std::string& path);

}  // namespace platform

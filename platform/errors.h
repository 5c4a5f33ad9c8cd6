#pragma once
// Errors raised by handlers. Each one ends the handler that raised it; the application shell
// shows its message in the error box (or the command line prints it) and the program goes on.

#include <stdexcept>
#include <string>

namespace platform {

// Prints a text and a line end on standard error without asking for memory (the last resort when
// not even an error box can be had).
void PrintError(const char* text) noexcept;

class Exception : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A text that is not a number.
class EConvertError : public Exception {
public:
    using Exception::Exception;
};

// A file that cannot be created.
class EFCreateError : public Exception {
public:
    using Exception::Exception;
};

// A file that could not be written whole.
class EWriteError : public Exception {
public:
    using Exception::Exception;
};

// Not enough memory for what was asked.
class EOutOfMemory : public Exception {
public:
    EOutOfMemory() : Exception("Out of memory") {}
    // "Out of memory" and what was being done ("Out of memory reading a.dyr").
    explicit EOutOfMemory(const std::string& message) : Exception(message) {}
};

// The failures of a save: EFCreateError "Cannot create file <path>" when the file cannot be
// created, EWriteError "Stream write error" when it could not be written whole.
[[noreturn]] void CannotCreate(const std::string& path);
[[noreturn]] void WriteFailed();

// Why a file could not be opened or read, from the system's error number, in the words of a
// message: "no such file", "permission denied", "too many symbolic links", "it is a folder"...
// ("Cannot open file a.dyr: no such file").
std::string FileErrorReason(int error);

// The system's own words for an error number, in English whatever the user's language ("Bad
// address"); null for a number the system does not know.
const char* SystemErrorWords(int error);

// The message of any error a handler may raise; the run-time's own failure to allocate reads
// "Out of memory", like the program's.
std::string ErrorMessage(const std::exception& error);

// An error's message as the error display shows it: a full stop is appended when the last
// character sorts after "." (so "Out of memory" gets one, "Done." and "Stop!" do not).
std::string DisplayText(const std::string& message);

}  // namespace platform

#pragma once
// Reading a file from its start to its end, the way a document is opened.

#include "platform/errors.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

// What a path names other than a regular file or a folder.
enum class TOtherFile { NamedPipe, Device, Socket, Unknown };

// A file open for reading; closed when the object goes.
class TFileReader {
public:
    // Opens the file at `path`. What the path names is looked at before it is opened, since
    // opening a device may do something: a folder is refused with "Cannot open file <path>: it is
    // a folder", a socket with "<path> is a socket, not a file", and with `regularOnly` a named
    // pipe or a device too ("<path> is a named pipe, not a file", "<path> is a device, not a
    // file"), so that nobody waits for a writer that never comes. Any other failure is "Cannot
    // open file <path>: <why>" (platform::Exception each).
    TFileReader(const std::string& path, bool regularOnly);
    ~TFileReader();
    TFileReader(const TFileReader&) = delete;
    TFileReader& operator=(const TFileReader&) = delete;

    // A regular file (not a pipe or a device), and then its size in bytes.
    bool Regular() const { return m_regular; }
    std::uint64_t Size() const { return m_size; }

    // Up to `size` next bytes of the file, 0 at its end; "Cannot read file <path>: <why>" when
    // reading fails.
    std::size_t Read(char* buffer, std::size_t size);
    // Back to the start of a regular file.
    void Rewind();

private:
    std::string m_path;
    std::intptr_t m_handle;  // the system's descriptor or handle
    bool m_regular = false;
    std::uint64_t m_size = 0;
};

// Up to `size` next bytes of standard input as they come (line endings untouched), 0 at its end;
// "Cannot read standard input: <why>" when reading fails.
std::size_t ReadStandardInput(char* buffer, std::size_t size);

// The messages of the refusals above, from the error number of the reason.
Exception CannotOpenFile(const std::string& path, int error);
Exception CannotReadFile(const std::string& path, int error);
Exception CannotReadStandardInput(int error);
Exception NotAFile(const std::string& path, TOtherFile what);

}  // namespace platform

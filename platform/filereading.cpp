/*
 * Builds the exceptions for files and standard input that cannot be read, returning them for the
 * caller to throw; FileErrorReason puts the error number into words.
 */
#include "platform/filereading.h"

namespace platform {

Exception CannotOpenFile(const std::string& path, int error)
{
    return Exception("Cannot open file " + path + ": " + FileErrorReason(error));
}

Exception CannotReadFile(const std::string& path, int error)
{
    return Exception("Cannot read file " + path + ": " + FileErrorReason(error));
}

Exception CannotReadStandardInput(int error)
{
    return Exception("Cannot read standard input: " + FileErrorReason(error));
}

Exception NotAFile(const std::string& path, TOtherFile what)
{
    // Unknown has no branch of its own: it takes the last one, "something else", like any value
    // not named here.
    const char* const words = what == TOtherFile::NamedPipe ? "a named pipe"
                              : what == TOtherFile::Device  ? "a device"
                              : what == TOtherFile::Socket  ? "a socket"
                                                            : "something else";
    return Exception(path + " is " + words + ", not a file");
}

}  // namespace platform

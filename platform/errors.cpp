/*
 * Turns exceptions and system error numbers into the short texts that messages are made of, and
 * throws the two failures of a save. FileErrorReason gives the tail of a message, while
 * DisplayText finishes a whole one.
 */
#include "platform/errors.h"

#include <cerrno>
#include <cstdio>
#include <new>

namespace platform {

void PrintError(const char* text) noexcept
{
    std::fputs(text, stderr);
    std::fputc('\n', stderr);
}

std::string ErrorMessage(const std::exception& error)
{
    // The cast also catches types derived from bad_alloc, such as bad_array_new_length, whose own
    // text would otherwise show.
    if (dynamic_cast<const std::bad_alloc*>(&error))
        return EOutOfMemory().what();
    return error.what();
}

void CannotCreate(const std::string& path)
{
    throw EFCreateError("Cannot create file " + path);
}

void WriteFailed()
{
    throw EWriteError("Stream write error");
}

std::string FileErrorReason(int error)
{
    switch (error) {
    case ENOENT:
        return "no such file";
    case EACCES:
    case EPERM:
        return "permission denied";
    case ELOOP:
        return "too many symbolic links";
    case EISDIR:
        return "it is a folder";
    case ENOTDIR:
        return "a part of its path is not a folder";
    case ENAMETOOLONG:
        return "its name is too long";
    case EMFILE:
    case ENFILE:
        return "too many files are open";
    case EIO:
        return "input/output error";
    }
    // The system's own words (never translated), beginning in lower case as the rest of a message.
    const char* const words = SystemErrorWords(error);
    if (!words)
        return "system error " + std::to_string(error);
    std::string reason = words;
    // The bounds check covers empty and one-letter texts.
    const auto upper = [&](size_t i) { return i < reason.size() && reason[i] >= 'A' && reason[i] <= 'Z'; };
    if (upper(0) && !upper(1))  // "Bad address", not "RPC version wrong"
        reason[0] = static_cast<char>(reason[0] - 'A' + 'a');
    return reason;
}

std::string DisplayText(const std::string& message)
{
    // Compared as unsigned so that a message ending in a non-ASCII letter, whose bytes are 128 or
    // more, also gets its full stop where char is signed.
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.')
        return message + '.';
    return message;
}

}  // namespace platform

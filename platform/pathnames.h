#pragma once
// Paths written the way the CD's tables write them ("Software\Trasownik\Trasownik.exe"), turned
// into paths of this system.

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The system's folder separator.
#ifdef _WIN32
inline constexpr char PathDelimiter = '\\';
#else
inline constexpr char PathDelimiter = '/';
#endif

// The folder part of a path: up to and including its last separator; empty for a bare name.
std::string ExtractFilePath(std::string_view path);

// The file name of a path: what follows its last separator.
std::string ExtractFileName(std::string_view path);

// The path with every backslash turned into the system's separator.
std::string SystemPath(std::string_view path);

// The "%xx" escapes of a URL's path turned into their bytes. Strict: nothing for a "%" that
// starts no escape or for an escaped NUL byte; otherwise such a "%" stays as it is.
std::optional<std::string> PercentDecoded(std::string_view text, bool strict = false);

// The folder with one separator appended, unless its last character already is one (the root
// "/" stays as it is). An empty text stays empty.
std::string IncludeTrailingPathDelimiter(std::string folder);

// The name with "." and the extension appended when its file name (after the last separator)
// has no "." of its own, as a save dialog completes a name typed without an extension.
std::string WithDefaultExtension(std::string name, std::string_view extension);

// The file a command line's output name stands for: "-" (standard output) and a name that is
// already something other than a file (a named pipe, a device such as /dev/stdout) as they are,
// any other name as the save dialog completes it (WithDefaultExtension).
std::string OutputFileName(std::string name, std::string_view extension);

// The process's current directory, absolute, as the system reports it. For a folder removed
// since, the path it had; empty when even that cannot be read.
std::string CurrentDirectory();

}  // namespace platform

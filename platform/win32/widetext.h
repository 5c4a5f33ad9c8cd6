#pragma once
// Texts at the boundary to the system's W functions: UTF-8 inside the programs, UTF-16 there.

#include <string>
#include <string_view>

namespace platform::win32 {

// The UTF-16 text of a UTF-8 one; a byte that starts no character becomes U+FFFD.
std::wstring Wide(std::string_view text);

// The UTF-8 text of a UTF-16 one; a lone surrogate becomes U+FFFD.
std::string Utf8(std::wstring_view text);

// The full path in the system's extended form ("\\?\C:\..."), which may be longer than the
// 260 characters of the plain one; a device's name ("\\.\NUL") as the system makes it full.
std::wstring ExtendedPath(const std::wstring& path);

}  // namespace platform::win32

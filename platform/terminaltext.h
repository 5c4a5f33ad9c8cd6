#pragma once
// Texts of the user (command-line arguments, file names) in messages for the terminal: control
// characters escaped so that a text cannot drive the terminal, and long texts cut short.

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Longest text of the user that a message shows whole, in characters.
inline constexpr std::size_t ShownCharacters = 200;

// A text of the user as a message on the terminal shows it: control characters (C0, DEL, C1) and
// bytes that are not UTF-8 escaped ("\x1b"), and a text longer than ShownCharacters characters
// cut there with "…".
std::string TerminalText(std::string_view text);

// A message for standard error: every text of the user in it (from `texts`) as TerminalText
// gives it, and nothing else able to drive the terminal either.
std::string TerminalMessage(std::string_view message, const std::vector<std::string>& texts);

}  // namespace platform

#pragma once
// UTF-8, the encoding of every text inside the programs: where a character starts and ends, and
// a code point written as its bytes.

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// Whether the byte continues a character instead of starting one.
constexpr bool ContinuationByte(char byte)
{
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

// The length of the well-formed UTF-8 sequence at the start of `text`, or 0 when none starts
// there (a stray byte, a sequence cut short, an overlong form, a surrogate, a code point beyond
// U+10FFFF).
std::size_t SequenceLength(std::string_view text);

// Where the character after the one at byte `i` starts: past the byte and its continuation
// bytes, however well-formed they are.
std::size_t NextCharacter(std::string_view text, std::size_t i);

// Where the character holding byte `i` starts (`i` itself at the end of the text).
std::size_t CharacterStart(std::string_view text, std::size_t i);

// Appends the code point (up to U+FFFF) as UTF-8.
void AppendUtf8(std::string& text, char32_t code);

}  // namespace platform

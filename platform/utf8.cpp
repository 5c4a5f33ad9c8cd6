/*
 * Finds character boundaries in UTF-8 and encodes code points. Only the length check validates a
 * sequence; the two functions that step through text look at continuation bytes alone, so they
 * also get across malformed text.
 */
#include "platform/utf8.h"

namespace platform {

std::size_t SequenceLength(std::string_view text)
{
    if (text.empty())
        return 0;
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    // 0xC0 and 0xC1 could only begin overlong forms, and 0xF5 upwards only code points beyond
    // U+10FFFF, so they give 0 as a stray continuation byte does.
    const std::size_t length = lead < 0x80                  ? 1
                               : lead >= 0xC2 && lead < 0xE0 ? 2
                               : lead >= 0xE0 && lead < 0xF0 ? 3
                               : lead >= 0xF0 && lead < 0xF5 ? 4
                                                             : 0;
    if (length == 0 || length > text.size())
        return 0;
    for (std::size_t i = 1; i < length; ++i)
        if (!ContinuationByte(text[i]))
            return 0;
    // Overlong forms, surrogates and code points beyond U+10FFFF are not characters.
    if ((lead == 0xE0 && byte(1) < 0xA0) || (lead == 0xED && byte(1) >= 0xA0) ||
        (lead == 0xF0 && byte(1) < 0x90) || (lead == 0xF4 && byte(1) >= 0x90))
        return 0;
    return length;
}

std::size_t NextCharacter(std::string_view text, std::size_t i)
{
    // Moves at least one byte, so a loop always advances; with `i` at the text's end the result
    // lies past it.
    ++i;
    while (i < text.size() && ContinuationByte(text[i]))
        ++i;
    return i;
}

std::size_t CharacterStart(std::string_view text, std::size_t i)
{
    if (i >= text.size())
        return i;
    // Stops at byte 0 even if that is a continuation byte too.
    while (i > 0 && ContinuationByte(text[i]))
        --i;
    return i;
}

void AppendUtf8(std::string& text, char32_t code)
{
    if (code < 0x80) {
        text += char(code);
    } else if (code < 0x800) {
        text += char(0xC0 | (code >> 6));
        text += char(0x80 | (code & 0x3F));
    } else {
        // U+2026 becomes E2 80 A6: its top 4 bits, then two groups of 6.
        text += char(0xE0 | (code >> 12));
        text += char(0x80 | ((code >> 6) & 0x3F));
        text += char(0x80 | (code & 0x3F));
    }
}

}  // namespace platform

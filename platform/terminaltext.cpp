/*
 * Walks text one UTF-8 character at a time and writes control characters and malformed bytes as
 * hex escapes. For a message, the user's texts in it are found first, so that each is escaped and
 * cut by itself.
 */
#include "platform/terminaltext.h"

#include "platform/utf8.h"

#include <algorithm>

namespace platform {

namespace {

std::string Hex(unsigned char byte)
{
    static const char digits[] = "0123456789abcdef";
    return {'\\', 'x', digits[byte >> 4], digits[byte & 15]};
}

}  // namespace

std::string TerminalText(std::string_view text)
{
    std::string shown;
    for (size_t characters = 0; !text.empty(); ++characters) {
        // Tested before the next character is taken, so a text of exactly 200 stays whole. An
        // escaped byte counts as one character, though it shows as four.
        if (characters == ShownCharacters)
            return shown + "…";
        const size_t length = SequenceLength(text);
        const unsigned char lead = static_cast<unsigned char>(text[0]);
        if (length == 0 || lead < 0x20 || lead == 0x7F) {
            shown += Hex(lead);
        } else if (length == 2 && lead == 0xC2 && static_cast<unsigned char>(text[1]) < 0xA0) {
            shown += Hex(lead) + Hex(static_cast<unsigned char>(text[1]));
        } else {
            shown += text.substr(0, length);
        }
        text.remove_prefix(length ? length : 1);
    }
    return shown;
}

std::string TerminalMessage(std::string_view message, const std::vector<std::string>& texts)
{
    std::string shown;
    while (!message.empty()) {
        // The longest match wins: with "a" and "ab" in the list, "ab" is taken as one text.
        // Elsewhere a single character is passed on, so the message's own words are never cut.
        const std::string* longest = nullptr;
        for (const std::string& text : texts)
            if (!text.empty() && message.substr(0, text.size()) == text &&
                (!longest || text.size() > longest->size()))
                longest = &text;
        const size_t length = longest ? longest->size() : std::max<size_t>(SequenceLength(message), 1);
        shown += TerminalText(message.substr(0, length));
        message.remove_prefix(length);
    }
    return shown;
}

}  // namespace platform

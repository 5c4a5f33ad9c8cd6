#include "platform/terminaltext.h"

#include <algorithm>

namespace platform {

namespace {

// The length of the UTF-8 sequence starting at `text`, or 0 when it is not a valid one.
size_t SequenceLength(std::string_view text)
{
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    const size_t length = lead < 0x80 ? 1 : lead >= 0xC2 && lead < 0xE0 ? 2
                          : lead >= 0xE0 && lead < 0xF0              ? 3
                          : lead >= 0xF0 && lead < 0xF5              ? 4
                                                                     : 0;
    if (length == 0 || length > text.size())
        return 0;
    for (size_t i = 1; i < length; ++i)
        if ((byte(i) & 0xC0) != 0x80)
            return 0;
    // Overlong forms, surrogates and code points beyond U+10FFFF are not characters.
    if ((lead == 0xE0 && byte(1) < 0xA0) || (lead == 0xED && byte(1) >= 0xA0) ||
        (lead == 0xF0 && byte(1) < 0x90) || (lead == 0xF4 && byte(1) >= 0x90))
        return 0;
    return length;
}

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

// Where UTF-8 characters start and end, and code points written as UTF-8.

#include "platform/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A length of 0 stands for an empty text and for a malformed start alike. Only the first character
// is measured, so "€x" gives 3, not 4.
TEST(Utf8, SequenceLengthTakesOnlyWellFormedCharacters)
{
    const struct {
        const char* what;
        std::string text;
        size_t length;
    } cases[] = {
        {"empty", "", 0},
        {"ASCII", "a", 1},
        {"two bytes", "ż", 2},
        {"three bytes", "€x", 3},
        {"four bytes", "\xF0\x9F\x98\x80", 4},
        {"a continuation byte alone", "\x80" "a", 0},
        {"cut short", "\xE2\x82", 0},
        {"a lead byte before ASCII", "\xC5" "a", 0},
        {"overlong two bytes", "\xC0\xAF", 0},
        {"overlong three bytes", "\xE0\x80\xAF", 0},
        {"overlong four bytes", "\xF0\x8F\xBF\xBF", 0},
        {"surrogate", "\xED\xA0\x80", 0},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", 0},
        {"never a lead byte", "\xFF", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(platform::SequenceLength(c.text), c.length);
    }
}

TEST(Utf8, CharactersAreSteppedOverWholeInBothDirections)
{
    // The literal is split because a hex escape takes in all the hex digits after it, b included.
    // The lead bytes of ż and € are at 1 and 3, the stray byte at 6, b at 7.
    const std::string text = "aż€\x80" "b";  // a, ż (2), € (3), a stray continuation byte, b
    EXPECT_EQ(platform::NextCharacter(text, 0), 1u);
    EXPECT_EQ(platform::NextCharacter(text, 1), 3u);
    // The stray byte goes with the character before it.
    EXPECT_EQ(platform::NextCharacter(text, 3), 7u);
    EXPECT_EQ(platform::NextCharacter(text, 7), 8u);
    EXPECT_EQ(platform::CharacterStart(text, 2), 1u);
    // From the stray byte the way back leads to €, matching the step from 3 to 7 above.
    EXPECT_EQ(platform::CharacterStart(text, 6), 3u);
    EXPECT_EQ(platform::CharacterStart(text, 7), 7u);
    EXPECT_EQ(platform::CharacterStart(text, text.size()), text.size());
    // With no lead byte to find, the search ends at the start of the text.
    EXPECT_EQ(platform::CharacterStart("\x80\x80", 1), 0u);
}

TEST(Utf8, CodePointsAreWrittenInTheirShortestForm)
{
    std::string text;
    // The codes straddle the length limits: U+007F takes one byte and U+0080 two, U+07FF two and
    // U+0800 three. Each call appends, so the order here is the order of the expected bytes.
    for (char32_t code : {U'a', U'\x7F', U'\x80', U'ż', U'\x7FF', U'\x800', U'€', U'\xFFFD'})
        platform::AppendUtf8(text, code);
    EXPECT_EQ(text, "a\x7F\xC2\x80ż\xDF\xBF\xE0\xA0\x80€\xEF\xBF\xBD");
}

}  // namespace

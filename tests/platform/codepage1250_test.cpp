// The code page of the programs' 8-bit texts, mapped to Unicode.

#include "platform/codepage1250.h"

#include <gtest/gtest.h>

namespace {

using platform::Cp1250ToUnicode;

// Checks the 8-bit to Unicode mapping on ASCII, Polish letters, signs and the last code, 0xFF; a
// code without a character, such as 0x81, gives 0.
TEST(Cp1250, MapsLettersAndLeavesGapsEmpty)
{
    const struct {
        unsigned char code;
        char32_t unicode;
    } cases[] = {
        {0x41, U'A'},    {0xB3, U'ł'},    {0xA3, U'Ł'},    {0xB9, U'ą'}, {0x9C, U'ś'},
        {0x8A, U'Š'},    {0x80, U'€'},    {0xFF, U'\u02D9'}, {0x20, U' '}, {0x81, 0},
        {0x83, 0},       {0x88, 0},       {0x90, 0},       {0x98, 0},
    };
    // The code is printed as a number, since many have no readable character.
    for (const auto& c : cases)
        EXPECT_EQ(Cp1250ToUnicode(c.code), c.unicode) << "code " << int(c.code);
}

}  // namespace

#pragma once
// The code page the programs' 8-bit texts are written in (label characters, face names): code
// page 1250, mapped to Unicode.

namespace platform {

// The Unicode character of a code page 1250 byte; 0 for a code with no character.
char32_t Cp1250ToUnicode(unsigned char code);

}  // namespace platform

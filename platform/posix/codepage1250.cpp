// The code page 1250 table: all 256 byte values mapped once through glibc's iconv.
#include "platform/codepage1250.h"

#include <iconv.h>

#include <array>
#include <cstddef>

namespace platform {

namespace {

// Filled by its constructor; a byte that iconv cannot convert, or every byte when the converter
// cannot be opened, keeps code 0.
struct TCp1250Table {
    std::array<char32_t, 256> Codes{};
    TCp1250Table()
    {
        iconv_t cd = iconv_open("UTF-32LE", "CP1250");
        if (cd == reinterpret_cast<iconv_t>(-1))
            return;
        for (int b = 0; b < 256; ++b) {
            char in = static_cast<char>(b);
            unsigned char out[4] = {};
            char* inPtr = &in;
            char* outPtr = reinterpret_cast<char*>(out);
            size_t inLeft = 1, outLeft = sizeof out;
            // Resets the converter, so a failed byte leaves no state for the next.
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            // Puts the little-endian bytes together: 0xA5 yields 04 01 00 00, which is U+0104.
            if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<size_t>(-1) && outLeft == 0)
                Codes[b] = out[0] | out[1] << 8 | out[2] << 16 | static_cast<char32_t>(out[3]) << 24;
        }
        iconv_close(cd);
    }
};

}  // namespace

char32_t Cp1250ToUnicode(unsigned char code)
{
    // Built on the first call; C++ makes this initialisation thread-safe.
    static const TCp1250Table table;
    return table.Codes[code];
}

}  // namespace platform

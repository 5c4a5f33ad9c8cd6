// The code page 1250 table: all 256 byte values mapped once through the system's own table.
#include "platform/codepage1250.h"

#include <windows.h>

#include <array>

namespace platform {

namespace {

struct TCp1250Table {
    std::array<char32_t, 256> Codes{};
    TCp1250Table()
    {
        for (int b = 0; b < 256; ++b) {
            const char in = static_cast<char>(b);
            wchar_t out = 0;
            // The system passes the code page's unassigned bytes through as C1 controls: they
            // are no characters of it.
            if (MultiByteToWideChar(1250, MB_ERR_INVALID_CHARS, &in, 1, &out, 1) == 1 &&
                !(out >= 0x80 && out < 0xA0))
                Codes[b] = out;
        }
    }
};

}  // namespace

char32_t Cp1250ToUnicode(unsigned char code)
{
    static const TCp1250Table table;
    return table.Codes[code];
}

}  // namespace platform

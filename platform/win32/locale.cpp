#include "platform/locale.h"

#include <windows.h>

namespace platform {

char DecimalSeparator()
{
    // The length counts the terminating character: 2 for a separator of one character.
    wchar_t separator[8] = {};
    const int length = GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, separator, 8);
    return length == 2 && separator[0] > 0 && separator[0] < 0x80 ? static_cast<char>(separator[0]) : '.';
}

}  // namespace platform

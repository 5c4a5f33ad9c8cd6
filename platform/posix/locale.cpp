/*
 * Reads the user's decimal separator through a temporary locale object, leaving the process's own
 * locale unchanged.
 */
#include "platform/locale.h"

#include <langinfo.h>
#include <locale.h>

#include <cstring>

namespace platform {

char DecimalSeparator()
{
    locale_t numeric = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(0));
    if (numeric == static_cast<locale_t>(0))
        return '.';
    const char* radix = nl_langinfo_l(RADIXCHAR, numeric);
    // Copied before freelocale; a multibyte separator falls back to '.'.
    const char separator = (radix && std::strlen(radix) == 1) ? radix[0] : '.';
    freelocale(numeric);
    return separator;
}

}  // namespace platform

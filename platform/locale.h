#pragma once
// The decimal separator of the user's numeric locale.

namespace platform {

// The separator of the user's numeric locale, read anew on every call: on Linux the locale named
// by LC_ALL, LC_NUMERIC or LANG (in that order), "," for pl_PL.UTF-8, "." for C.UTF-8; on
// Windows the user's regional settings. A locale that is not installed, or whose separator is
// not a single ASCII character, gives ".".
char DecimalSeparator();

}  // namespace platform

#pragma once
// The decimal separator of the user's numeric locale.

namespace platform {

// The separator of the locale named by LC_ALL, LC_NUMERIC or LANG (in that order), read anew on
// every call: "," for pl_PL.UTF-8, "." for C.UTF-8. A locale that is not installed, or whose
// separator is not a single byte, gives ".".
char DecimalSeparator();

}  // namespace platform

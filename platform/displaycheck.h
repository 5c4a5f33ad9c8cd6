#pragma once
// Whether the X display the toolkit will open can be reached, checked before any window is made,
// so that a program without one says so in plain words instead of the toolkit ending it.

#include <string>

namespace platform {

// Why the X display named by DISPLAY cannot be reached ("cannot open display \":777\""), or an
// empty text when it can.
std::string XDisplayProblem();

// Says "program: <problem>." on standard error and returns false when the display cannot be
// reached; true when it can.
bool XDisplayReachable(const std::string& program);

}  // namespace platform

#pragma once
// A window of the system as its back end made it (FLTK's window; on Windows the window's HWND),
// for code that only passes a window along: the window a job beside belongs to, the progress
// box, an open message box. It is opaque here; each back end's windowhandle.h turns it into its
// own window and back. It owns nothing: whoever made the window destroys it.

namespace platform {

struct TWindowHandle;

}  // namespace platform

#pragma once
// The neutral window handle and a window of the system by its HWND, one for the other.

#include "platform/windowhandle.h"

#include <windows.h>

namespace platform::win32 {

inline HWND HwndOf(TWindowHandle* window)
{
    return reinterpret_cast<HWND>(window);
}

inline TWindowHandle* HandleOf(HWND window)
{
    return reinterpret_cast<TWindowHandle*>(window);
}

}  // namespace platform::win32

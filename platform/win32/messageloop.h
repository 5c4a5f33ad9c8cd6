#pragma once
// The Windows message loop's side of the last-resort guard. A window procedure is called by the
// system, and an error must not unwind through the system's frames: the procedure runs its
// handler through LoopGuarded, which keeps an error that escapes it for the loop; the loop,
// once DispatchMessageW has returned, shows it in the error box and counts it.

#include <exception>

namespace platform::win32 {

// Runs fn; an error leaving it is kept for the message loop instead of propagating.
template <class F>
void LoopGuarded(F&& fn) noexcept
{
    void KeepForLoop(std::exception_ptr error) noexcept;
    try {
        fn();
    } catch (...) {
        KeepForLoop(std::current_exception());
    }
}

// Keeps an error for the loop (the first one, until the loop has taken it).
void KeepForLoop(std::exception_ptr error) noexcept;

}  // namespace platform::win32

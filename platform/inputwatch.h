#pragma once
// Hearing of the user's input to any window of the program: a key, a mouse button, a pointer
// move or a wheel turn, before the window it goes to handles it.

#include <functional>

namespace platform {

class TInputWatch {
public:
    // `input` runs for each such event while the watch lives; it must not throw.
    explicit TInputWatch(std::function<void()> input);
    ~TInputWatch();
    TInputWatch(const TInputWatch&) = delete;
    TInputWatch& operator=(const TInputWatch&) = delete;

private:
    std::function<void()> m_input;
};

}  // namespace platform

#pragma once
// Windows of a test's own under Wine, and the thread's message loop run until a condition holds:
//
//   testsupport::TopWindow window(320, 240);       // shown, its client area 320 x 240
//   TOGLPanel panel(window.Handle(), 10, 10, 200, 150);
//   ASSERT_TRUE(testsupport::PumpUntil([&] { return panel.GLPaints() >= 3; }));
//   testsupport::RealInput(L"mousemove 60 60 mousedown 1 mouseup 1");   // through the X server

#include <functional>
#include <string>

struct HWND__;

namespace testsupport {

// A plain top-level window without a frame, shown at once; destroyed with the object.
class TopWindow {
public:
    TopWindow(int clientWidth, int clientHeight);
    ~TopWindow();
    TopWindow(const TopWindow&) = delete;
    TopWindow& operator=(const TopWindow&) = delete;
    HWND__* Handle() const { return m_window; }

private:
    HWND__* m_window;
};

// Dispatches the thread's messages until `condition` holds; false when it does not within `ms`
// milliseconds. Waits for messages without spinning.
bool PumpUntil(const std::function<bool()>& condition, int ms = 10000);

// Real input through the X server that Wine draws on (XTEST, by xdotool started as a Unix
// program): `commands` are xdotool's, in the X screen's coordinates, which are Wine's screen
// coordinates. It does not wait: a test waits for what the input does. False when xdotool could
// not be started.
bool RealInput(const std::wstring& commands);

}  // namespace testsupport

#pragma once
// Watches for message boxes while a test runs the event loop (also inside the loops of the boxes
// themselves). Every box is recorded (caption, text, icon, buttons) and answered with its first
// button once it has been open for `keepOpenMs`.
//
//   BoxWatcher boxes;
//   ... something that shows an error ...
//   ASSERT_TRUE(boxes.WaitForBoxes(1));
//   EXPECT_EQ(boxes.seen[0].text, "Stream write error.");

#include "platform/messagebox.h"

#include <chrono>
#include <functional>
#include <string>
#include <vector>


namespace testsupport {

class BoxWatcher {
public:
    // onOpen runs once per box, as soon as it is seen; onClose right before it is answered.
    explicit BoxWatcher(int keepOpenMs = 0, std::function<void()> onOpen = {},
                        std::function<void()> onClose = {});
    ~BoxWatcher();
    BoxWatcher(const BoxWatcher&) = delete;
    BoxWatcher& operator=(const BoxWatcher&) = delete;

    // The boxes seen so far, in order.
    std::vector<platform::TOpenBox> seen;

    // Runs the event loop until `count` boxes have been seen, at most timeoutMs.
    bool WaitForBoxes(size_t count, int timeoutMs = 10000);

    // Boxes on the screen right now.
    static int VisibleBoxes();

private:
    static void Poll(void* self);

    int m_keepOpenMs;
    std::function<void()> m_onOpen;
    std::function<void()> m_onClose;
    int m_lastRecorded = 0;  // the serial of the newest box recorded
    int m_lastAnswered = 0;  // the serial of the newest box answered
    std::chrono::steady_clock::time_point m_openedAt;
};

// Answers the next file dialog with `path` (as if typed and confirmed); the path it offered goes
// to `offered`, its file types to `filter`.
void AnswerFileDialog(const std::string& path, std::string* offered = nullptr, std::string* filter = nullptr);

}  // namespace testsupport

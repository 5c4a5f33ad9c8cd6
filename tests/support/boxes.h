#pragma once
// Message boxes and file dialogs answered as a user answers them: with the mouse on a button or
// a key, through the X server (screen.h), on the box's window on the screen.
//
// BoxWatcher watches for boxes while a test runs the event loop (also inside the loops of the
// boxes themselves). Every box is recorded (caption, text, icon, buttons) and answered, once it
// has been open for `keepOpenMs`, by `answer`: a click on its first button unless told otherwise.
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

class Fl_File_Chooser;
class Fl_Window;

namespace testsupport {

// A click on the button captioned `label` in the window (a box, a dialog), once the window is on
// the screen. False when it has no such button.
bool ClickButtonIn(const Fl_Window* window, const std::string& label);
// A key pressed with the pointer resting on the window (keys go to the window under it).
void PressKeyOn(const Fl_Window* window, int key, bool alt = false);

// One way a user answers a window, for tables of them: a click on a button, or a key.
struct Answer {
    std::string name;
    std::function<void(const Fl_Window*)> give;
};
Answer AnswerByClick(const std::string& label);
Answer AnswerByKey(const std::string& name, int key);

// The same for an open message box: its button `index`, or a key.
void ClickBoxButton(const platform::TOpenBox& box, int index);
void PressBoxKey(const platform::TOpenBox& box, int key, bool alt = false);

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

    // How each box is answered, once it is on the screen.
    std::function<void(const platform::TOpenBox&)> answer = [](const platform::TOpenBox& box) {
        ClickBoxButton(box, 0);
    };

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
    bool m_answering = false;  // the answer's input runs the event loop, and this poll in it
    std::chrono::steady_clock::time_point m_openedAt;
};

// Runs `answer` once the next file dialog is on the screen, with the pointer resting on it; the
// path it offered goes to `offered`, its file types to `filter`.
void OnNextFileDialog(std::function<void(Fl_File_Chooser&)> answer, std::string* offered = nullptr,
                      std::string* filter = nullptr);
// Answers the next file dialog as a user would: the pointer onto the dialog, Ctrl+A over the
// name field, `path` typed key by key and Enter. The path it offered goes to `offered`, its file
// types to `filter`. A name the dialog offers to complete is taken away with Delete first.
void AnswerFileDialog(const std::string& path, std::string* offered = nullptr, std::string* filter = nullptr);
// The same without Ctrl+A: `typed` takes the place of what the dialog selected at its start.
void TypeIntoFileDialog(const std::string& typed);
// Answers the next file dialog with `answer` (a key, or a click on "OK" or "Anuluj"), after
// typing `path` as AnswerFileDialog does, unless it is empty.
void AnswerFileDialog(const Answer& answer, const std::string& path);
// Closes the next file dialog with Escape.
void CancelFileDialog();

}  // namespace testsupport

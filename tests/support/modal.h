#pragma once
// Watches for modal windows while a test runs the event loop (also inside the loops of the
// modal windows themselves). Every message box is recorded (caption, text, icon, buttons) and
// answered with its OK button (without one: as Escape would) once it has been open for
// `keepOpenMs`; other modal dialogs (the save dialog, say) are handed, in order, to the answers
// queued with AnswerNext.
//
//   ModalWatcher boxes;
//   ... something that shows an error ...
//   ASSERT_TRUE(boxes.WaitForBoxes(1));
//   EXPECT_EQ(boxes.seen[0].text, "Stream write error.");
//
//   boxes.AnswerNext<QFileDialog>([](QFileDialog* dialog) { ... });
//
// A queued answer whose dialog never opened is reported as a failure when the watcher ends.

#include <QDialog>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <deque>
#include <functional>
#include <vector>

namespace testsupport {

struct SeenBox {
    QString caption;
    QString text;
    QMessageBox::Icon icon;
    QMessageBox::StandardButtons buttons;
};

class ModalWatcher {
public:
    // onOpen runs once per message box, as soon as it is seen; onClose right before it is closed.
    explicit ModalWatcher(int keepOpenMs = 0, std::function<void()> onOpen = {},
                          std::function<void()> onClose = {});
    ~ModalWatcher();
    ModalWatcher(const ModalWatcher&) = delete;
    ModalWatcher& operator=(const ModalWatcher&) = delete;

    // The message boxes seen so far, in order.
    std::vector<SeenBox> seen;

    // Runs the event loop until `count` message boxes have been seen, at most timeoutMs.
    bool WaitForBoxes(size_t count, int timeoutMs = 10000);

    // Hands the next modal dialog of type T that opens to `answer`, which must close it.
    template <class T>
    void AnswerNext(std::function<void(T*)> answer)
    {
        m_answers.push_back({T::staticMetaObject.className(), [answer](QDialog* dialog) {
                                 if (auto* typed = qobject_cast<T*>(dialog))
                                     answer(typed);
                                 return qobject_cast<T*>(dialog) != nullptr;
                             }});
    }

    // Answers the next file dialog: checks that it saves (or opens) and offers `filter`
    // ("Win32 Bitmap (*.bmp)"), remembers the name it offered, then sets `typed` as the name
    // and presses Enter (set rather than typed: a completion list popping up would take the
    // Enter).
    void AnswerFileDialog(QFileDialog::AcceptMode mode, const QString& filter, const QString& typed,
                          QString* offered = nullptr);

    // Message boxes on the screen right now.
    static int VisibleBoxes();

private:
    struct Answer {
        const char* type;
        std::function<bool(QDialog*)> handle;
    };
    void Poll();

    int m_keepOpenMs;
    std::function<void()> m_onOpen;
    std::function<void()> m_onClose;
    std::deque<Answer> m_answers;
    QTimer m_timer;
    QPointer<QMessageBox> m_current;
    QPointer<QDialog> m_answered;
    QElapsedTimer m_open;
};

}  // namespace testsupport

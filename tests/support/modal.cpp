/*
 * Polls for the active modal window from a timer, which keeps firing inside the nested loops of
 * modal windows. Message boxes are recorded in `seen` and closed by a button click; another dialog
 * takes the oldest queued answer. The callbacks and answers run inside Poll, so they may close or
 * delete the very window being handled, and the pointers to it are QPointers for that reason.
 */
#include "modal.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace testsupport {

ModalWatcher::ModalWatcher(int keepOpenMs, std::function<void()> onOpen, std::function<void()> onClose)
    : m_keepOpenMs(keepOpenMs), m_onOpen(std::move(onOpen)), m_onClose(std::move(onClose))
{
    QObject::connect(&m_timer, &QTimer::timeout, [this] { Poll(); });
    m_timer.start(10);
}

ModalWatcher::~ModalWatcher()
{
    for (const Answer& answer : m_answers)
        ADD_FAILURE() << "no " << answer.type << " appeared";
}

bool ModalWatcher::WaitForBoxes(size_t count, int timeoutMs)
{
    return QTest::qWaitFor([&] { return seen.size() >= count; }, timeoutMs);
}

void ModalWatcher::AnswerFileDialog(QFileDialog::AcceptMode mode, const QString& filter, const QString& typed,
                                    QString* offered)
{
    // Everything is captured by copy, as the answer runs long after this call has returned.
    // `offered` is copied as a pointer, so its target must live until the dialog has been
    // answered.
    AnswerNext<QFileDialog>([=](QFileDialog* dialog) {
        EXPECT_EQ(dialog->acceptMode(), mode);
        EXPECT_EQ(dialog->nameFilters(), QStringList{filter});
        auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(name, nullptr);
        if (offered)
            *offered = dialog->selectedFiles().value(0);
        name->setText(typed);
        QTest::keyClick(name, Qt::Key_Return);
    });
}

int ModalWatcher::VisibleBoxes()
{
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<QMessageBox*>(w) && w->isVisible())
            ++n;
    return n;
}

void ModalWatcher::Poll()
{
    // A dialog that closed may be shown again (the same object) and is then answered anew.
    if (m_answered && !m_answered->isVisible())
        m_answered = nullptr;
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible())
        return;
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        if (box != m_current) {
            m_current = box;
            m_open.start();
            // Recorded before onOpen runs, so the callback already finds the box as the last entry
            // of `seen`.
            seen.push_back({box->windowTitle(), box->text(), box->icon(), box->standardButtons()});
            if (m_onOpen)
                m_onOpen();
        }
        // With a keepOpenMs of 0 the box is closed in the same poll that first saw it.
        if (m_current && m_open.elapsed() >= m_keepOpenMs) {
            if (m_onClose)
                m_onClose();
            // Checked again because onClose may have deleted the box, which sets m_current to
            // null.
            if (m_current) {
                // OK; a box without one is closed as Escape would close it.
                QAbstractButton* button = m_current->button(QMessageBox::Ok);
                if (!button)
                    button = m_current->escapeButton();
                if (!button && !m_current->buttons().isEmpty())
                    button = m_current->buttons().front();
                if (button)
                    button->click();
            }
        }
        return;
    }
    auto* dialog = qobject_cast<QDialog*>(modal);
    if (!dialog || dialog == m_answered || m_answers.empty())
        return;
    // The dialog is marked and its answer copied and removed before the handler runs: a handler
    // that runs the event loop lets Poll in again, which would otherwise give the same answer
    // twice.
    m_answered = dialog;
    const Answer answer = m_answers.front();
    m_answers.pop_front();
    if (!answer.handle(dialog))
        ADD_FAILURE() << "expected a " << answer.type << ", got a "
                      << dialog->metaObject()->className();
}

}  // namespace testsupport

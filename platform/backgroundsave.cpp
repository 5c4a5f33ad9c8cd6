/*
 * Writes a file on a helper thread while the window's thread keeps running its event loop. Start
 * launches the thread and a delay timer; the timer brings up the cursor and box, and the thread's
 * last act queues End, which joins it, resets the state and reports the outcome. A joinable thread
 * is what marks a save as running, so that lasts until End, even after the writing is over.
 */
#include "platform/backgroundsave.h"

#include "platform/appshell.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace platform {

TBackgroundSave::TBackgroundSave(QWidget* window) : m_window(window)
{
    m_showLater.setSingleShot(true);
    connect(&m_showLater, &QTimer::timeout, this, [this] { ShowProgress(); });
}

TBackgroundSave::~TBackgroundSave()
{
    // Cancel comes before join, or a stalled target would hold up the destructor. The thread uses
    // m_cancel and m_error, so it must be gone before the members are.
    if (m_thread.joinable()) {
        m_cancel->Cancel();
        m_thread.join();
    }
    if (m_cursorShown)
        QApplication::restoreOverrideCursor();
}

void TBackgroundSave::Start(const std::string& path, TContent content)
{
    if (Running())
        return;
    m_cancel = std::make_unique<TSaveCancel>();
    m_error = nullptr;
    m_path = path;
    // The thread gets its own copy of the path and a raw pointer to the cancel object, which
    // therefore has to stay until the join.
    m_thread = std::thread([this, path, content = std::move(content), cancel = m_cancel.get()] {
        try {
            SaveToFile(path, content, TPipeWait::FailWithoutReader, cancel);
        } catch (...) {
            // Needs no lock: End reads m_error only after joining the thread.
            m_error = std::current_exception();
        }
        QMetaObject::invokeMethod(this, [this] { End(); }, Qt::QueuedConnection);
    });
    if (SaveItem)
        SaveItem->setEnabled(false);
    m_showLater.start(ShowAfterMs);
}

void TBackgroundSave::Cancel()
{
    if (!Running())
        return;
    m_cancel->Cancel();
    if (m_label)
        m_label->setText(QStringLiteral("Anulowanie zapisu…"));
}

void TBackgroundSave::ShowProgress()
{
    if (!Running())
        return;
    QApplication::setOverrideCursor(Qt::BusyCursor);
    // Override cursors stack in Qt, so the flag pairs this one with exactly one restore, in End or
    // the destructor.
    m_cursorShown = true;
    // Built on first need and then reused; later saves only change the label.
    if (!m_box) {
        m_box = std::make_unique<QDialog>(m_window);
        // A box beside the window, not in its way: the window goes on taking input.
        m_box->setWindowModality(Qt::NonModal);
        m_box->setAttribute(Qt::WA_QuitOnClose, false);
        if (const TApplication* application = TApplication::Instance())
            m_box->setWindowTitle(application->Title());
        auto* layout = new QVBoxLayout(m_box.get());
        m_label = new QLabel(m_box.get());
        m_label->setTextFormat(Qt::PlainText);
        layout->addWidget(m_label);
        auto* bar = new QProgressBar(m_box.get());
        bar->setRange(0, 0);  // no end known: a pipe takes what its reader takes
        bar->setTextVisible(false);
        layout->addWidget(bar);
        auto* buttons = new QDialogButtonBox(m_box.get());
        buttons->addButton(QStringLiteral("Anuluj"), QDialogButtonBox::RejectRole);
        layout->addWidget(buttons);
        connect(buttons, &QDialogButtonBox::rejected, m_box.get(), &QDialog::reject);
        // "Anuluj", Escape and closing the box all stop the save.
        connect(m_box.get(), &QDialog::rejected, this, [this] { Cancel(); });
    }
    const QString name = QFile::decodeName(QByteArray::fromStdString(m_path));
    m_label->setText(QStringLiteral("Zapisywanie pliku\n") +
                     m_label->fontMetrics().elidedText(name, Qt::ElideMiddle, 400));
    m_box->show();
}

void TBackgroundSave::End()
{
    if (!m_thread.joinable())
        return;
    m_thread.join();
    // A save that ends before the timer fires shows neither cursor nor box.
    m_showLater.stop();
    if (std::exchange(m_cursorShown, false))
        QApplication::restoreOverrideCursor();
    if (m_box)
        m_box->hide();
    if (SaveItem)
        SaveItem->setEnabled(true);
    // The error moves to a local and the state is reset before reporting, because the error box
    // runs its own event loop.
    const std::exception_ptr error = std::exchange(m_error, nullptr);
    m_cancel.reset();
    // A cancel was the user's own wish: nothing to report.
    TApplication::Guarded([&] {
        try {
            if (error)
                std::rethrow_exception(error);
        } catch (const ESaveCancelled&) {
        }
    });
    emit Finished();
}

}  // namespace platform

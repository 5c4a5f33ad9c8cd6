#pragma once
// A save that runs beside the window. The file is written on a helper thread that touches only
// the content it was given and the file, so that a target that stalls (a pipe whose reader takes
// nothing, a hung network disk) cannot stop the window drawing and answering input. Once the save
// has run for a moment, a busy cursor and a small box ("Zapisywanie…" with "Anuluj") show it;
// "Anuluj" stops it, leaving the old file whole and no temporary file. The end comes back on the
// window's thread: an error box for a failure, nothing for a success or a cancel.

#include "platform/savefile.h"

#include <QObject>
#include <QTimer>

#include <exception>
#include <memory>
#include <string>
#include <thread>

class QAction;
class QDialog;
class QLabel;
class QWidget;

namespace platform {

class TBackgroundSave : public QObject {
    Q_OBJECT
public:
    // `window` owns the progress box.
    explicit TBackgroundSave(QWidget* window);
    // A save still running is cancelled, and its thread waited for (a cancel wakes a writer
    // waiting for a pipe at once).
    ~TBackgroundSave() override;
    TBackgroundSave(const TBackgroundSave&) = delete;
    TBackgroundSave& operator=(const TBackgroundSave&) = delete;

    // Writes the content to `path` on the helper thread (SaveToFile; a pipe nobody reads is
    // refused). `content` runs on that thread: it must own everything it reads.
    void Start(const std::string& path, TContent content);

    // The menu item that saves: unavailable while a save runs, so that saves never overlap.
    QAction* SaveItem = nullptr;

    bool Running() const { return m_thread.joinable(); }
    // Asks the running save to stop; its end still comes through Finished.
    void Cancel();

    // How long a save runs before the busy cursor and the progress box show.
    static constexpr int ShowAfterMs = 300;

    // The progress box, once it has been made (for tests).
    QDialog* ProgressBox() const { return m_box.get(); }

signals:
    // On the window's thread, after the save ended and its error (if any) was shown.
    void Finished();

private:
    void ShowProgress();
    void End();

    QWidget* m_window;
    std::thread m_thread;
    std::unique_ptr<TSaveCancel> m_cancel;
    std::exception_ptr m_error;  // set by the helper thread before it ends
    std::string m_path;
    QTimer m_showLater;
    bool m_cursorShown = false;
    std::unique_ptr<QDialog> m_box;
    QLabel* m_label = nullptr;
};

}  // namespace platform

#pragma once
// Work beside the window: a job that can take longer than a frame (building a huge scan, reading
// or writing a file) runs on a helper thread that touches only the memory it was given and files,
// so that the window goes on drawing and answering input. Its error is captured; its end runs on
// the window's thread, inside the application's guard. Once it has run for a moment, the window
// shows the busy cursor and, for a job that says what it does, a small box with the text and
// "Anuluj", which asks the job to stop.
//
//   auto scan = std::make_shared<TLicz>();
//   Work.Start([scan, v](const platform::TSaveCancel&) { *scan = BuildScan(v); },
//              [this, scan](std::exception_ptr error) {
//                  if (error) std::rethrow_exception(error);  // shown by the guard
//                  SunScan = std::move(*scan);
//              });

#include "platform/application.h"
#include "platform/savefile.h"
#include "platform/windowhandle.h"

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace platform {

class TForm;

class TBesideWork {
public:
    // The busy cursor and the progress box belong to `window`.
    explicit TBesideWork(TWindowHandle* window);
    explicit TBesideWork(const TForm* form);
    // A job still running is asked to stop, and waited for (a cancel wakes a writer waiting for
    // a pipe at once); its end does not run.
    ~TBesideWork();
    TBesideWork(const TBesideWork&) = delete;
    TBesideWork& operator=(const TBesideWork&) = delete;

    using TWork = std::function<void(const TSaveCancel& cancel)>;
    using TFinish = std::function<void(std::exception_ptr error)>;

    // Starts `work` on the helper thread; false, and nothing started, while a job runs. `finish`
    // runs on the window's thread once the work has ended, with the error it raised (null for
    // none); a job that ended by its cancel (ESaveCancelled) is quiet when finish rethrows it.
    // `progress`: the text of the progress box ("Zapisywanie pliku\n<name>"); empty: no box.
    bool Start(TWork work, TFinish finish, std::string progress = {});

    // Saves `content` as the file `path` beside the window (SaveToFile; a pipe nobody reads is
    // refused), with the progress box "Zapisywanie pliku" and its name. A failure goes to the error
    // display; a cancel that came after the file was already written says that it was saved.
    // `saved` runs on the window's thread after a save that wrote the file; `ended` after any
    // save, before its error or its late cancel is reported.
    bool StartSave(const std::string& path, TContent content, std::function<void()> saved = {},
                   std::function<void()> ended = {});

    bool Running() const { return m_thread.joinable(); }
    // Runs on the window's thread after every job's end, once its finish has run (a window gives
    // back here what it held back while the job ran).
    std::function<void()> Ended;
    // Asks the running job to stop; its end still comes through finish.
    void Cancel();

    // How long a job runs before the busy cursor and the progress box show.
    static constexpr double ShowAfterSeconds = 0.3;

    // Whether the job that ends now (inside finish) or ended last was asked to stop.
    bool CancelAsked() const { return m_cancelAsked; }

    // The progress box, while it is shown (for tests), and its text.
    TWindowHandle* ProgressBox() const;
    std::string ProgressText() const;

private:
    static void ShowLater(void* self);
    void ShowProgress();
    void End();

    TWindowHandle* m_window = nullptr;
    const TForm* m_form = nullptr;
    // The form's window, once it has one.
    TWindowHandle* Window() const;
    TLifetime m_lifetime;
    std::thread m_thread;
    std::unique_ptr<TSaveCancel> m_cancel;
    std::exception_ptr m_error;  // set by the helper thread before it ends
    TFinish m_finish;
    std::string m_progress;
    bool m_cursorShown = false;
    bool m_cancelAsked = false;
    // The progress box: its window and its text, made by the back end.
    struct TProgressBox;
    std::unique_ptr<TProgressBox> m_box;
};

}  // namespace platform

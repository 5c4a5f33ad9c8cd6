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

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <thread>

class Fl_Window;
class Fl_Box;
class Fl_Widget;

namespace platform {

class TBesideWork {
public:
    // The busy cursor and the progress box belong to `window`.
    explicit TBesideWork(Fl_Window* window);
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
    // `cancelling`: the box's text once the job was asked to stop, until it has ended.
    bool Start(TWork work, TFinish finish, std::string progress = {}, std::string cancelling = "Anulowanie…");

    bool Running() const { return m_thread.joinable(); }
    // Asks the running job to stop; its end still comes through finish. The box stays, saying
    // that the job is being stopped, until the job has ended.
    void Cancel();
    // Whether the job whose end is running (or the one running) was asked to stop: a job that
    // ends without ESaveCancelled then came to its end before it saw the request.
    bool CancelAsked() const { return m_cancelAsked; }

    // How long a job runs before the busy cursor and the progress box show.
    static constexpr double ShowAfterSeconds = 0.3;

    // The progress box, while it is shown (for tests).
    Fl_Window* ProgressBox() const;

private:
    static void ShowLater(void* self);
    void ShowProgress();
    void End();

    Fl_Window* m_window;
    TLifetime m_lifetime;
    std::thread m_thread;
    std::unique_ptr<TSaveCancel> m_cancel;
    std::exception_ptr m_error;  // set by the helper thread before it ends
    TFinish m_finish;
    std::string m_progress;
    std::string m_cancelling;
    bool m_cancelAsked = false;
    bool m_cursorShown = false;
    std::unique_ptr<Fl_Window> m_box;
    Fl_Box* m_label = nullptr;
    Fl_Widget* m_cancelButton = nullptr;
};

}  // namespace platform

/*
 * Runs one job at a time on a helper thread while the window goes on working, and hands its
 * outcome back through the application's queue. Start launches the thread and a timer; if the job
 * outlasts the timer, ShowProgress sets the wait cursor and, given a text, shows a box with a
 * cancel button. Cancel only asks the job to stop, and End then clears up and calls the finish
 * handler. The helper thread touches just the job, its cancel object and m_error, which End reads
 * after joining; the widgets are left to the other methods.
 */
#include "platform/besidework.h"

#include "platform/fltk/forms.h"
#include "platform/fltk/windowhandle.h"
#include "platform/messagebox.h"
#include "platform/scale.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>

#include <utility>

namespace platform {

struct TBesideWork::TProgressBox : Fl_Window {
    using Fl_Window::Fl_Window;
    // Owned by the box, as FLTK groups delete their children.
    Fl_Box* label = nullptr;
};

TBesideWork::TBesideWork(TWindowHandle* window) : m_window(window) {}

TBesideWork::TBesideWork(const TForm* form) : m_form(form) {}

TWindowHandle* TBesideWork::Window() const
{
    return m_form ? fltk::HandleOf(fltk::WindowOf(*m_form)) : m_window;
}

TBesideWork::~TBesideWork()
{
    // The timer and the thread both hold a bare pointer to this object, so both must be gone
    // before its members are. The join waits until the job has given up, and the finish handler is
    // not called from here.
    Fl::remove_timeout(ShowLater, this);
    if (m_thread.joinable()) {
        m_cancel->Cancel();
        m_thread.join();
    }
    if (Fl_Window* window = fltk::WindowOf(Window()); m_cursorShown && window)
        window->cursor(FL_CURSOR_DEFAULT);
}

bool TBesideWork::Start(TWork work, TFinish finish, std::string progress)
{
    if (Running())
        return false;
    m_cancel = std::make_unique<TSaveCancel>();
    m_error = nullptr;
    m_cancelAsked = false;
    m_finish = std::move(finish);
    m_progress = std::move(progress);
    // The job gets a bare pointer to the cancel object, so m_cancel may be reset only after the
    // join. An exception is kept for End, since one leaving a thread's function would end the
    // program.
    m_thread = std::thread([this, work = std::move(work), cancel = m_cancel.get()] {
        try {
            work(*cancel);
        } catch (...) {
            m_error = std::current_exception();
        }
        TApplication::Post(m_lifetime, [this] { End(); });
    });
    Fl::add_timeout(ShowAfterSeconds, ShowLater, this);
    return true;
}

void TBesideWork::Cancel()
{
    if (!Running())
        return;
    m_cancel->Cancel();
    m_cancelAsked = true;
    // The box stays until the job has ended: a stalled save may take a moment to give up.
    if (m_box)
        m_box->label->copy_label("Anulowanie…");
}

std::string TBesideWork::ProgressText() const
{
    return m_box && m_box->label->label() ? m_box->label->label() : "";
}

TWindowHandle* TBesideWork::ProgressBox() const
{
    return m_box && m_box->shown() ? fltk::HandleOf(m_box.get()) : nullptr;
}

void TBesideWork::ShowLater(void* self)
{
    TApplication::Guarded([self] { static_cast<TBesideWork*>(self)->ShowProgress(); });
}

void TBesideWork::ShowProgress()
{
    // The job may have ended before the timer fired.
    if (!Running())
        return;
    Fl_Window* window = fltk::WindowOf(Window());
    if (window) {
        window->cursor(FL_CURSOR_WAIT);
        m_cursorShown = true;
    }
    if (m_progress.empty())
        return;
    // The box is built once and kept hidden between jobs; only its text is set anew each time.
    // With an unscaled height of 110, the label takes 10 to 65 and the button 75 to 100.
    if (!m_box) {
        const int gap = Scaled(10);
        const int w = Scaled(420), h = Scaled(110);
        m_box = std::make_unique<TProgressBox>(w, h);
        if (const TApplication* application = TApplication::Instance())
            m_box->copy_label(application->Title().c_str());
        m_box->label = new Fl_Box(gap, gap, w - 2 * gap, h - 3 * gap - Scaled(25));
        m_box->label->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_WRAP | FL_ALIGN_CLIP);
        auto* cancel = new Fl_Button(w - gap - Scaled(80), h - gap - Scaled(25), Scaled(80), Scaled(25), "Anuluj");
        cancel->callback([](Fl_Widget*, void* self) { static_cast<TBesideWork*>(self)->Cancel(); }, this);
        m_box->end();
        // "Anuluj", Escape and closing the box all stop the job; the box beside the window is
        // not in its way: the window goes on taking input.
        m_box->callback([](Fl_Widget*, void* self) { static_cast<TBesideWork*>(self)->Cancel(); }, this);
        // It stays above the program's windows (a click in the window must not hide "Anuluj"):
        // the window manager is told whose box it is.
        m_box->set_non_modal();
        if (window)
            m_box->position(window->x() + (window->w() - w) / 2, window->y() + (window->h() - h) / 2);
    }
    fl_font(m_box->label->labelfont(), m_box->label->labelsize());
    m_box->label->copy_label(FitLongWords(m_progress, m_box->label->w()).c_str());
    m_box->show();
}

void TBesideWork::End()
{
    // A thread already joined means the end was dealt with, so a second call does nothing.
    if (!m_thread.joinable())
        return;
    m_thread.join();
    Fl::remove_timeout(ShowLater, this);
    // The exchange stands first so that the flag is cleared even when the window is gone.
    if (Fl_Window* window = fltk::WindowOf(Window()); std::exchange(m_cursorShown, false) && window)
        window->cursor(FL_CURSOR_DEFAULT);
    if (m_box)
        m_box->hide();
    // The job's state is moved out and cleared before the handler runs, so a handler that starts
    // the next job does not have its new state wiped here.
    const std::exception_ptr error = std::exchange(m_error, nullptr);
    const TFinish finish = std::exchange(m_finish, nullptr);
    m_cancel.reset();
    TApplication::Guarded([&] {
        try {
            // With a handler, the error is its to deal with; without one, it is thrown again for
            // Guarded, except a cancel.
            if (finish)
                finish(error);
            else if (error)
                std::rethrow_exception(error);
        } catch (const ESaveCancelled&) {
            // A cancel was the user's own wish: nothing to report.
        }
    });
    if (Ended)
        TApplication::Guarded(Ended);
}

}  // namespace platform

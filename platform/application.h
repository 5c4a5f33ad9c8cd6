#pragma once
// The application shell every program runs in: the application object with its title, the
// floating-point set-up of the 3D programs, the message loop and the default error display.
//
// The programs have no error handling of their own. An error that leaves a handler ends that
// handler and is shown in an error box (OK button only) whose text is the error's message with
// the display full stop, and whose caption is the application's title; then the program goes on
// with whatever state the handler left. Window code runs every handler inside the guard:
// Guarded for callbacks and event overrides, Post for calls queued to the window's thread (from
// any thread). The message loop itself is only the last resort for an error that
// slipped out of a handler anyway, and counts it.

#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

namespace platform {

// Masks all floating-point exceptions on the calling thread and clears any raised flags, so a
// division by zero or an overflow gives an infinity or a NaN instead of a trap. Integer division
// by zero is not affected.
void MaskFloatingPointExceptions();

// The application title for a program path: the file name without folder, cut at its first
// ".", every letter after the first in lower case ("/cd/TRASOWNIK.exe" -> "Trasownik").
std::string ApplicationTitle(const std::string& programPath);

// Shows an error in the default error display of the running application; without one, prints
// it on standard error.
void ShowException(const std::exception& error);

// Something that queued calls may outlive: a call queued for a receiver that has gone by the
// time the loop gets to it does not run. A window holds one as a member.
class TLifetime {
public:
    TLifetime() : m_alive(std::make_shared<char>()) {}
    TLifetime(const TLifetime&) = delete;
    TLifetime& operator=(const TLifetime&) = delete;
    std::weak_ptr<void> Token() const { return m_alive; }

private:
    std::shared_ptr<char> m_alive;
};

class TApplication {
public:
    // maskFloatingPoint: mask the floating-point exceptions before anything else starts (both
    // 3D programs ask for it; the menu keeps the default). The title comes from argv[0].
    TApplication(int argc, char** argv, bool maskFloatingPoint = false);
    ~TApplication();
    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;

    // The running application, or nullptr before it is made and after it ends.
    static TApplication* Instance();

    // The caption of the error box, made from argv[0] (see ApplicationTitle).
    const std::string& Title() const { return m_title; }

    // The message loop: runs until the last window is closed. Returns the program's exit status.
    int Run();

    // Watches the display (Run does it first): a window destroyed from outside is closed as the
    // user would close it; when the display itself goes away, a save's temporary file is removed
    // and the program ends with status 0.
    void WatchDisplay();

    // The default error display. While an error box is open, further errors wait and are shown
    // one after the other once it closes; an error whose text equals one already open or waiting
    // is dropped, so a handler that fails on every frame cannot pile up boxes. The box's text is
    // made ready before it is needed, and room for the box is kept from the start and given
    // back while a box is open, so that a lack of memory can be reported in a box even when
    // every byte was taken; when even the box cannot be shown, the text goes to standard error.
    void ShowException(const std::exception& error) noexcept;
    void ShowErrorText(const std::string& text) noexcept;

    // True while an error box is open.
    bool ShowingError() const { return m_showing; }

    // Runs fn; a std::exception leaving it goes to the error display and does not propagate.
    template <class F>
    static void Guarded(F&& fn) noexcept
    {
        try {
            std::forward<F>(fn)();
        } catch (const std::exception& error) {
            platform::ShowException(error);
        }
    }

    // Queues fn to run on the window's thread once the loop gets to it, inside Guarded; safe to
    // call from any thread. Nothing runs when the receiver's lifetime has ended by then.
    static void Post(std::weak_ptr<void> receiver, std::function<void()> fn);
    static void Post(const TLifetime& receiver, std::function<void()> fn)
    {
        Post(receiver.Token(), std::move(fn));
    }

    // Handles the input and the drawing waiting now, and returns (a long handler lets the window
    // answer meanwhile).
    static void ProcessMessages();

    // Runs the calls queued so far (the loop does this by itself).
    void RunQueued();

    // How many errors came as far as the message loop, past every guard.
    int UnguardedErrors() const { return m_unguardedErrors; }

private:
    struct TQueued {
        std::weak_ptr<void> receiver;
        std::function<void()> fn;
    };
    // Asks the loop to run the queued calls soon (from any thread); each back end has its way.
    static void WakeLoop();
    static void Awake(void*);

    std::string m_title;
    bool m_showing = false;
    bool m_watching = false;
    int m_unguardedErrors = 0;
    std::string m_current;
    std::deque<std::string> m_waiting;
    // Address space held back for the error box: given back while a box is open.
    void* m_boxRoom = nullptr;
    static constexpr std::size_t BoxRoom = 16 << 20;
    void KeepBoxRoom() noexcept;
    void GiveBoxRoom() noexcept;
    std::mutex m_queueLock;
    std::deque<TQueued> m_queue;
    bool m_awakeAsked = false;
};

}  // namespace platform

#pragma once
// The application shell every program runs in: the application object with its title, the
// floating-point set-up of the 3D programs, and the default error display.
//
// The programs have no error handling of their own. An error that leaves a handler ends that
// handler and is shown in a critical message box (OK button only) whose text is the error's
// message with the display full stop, and whose caption is the application's title; then the
// program goes on with whatever state the handler left. Window code runs every handler inside
// the guard: Guarded / Guard for handlers and event overrides, PostGuarded for calls queued to
// the window's thread. No error unwinds through the toolkit's event dispatch; notify() is only
// the last resort for one that slipped out anyway, and counts it.

#include <QApplication>
#include <QMetaObject>
#include <QString>
#include <QTranslator>

#include <deque>
#include <exception>
#include <string>
#include <utility>

namespace platform {

// Masks all floating-point exceptions on the calling thread and clears any raised flags, so a
// division by zero or an overflow gives an infinity or a NaN instead of a trap. Integer division
// by zero is not affected.
void MaskFloatingPointExceptions();

// The application title for a program path: the file name without folder, cut at its first
// ".", every letter after the first in lower case ("/cd/TRASOWNIK.exe" -> "Trasownik").
QString ApplicationTitle(const QString& programPath);

// Shows an error in the default error display of the running TApplication. Without one (a plain
// QApplication), the same box is shown with the title taken from the program's path.
void ShowException(const std::exception& error);

class TApplication : public QApplication {
    Q_OBJECT
public:
    // maskFloatingPoint: mask the floating-point exceptions before anything else starts (both
    // 3D programs ask for it; the menu keeps the default). argc must outlive the application.
    TApplication(int& argc, char** argv, bool maskFloatingPoint = false);
    ~TApplication() override;

    // The running application, or nullptr when the application object is not a TApplication.
    static TApplication* Instance();

    // The title shown as the caption of the error box, made from argv[0] (see ApplicationTitle).
    QString Title() const { return m_title; }

    // The default error display. While an error box is open, further errors wait and are shown
    // one after the other once it closes; an error whose text equals one already open or waiting
    // is dropped, so a handler that fails on every frame cannot pile up boxes.
    void ShowException(const std::exception& error);
    void ShowErrorText(const QString& text);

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

    // Wraps a handler for connecting to a signal: the returned callable forwards its arguments
    // to fn inside Guarded.
    template <class F>
    static auto Guard(F fn)
    {
        return [fn = std::move(fn)](auto&&... args) mutable {
            Guarded([&] { fn(std::forward<decltype(args)>(args)...); });
        };
    }

    // Queues fn to run on receiver's thread once the event loop gets to it, inside Guarded.
    // Nothing runs when receiver is gone by then.
    template <class F>
    static void PostGuarded(QObject* receiver, F fn)
    {
        QMetaObject::invokeMethod(
            receiver, [fn = std::move(fn)]() mutable { Guarded(fn); }, Qt::QueuedConnection);
    }

    // Last resort: an error leaving any event handler is shown, and the event counts as handled.
    bool notify(QObject* receiver, QEvent* event) override;
    // How many errors came as far as notify(), past every guard (none, when every handler is
    // guarded).
    int UnguardedErrors() const { return m_unguardedErrors; }

private:
    QTranslator m_translator;
    QString m_title;
    bool m_showing = false;
    int m_unguardedErrors = 0;
    QString m_current;
    std::deque<QString> m_waiting;
};

}  // namespace platform

#pragma once
// What the window benchmarks share: a probe of how long the window leaves input waiting, and an
// answer to the save dialog.

#include "platform/backgroundsave.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QKeyEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

namespace windowprobe {

using Clock = std::chrono::steady_clock;

// Posts a key press to `target` every 2 ms from its own thread and records how long each one
// waited for the window to take it.
class InputProbe : public QObject {
public:
    InputProbe()
    {
        thread = std::thread([this] {
            while (!stop) {
                const auto now = Clock::now().time_since_epoch();
                auto* press = new QKeyEvent(QEvent::KeyPress, Qt::Key_Shift, Qt::NoModifier);
                press->setTimestamp(ulong(std::chrono::duration_cast<std::chrono::microseconds>(now).count()));
                QCoreApplication::postEvent(this, press);
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
    }
    ~InputProbe() override
    {
        stop = true;
        thread.join();
        QCoreApplication::removePostedEvents(this);
    }

    // Starts a new measurement: the longest wait from now on.
    void Reset()
    {
        longest = Clock::duration::zero();
    }
    // The longest wait so far, counting a key press still waiting.
    Clock::duration Longest()
    {
        QCoreApplication::sendPostedEvents(this);
        return longest;
    }

protected:
    bool event(QEvent* e) override
    {
        if (e->type() != QEvent::KeyPress)
            return QObject::event(e);
        const auto sent = Clock::time_point(std::chrono::duration_cast<Clock::duration>(
            std::chrono::microseconds(static_cast<QKeyEvent*>(e)->timestamp())));
        longest = std::max(longest, Clock::now() - sent);
        return true;
    }

private:
    std::thread thread;
    std::atomic<bool> stop{false};
    Clock::duration longest{};
};

// Answers the next save dialog with `path`, as a user confirming the name; then calls
// `answered`.
inline void AnswerSaveDialog(const QString& path, const std::function<void()>& answered)
{
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, path, answered] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        poll->stop();
        poll->deleteLater();
        dialog->selectFile(path);
        static_cast<QDialog*>(dialog)->accept();
        answered();
    });
    poll->start(5);
}

// Runs the event loop until `condition` holds; gives up the whole measurement after ten minutes.
template <class F>
void WaitUntil(F condition, const char* what)
{
    if (!QTest::qWaitFor(condition, 600000)) {
        std::fprintf(stderr, "gave up waiting for %s\n", what);
        std::exit(1);
    }
}

// Saves with the window's save item twice and prints the figures: into a named pipe whose reader
// takes nothing for `stall` seconds, after which "Anuluj" is pressed, and into a regular file. For
// each, the longest time input waited for the window (from the save dialog's end, which keeps
// answering itself) and how long the save took.
inline void MeasureSaves(QAction* item, platform::TBackgroundSave& saving, InputProbe& probe,
                         const char* extension, double stall)
{
    using Seconds = std::chrono::duration<double>;
    char folderName[] = "/tmp/windowprobe-XXXXXX";
    if (!mkdtemp(folderName))
        return;
    const std::string folder = folderName;
    const std::string pipe = folder + "/pipe." + extension, file = folder + "/file." + extension;
    mkfifo(pipe.c_str(), 0600);
    const int reader = open(pipe.c_str(), O_RDONLY | O_NONBLOCK);

    const auto measure = [&](const std::string& path, const std::function<void()>& meanwhile) {
        Clock::time_point begin{};
        AnswerSaveDialog(QString::fromStdString(path), [&] {
            probe.Reset();
            begin = Clock::now();
        });
        bool started = false;
        QTimer::singleShot(0, [&] {
            item->trigger();
            started = true;
        });
        WaitUntil([&] { return started; }, "the save dialog");
        meanwhile();
        WaitUntil([&] { return !saving.Running(); }, "the end of the save");
        const double took = Seconds(Clock::now() - begin).count();
        QTest::qWait(300);  // a freeze right after the end counts too
        return std::make_pair(Seconds(probe.Longest()).count(), took);
    };

    double untilShown = 0, stalledLongest = 0;
    const auto stalled = measure(pipe, [&] {
        const Clock::time_point start = Clock::now();
        WaitUntil([&] { return saving.ProgressBox() && saving.ProgressBox()->isVisible(); }, "the progress box");
        untilShown = Seconds(Clock::now() - start).count();
        QTest::qWait(int(stall * 1000));
        stalledLongest = Seconds(probe.Longest()).count();
        probe.Reset();
        for (QPushButton* button : saving.ProgressBox()->findChildren<QPushButton*>())
            if (button->text() == "Anuluj")
                QTest::mouseClick(button, Qt::LeftButton);
    });
    std::printf("stalled pipe  longest unanswered %6.3f s over %.0f s   (box shown after %5.3f s)\n",
                stalledLongest, stall, untilShown);
    std::printf("  \"Anuluj\"    longest unanswered %6.3f s   cancelled after %6.3f s in all\n", stalled.first,
                stalled.second);
    std::fflush(stdout);
    const auto regular = measure(file, [] {});
    std::printf("regular file  longest unanswered %6.3f s   saved after %6.3f s\n", regular.first, regular.second);
    ::close(reader);
    unlink(pipe.c_str());
    unlink(file.c_str());
    rmdir(folder.c_str());
}

}  // namespace windowprobe

// What the generator window costs and how quickly it answers, measured on a real window (run it
// under xvfb-run, or on a desktop).
//
//   window_meter cpu [VC HC] [seconds]
//     The window left alone with the light scan of a VC x HC grid in front (no grid: the empty
//     scan): processor time of this process and of the display server over `seconds` (10), as a
//     share of one core, and the frames drawn per second.
//
//   window_meter latency [VC HC]
//     For a VC x HC grid (5000 x 5000): "Generuj", a switch back to its tab from the sensor tab
//     with the sensor's starting grid generated, and a resize. For
//     each, the longest time the window did not answer input and the time until the complete
//     preview was on the screen. A second thread posts a key press every 2 ms; the delay from
//     posting to delivery is the time the window did not answer.
//
//   window_meter save [VC HC] [seconds]
//     Both scans of a VC x HC grid (1000 x 1000) saved with "Plik" > "Zapisz": once into a named
//     pipe whose reader takes nothing for `seconds` (5) and is then cancelled with "Anuluj", once
//     into a regular file. For each, the longest time the window did not answer input, from the
//     save dialog's end to the save's end, and how long the save took.

#include "generator/unit1.h"
#include "platform/appshell.h"

#include "processmeter.h"
#include "windowprobe.h"

#include <QEventLoop>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <functional>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

using processmeter::DisplayServer;
using processmeter::ProcessorTime;
using windowprobe::AnswerSaveDialog;
using windowprobe::Clock;
using windowprobe::InputProbe;
using windowprobe::WaitUntil;

double Seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

struct Meter {
    TForm1 form;
    int frames = 0;
    // Called after each frame's draw handler with the time the frame started.
    std::function<void(Clock::time_point)> afterFrame;

    Meter()
    {
        auto draw = form.OGLPanel_safe1->Odrysowanie;
        form.OGLPanel_safe1->Odrysowanie = [this, draw](QObject* sender) {
            const Clock::time_point started = Clock::now();
            draw(sender);
            ++frames;
            if (afterFrame)
                afterFrame(started);
        };
        form.show();
        if (!QTest::qWaitForWindowExposed(&form))
            std::fprintf(stderr, "the window was not shown\n");
    }

    void Grid(const QString& vertical, const QString& horizontal)
    {
        form.Edit9->setText(vertical);
        form.Edit10->setText("-90");
        form.Edit11->setText("90");
        form.Edit12->setText(horizontal);
        form.Edit13->setText("0");
        form.Edit14->setText("360");
    }

    void WaitFrames(int count)
    {
        const int until = frames + count;
        WaitUntil([&] { return frames >= until; }, "frames");
    }
};

int Cpu(int argc, char** argv)
{
    Meter meter;
    double seconds = 10;
    if (argc >= 4) {
        meter.Grid(argv[2], argv[3]);
        meter.form.Button2->click();
        if (argc >= 5)
            seconds = std::atof(argv[4]);
    } else if (argc == 3) {
        seconds = std::atof(argv[2]);
    }
    // Until the complete preview is kept, then a little longer.
    WaitUntil([&] { return !meter.form.Building() && meter.form.PreviewComplete(); }, "the complete preview");
    QTest::qWait(2000);

    const std::string self = std::to_string(getpid());
    const std::string server = DisplayServer();
    const double selfBefore = ProcessorTime(self);
    const double serverBefore = server.empty() ? -1 : ProcessorTime(server);
    const int framesBefore = meter.frames;
    const Clock::time_point start = Clock::now();
    // A plain event loop: the waiting itself costs nothing.
    QEventLoop idle;
    QTimer::singleShot(int(seconds * 1000), &idle, &QEventLoop::quit);
    idle.exec();
    const double wall = Seconds(Clock::now() - start);
    const double selfShare = (ProcessorTime(self) - selfBefore) / wall;
    std::printf("steps %zu  over %.1f s: frames per second %.1f  this process %.1f %% of a core",
                meter.form.SunScan.size(), wall, (meter.frames - framesBefore) / wall,
                100 * selfShare);
    if (!server.empty())
        std::printf("  display server %.1f %%", 100 * (ProcessorTime(server) - serverBefore) / wall);
    std::printf("\n");
    return 0;
}

struct Result {
    double unanswered;  // s, the longest time input waited
    double complete;    // s, from the action until the complete preview was drawn
    double processor;   // s, processor time of this process meanwhile
};

// Runs `action` from the event loop, as a user's input would arrive, and measures until the
// first frame that started after it and shows the complete preview (and `ready` holds).
Result Measure(Meter& meter, InputProbe& probe, const std::function<void()>& action,
               const std::function<bool()>& ready = [] { return true; })
{
    meter.WaitFrames(3);
    Clock::time_point begin{}, done{};
    meter.afterFrame = [&](Clock::time_point started) {
        if (begin != Clock::time_point{} && started > begin && done == Clock::time_point{} &&
            !meter.form.Building() && meter.form.PreviewComplete() && ready())
            done = Clock::now();
    };
    const std::string self = std::to_string(getpid());
    double processor = 0;
    QTimer::singleShot(0, [&] {
        probe.Reset();
        processor = ProcessorTime(self);
        begin = Clock::now();
        action();
    });
    WaitUntil([&] { return done != Clock::time_point{}; }, "the complete preview");
    processor = ProcessorTime(self) - processor;
    QTest::qWait(300);  // a freeze right after completion counts too
    meter.afterFrame = nullptr;
    return {Seconds(probe.Longest()), Seconds(done - begin), processor};
}

int Latency(int argc, char** argv)
{
    Meter meter;
    InputProbe probe;
    const QString vertical = argc >= 4 ? argv[2] : "5000";
    const QString horizontal = argc >= 4 ? argv[3] : "5000";
    meter.Grid(vertical, horizontal);

    const auto report = [&](const char* what, Result r) {
        std::printf("%-12s longest unanswered %6.3f s   complete preview after %6.3f s"
                    "   (processor time %6.3f s)\n",
                    what, r.unanswered, r.complete, r.processor);
        std::fflush(stdout);
    };
    std::printf("grid %s x %s\n", qPrintable(vertical), qPrintable(horizontal));
    report("Generuj", Measure(meter, probe, [&] { QTest::mouseClick(meter.form.Button2, Qt::LeftButton); }));
    std::printf("steps %zu\n", meter.form.SunScan.size());

    QTabBar* tabs = meter.form.PageControl1->tabBar();
    // The sensor tab with its starting grid: switching back draws the big scan anew.
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    meter.form.Button1->click();
    report("tab switch", Measure(meter, probe, [&] {
               QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
           }));

    const QSize bigger = meter.form.size() + QSize(40, 30);
    TOGLPanel_safe* panel = meter.form.OGLPanel_safe1;
    const QSize panelBigger = panel->size() + QSize(40, 30);
    report("resize", Measure(
                         meter, probe, [&] { meter.form.resize(bigger); },
                         [&] { return panel->size() == panelBigger; }));
    return 0;
}

int Save(int argc, char** argv)
{
    Meter meter;
    InputProbe probe;
    const QString vertical = argc >= 4 ? argv[2] : "1000";
    const QString horizontal = argc >= 4 ? argv[3] : "1000";
    const double stall = argc >= 5 ? std::atof(argv[4]) : 5;
    meter.Grid(vertical, horizontal);
    meter.form.Button2->click();
    meter.form.Edit2->setText(vertical);
    meter.form.Edit5->setText(horizontal);
    meter.form.Button1->click();
    // The preview of a long scan grows over several frames: measured apart (latency), so the
    // save begins once it is complete.
    WaitUntil([&] { return !meter.form.Building() && meter.form.PreviewComplete(); }, "the complete preview");
    std::printf("steps %zu + %zu\n", meter.form.SunScan.size(), meter.form.SensorScan.size());
    std::fflush(stdout);

    windowprobe::MeasureSaves(meter.form.Zapisz1, meter.form.Saving, probe, "dyr", stall);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    platform::TApplication application(argc, argv, true);
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "cpu")
        return Cpu(argc, argv);
    if (mode == "latency")
        return Latency(argc, argv);
    if (mode == "save")
        return Save(argc, argv);
    std::fprintf(stderr, "usage: window_meter cpu [VC HC] [seconds] | latency [VC HC] | save [VC HC] [seconds]\n");
    return 2;
}

// What the viewer window costs, measured on a real window (run it under xvfb-run, or on a
// desktop).
//
//   viewer_meter cpu [seconds]
//     The window left alone once its picture has settled: processor time of this process and
//     of the display server over `seconds` (10), as a share of one core, and frames per second.
//
//   viewer_meter huge [side]
//     The window asked to grow to side x side (16000) and back to its start size: the size it
//     got and how long its first frame took, the time from the resize back until a frame of the
//     start size was on the screen, and the peak resident memory of this process.

#include "platform/appshell.h"
#include "processmeter.h"
#include "viewer/unit1.h"

#include <QEventLoop>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

struct Meter {
    TForm1 form;
    int frames = 0;
    QSize lastSize;  // the client size of the last frame drawn
    Clock::time_point lastEnd;

    Meter()
    {
        auto draw = form.OGLPanel1->Odrysowanie;
        form.OGLPanel1->Odrysowanie = [this, draw](QObject* sender) {
            draw(sender);
            ++frames;
            lastSize = form.OGLPanel1->ClientPixels();
            lastEnd = Clock::now();
        };
        form.show();
        if (!QTest::qWaitForWindowExposed(&form))
            std::fprintf(stderr, "the window was not shown\n");
    }

    // Runs the event loop until `condition` holds, `seconds` at most.
    template <class F>
    bool WaitFor(F condition, int seconds)
    {
        return QTest::qWaitFor(condition, seconds * 1000);
    }
};

int Cpu(double seconds)
{
    Meter meter;
    meter.WaitFor([&] { return meter.frames >= 3; }, 60);
    QTest::qWait(3000);  // the picture settles

    const std::string self = std::to_string(getpid());
    const std::string server = processmeter::DisplayServer();
    const double selfBefore = processmeter::ProcessorTime(self);
    const double serverBefore = server.empty() ? -1 : processmeter::ProcessorTime(server);
    const int framesBefore = meter.frames;
    const Clock::time_point start = Clock::now();
    // A plain event loop: the waiting itself costs nothing.
    QEventLoop idle;
    QTimer::singleShot(int(seconds * 1000), &idle, &QEventLoop::quit);
    idle.exec();
    const double wall = Seconds(Clock::now() - start);
    std::printf("viewer over %.1f s: frames per second %.1f  this process %.1f %% of a core", wall,
                (meter.frames - framesBefore) / wall,
                100 * (processmeter::ProcessorTime(self) - selfBefore) / wall);
    if (!server.empty())
        std::printf("  display server %.1f %%",
                    100 * (processmeter::ProcessorTime(server) - serverBefore) / wall);
    std::printf("\n");
    return 0;
}

int Huge(int side)
{
    Meter meter;
    meter.WaitFor([&] { return meter.frames >= 3; }, 60);
    QTest::qWait(1000);
    const QSize start = meter.form.size();
    const QSize startPanel = meter.form.OGLPanel1->ClientPixels();
    std::printf("before: resident %.0f MB, peak %.0f MB\n", processmeter::MemoryMB("VmRSS"),
                processmeter::MemoryMB("VmHWM"));

    Clock::time_point began = Clock::now();
    meter.form.resize(side, side);
    const bool drawn = meter.WaitFor(
        [&] { return meter.lastSize != startPanel && meter.lastEnd > began; }, 300);
    std::printf("%dx%d: first frame of panel %dx%d after %.2f s%s\n", side, side, meter.lastSize.width(),
                meter.lastSize.height(), Seconds(Clock::now() - began), drawn ? "" : " (none)");
    QTest::qWait(1000);

    began = Clock::now();
    meter.form.resize(start);
    const bool back = meter.WaitFor([&] { return meter.lastSize == startPanel && meter.lastEnd > began; }, 300);
    std::printf("back to %dx%d: frame of the start size after %.2f s%s\n", start.width(), start.height(),
                Seconds(meter.lastEnd - began), back ? "" : " (none)");
    std::printf("after: resident %.0f MB, peak %.0f MB\n", processmeter::MemoryMB("VmRSS"),
                processmeter::MemoryMB("VmHWM"));
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    platform::TApplication application(argc, argv, true);
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "cpu")
        return Cpu(argc > 2 ? std::atof(argv[2]) : 10);
    if (mode == "huge")
        return Huge(argc > 2 ? std::atoi(argv[2]) : 16000);
    std::fprintf(stderr, "usage: viewer_meter cpu [seconds] | huge [side]\n");
    return 2;
}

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

#include "platform/application.h"
#include "processmeter.h"
#include "platform/fltk/forms.h"
#include "viewer/unit1.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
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
    int lastWidth = 0, lastHeight = 0;  // the client size of the last frame drawn
    Clock::time_point lastEnd;

    Meter()
    {
        auto draw = form.OGLPanel1->Odrysowanie;
        form.OGLPanel1->Odrysowanie = [this, draw](platform::TObject* sender) {
            draw(sender);
            ++frames;
            lastWidth = form.OGLPanel1->ClientPixels().Width;
            lastHeight = form.OGLPanel1->ClientPixels().Height;
            lastEnd = Clock::now();
        };
        form.Show();
    }

    // Runs the event loop until `condition` holds, `seconds` at most.
    bool WaitFor(const std::function<bool()>& condition, double seconds)
    {
        const Clock::time_point end = Clock::now() + std::chrono::milliseconds(int(seconds * 1000));
        while (!condition()) {
            if (Clock::now() > end)
                return false;
            Fl::wait(0.005);
        }
        return true;
    }
    void Idle(double seconds)
    {
        WaitFor([] { return false; }, seconds);
    }
};

Fl_Window& Window(const TForm1& form)
{
    return *platform::fltk::WindowOf(form);
}

int Cpu(double seconds)
{
    Meter meter;
    meter.WaitFor([&] { return meter.frames >= 3; }, 60);
    meter.Idle(3);  // the picture settles

    const std::string self = std::to_string(getpid());
    const std::string server = processmeter::DisplayServer();
    const double selfBefore = processmeter::ProcessorTime(self);
    const double serverBefore = server.empty() ? -1 : processmeter::ProcessorTime(server);
    const int framesBefore = meter.frames;
    const Clock::time_point start = Clock::now();
    // A plain event loop: the waiting itself costs nothing.
    const Clock::time_point end = start + std::chrono::milliseconds(int(seconds * 1000));
    while (Clock::now() < end)
        Fl::wait(Seconds(end - Clock::now()));
    const double wall = Seconds(Clock::now() - start);
    std::printf("viewer over %.1f s: frames per second %.1f  this process %.1f %% of a core", wall,
                (meter.frames - framesBefore) / wall, 100 * (processmeter::ProcessorTime(self) - selfBefore) / wall);
    if (!server.empty())
        std::printf("  display server %.1f %%", 100 * (processmeter::ProcessorTime(server) - serverBefore) / wall);
    std::printf("\n");
    return 0;
}

int Huge(int side)
{
    Meter meter;
    meter.WaitFor([&] { return meter.frames >= 3; }, 60);
    meter.Idle(1);
    const int startW = Window(meter.form).w(), startH = Window(meter.form).h();
    const int panelW = meter.form.OGLPanel1->ClientPixels().Width, panelH = meter.form.OGLPanel1->ClientPixels().Height;
    std::printf("before: resident %.0f MB, peak %.0f MB\n", processmeter::MemoryMB("VmRSS"),
                processmeter::MemoryMB("VmHWM"));

    Clock::time_point began = Clock::now();
    Window(meter.form).resize(Window(meter.form).x(), Window(meter.form).y(), side, side);
    const bool drawn = meter.WaitFor(
        [&] { return (meter.lastWidth != panelW || meter.lastHeight != panelH) && meter.lastEnd > began; }, 300);
    std::printf("%dx%d: first frame of panel %dx%d after %.2f s%s\n", side, side, meter.lastWidth, meter.lastHeight,
                Seconds(Clock::now() - began), drawn ? "" : " (none)");
    meter.Idle(1);

    began = Clock::now();
    Window(meter.form).resize(Window(meter.form).x(), Window(meter.form).y(), startW, startH);
    const bool back = meter.WaitFor(
        [&] { return meter.lastWidth == panelW && meter.lastHeight == panelH && meter.lastEnd > began; }, 300);
    std::printf("back to %dx%d: frame of the start size after %.2f s%s\n", startW, startH,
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

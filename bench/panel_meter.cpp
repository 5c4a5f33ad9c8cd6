// What the OpenGL panel costs on a real window (run it under xvfb-run, or on a desktop):
//
//   panel_meter [seconds]
//
// A 640 x 480 window whose panel draws a turning fan of lit triangles. First it redraws
// continuously for `seconds` (5): frames per second, the spread of the time between frames, and
// the processor time of this process and of the display server as a share of one core. Then
// its picture settles and it rests for as long: frames drawn, the times the event loop woke,
// and the processor time again.

#include "platform/fltk/oglpanel.h"
#include "platform/application.h"
#include "processmeter.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>

#include <GL/gl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Phase {
    int frames = 0;
    int wakes = 0;
    double seconds = 0, self = 0, server = 0;
    std::vector<double> intervalsMs;
};

// This process's processor time so far, in seconds, finer than the display server's ticks.
double OwnProcessorTime()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Runs the program's own loop for `seconds`, counting what happened.
Phase Measure(double seconds, const int& frames, std::vector<double>& starts)
{
    const std::string server = processmeter::DisplayServer();
    Phase phase;
    const int framesBefore = frames;
    const size_t startsBefore = starts.size();
    const double selfBefore = OwnProcessorTime();
    const double serverBefore = server.empty() ? 0 : processmeter::ProcessorTime(server);
    const auto begin = Clock::now();
    bool over = false;
    Fl::add_timeout(seconds, [](void* flag) {
        *static_cast<bool*>(flag) = true;
        Fl::awake();
    }, &over);
    while (!over) {
        Fl::wait(1e20);
        ++phase.wakes;
    }
    phase.seconds = std::chrono::duration<double>(Clock::now() - begin).count();
    phase.frames = frames - framesBefore;
    phase.self = OwnProcessorTime() - selfBefore;
    phase.server = server.empty() ? -1 : processmeter::ProcessorTime(server) - serverBefore;
    for (size_t i = startsBefore + 1; i < starts.size(); ++i)
        phase.intervalsMs.push_back(starts[i] - starts[i - 1]);
    return phase;
}

double Percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(p * double(values.size())))];
}

}  // namespace

int main(int argc, char** argv)
{
    const double seconds = argc > 1 ? std::atof(argv[1]) : 5.0;
    platform::TApplication app(argc, argv, true);
    Fl_Window window(640, 480, "panel_meter");
    window.end();
    TOGLPanel panel(&window, 0, 0, 640, 480);
    window.resizable(&panel);

    int frames = 0;
    bool settle = false;
    std::vector<double> starts;
    const auto clock = Clock::now();
    panel.UstawienieRC = [](Fl_Widget*) {
        glClearColor(0.1f, 0.1f, 0.2f, 1);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_LIGHTING);
        glEnable(GL_LIGHT0);
        glEnable(GL_COLOR_MATERIAL);
    };
    panel.Odrysowanie = [&](Fl_Widget*) {
        starts.push_back(std::chrono::duration<double, std::milli>(Clock::now() - clock).count());
        ++frames;
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glRotatef(settle ? 0.0f : float(frames), 0, 0, 1);
        glBegin(GL_TRIANGLES);
        for (int i = 0; i < 200; ++i) {
            const float a = float(i) * 0.0314159f, b = a + 0.03f;
            glColor3f(0.5f + 0.5f * std::sin(a), 0.5f, 0.8f);
            glNormal3f(0, 0, 1);
            glVertex3f(0, 0, 0);
            glVertex3f(0.9f * std::cos(a), 0.9f * std::sin(a), 0);
            glVertex3f(0.9f * std::cos(b), 0.9f * std::sin(b), 0);
        }
        glEnd();
        if (settle)
            panel.PictureSettled();
    };
    panel.SetWriteME(true);
    window.show();
    while (frames < 10)
        Fl::wait(0.05);

    const Phase running = Measure(seconds, frames, starts);
    std::printf("continuous: %.1f frames/s (refresh %.1f Hz), between frames median %.2f ms, 95%% %.2f ms, max %.2f ms\n",
                running.frames / running.seconds, 1000.0 / panel.RefreshPeriodMs(), Percentile(running.intervalsMs, 0.5),
                Percentile(running.intervalsMs, 0.95), Percentile(running.intervalsMs, 1.0));
    std::printf("continuous: processor %.1f%% of a core (display server %.1f%%)\n", 100 * running.self / running.seconds,
                running.server < 0 ? -1.0 : 100 * running.server / running.seconds);

    settle = true;
    panel.PictureChanged();
    while (!panel.Resting())
        Fl::wait(0.05);
    const Phase resting = Measure(seconds, frames, starts);
    std::printf("resting: %d frames, %d wake-ups of the loop in %.1f s, processor %.3f%% of a core (%.2f ms; display server %.3f%%)\n",
                resting.frames, resting.wakes, resting.seconds, 100 * resting.self / resting.seconds, 1000 * resting.self,
                resting.server < 0 ? -1.0 : 100 * resting.server / resting.seconds);
    return 0;
}

// What the OpenGL panel costs on a Win32 window (run it under Wine with a display, or on
// Windows):
//
//   panel_meter_win32.exe [seconds]
//
// The same scene as panel_meter on Linux: a 640 x 480 window whose panel draws a turning fan of
// lit triangles. First it redraws continuously for `seconds` (5): frames per second, the spread
// of the time between frames and this process's processor time per frame and as a share of one
// core. Then its picture settles and it rests for as long: frames drawn, the times the message
// loop woke, and the processor time again. Last, the time the label glyphs take to build.

#include "glpanel/kroj.h"
#include "platform/renderingcontext.h"
#include "platform/win32/oglpanel.h"

#include <windows.h>

#include <GL/gl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Phase {
    int frames = 0;
    int wakes = 0;
    double seconds = 0, self = 0;
    std::vector<double> intervalsMs;
};

// This process's processor time so far, in seconds.
double OwnProcessorTime()
{
    FILETIME created, ended, kernel, user;
    GetProcessTimes(GetCurrentProcess(), &created, &ended, &kernel, &user);
    const auto seconds = [](FILETIME t) { return double(ULONGLONG(t.dwHighDateTime) << 32 | t.dwLowDateTime) / 1e7; };
    return seconds(kernel) + seconds(user);
}

// Runs the message loop for `seconds`, counting what happened.
Phase Measure(double seconds, const int& frames, std::vector<double>& starts)
{
    Phase phase;
    const int framesBefore = frames;
    const size_t startsBefore = starts.size();
    const double selfBefore = OwnProcessorTime();
    const auto begin = Clock::now(), end = begin + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    for (;;) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        if (left <= 0)
            break;
        MsgWaitForMultipleObjectsEx(0, nullptr, DWORD(left), QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        ++phase.wakes;
    }
    phase.seconds = std::chrono::duration<double>(Clock::now() - begin).count();
    phase.frames = frames - framesBefore;
    phase.self = OwnProcessorTime() - selfBefore;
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

void PumpUntil(bool (*done)(void*), void* what)
{
    MSG message;
    while (!done(what) && GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    const double seconds = argc > 1 ? std::atof(argv[1]) : 5.0;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"PanelMeter";
    RegisterClassExW(&wc);
    HWND window = CreateWindowExW(0, L"PanelMeter", L"panel_meter", WS_POPUP | WS_CLIPCHILDREN, 0, 0, 640, 480,
                                  nullptr, nullptr, wc.hInstance, nullptr);
    ShowWindow(window, SW_SHOWNORMAL);
    TOGLPanel panel(window, 0, 0, 640, 480);

    int frames = 0;
    bool settle = false;
    std::vector<double> starts;
    const auto clock = Clock::now();
    panel.UstawienieRC = [](TOGLPanelBase*) {
        glClearColor(0.1f, 0.1f, 0.2f, 1);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_LIGHTING);
        glEnable(GL_LIGHT0);
        glEnable(GL_COLOR_MATERIAL);
    };
    panel.Odrysowanie = [&](TOGLPanelBase*) {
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
    InvalidateRect(panel.Handle(), nullptr, FALSE);
    PumpUntil([](void* f) { return *static_cast<int*>(f) >= 10; }, &frames);

    const Phase running = Measure(seconds, frames, starts);
    std::printf("continuous: %.1f frames/s (refresh %.1f Hz), between frames median %.2f ms, 95%% %.2f ms, max %.2f ms\n",
                running.frames / running.seconds, 1000.0 / panel.RefreshPeriodMs(), Percentile(running.intervalsMs, 0.5),
                Percentile(running.intervalsMs, 0.95), Percentile(running.intervalsMs, 1.0));
    std::printf("continuous: processor %.1f%% of a core, %.3f ms a frame\n", 100 * running.self / running.seconds,
                1000 * running.self / std::max(1, running.frames));

    settle = true;
    panel.PictureChanged();
    PumpUntil([](void* p) { return static_cast<TOGLPanel*>(p)->Resting(); }, &panel);
    const Phase resting = Measure(seconds, frames, starts);
    std::printf("resting: %d frames, %d wake-ups of the loop in %.1f s, processor %.3f%% of a core (%.2f ms)\n",
                resting.frames, resting.wakes, resting.seconds, 100 * resting.self / resting.seconds, 1000 * resting.self);

    panel.DC().Context->MakeCurrent();
    const auto built = Clock::now();
    TKroj labels("Verdana", panel.DC(), "");
    std::printf("labels: 255 glyphs of %s built in %.1f ms (%s)\n", platform::FontFamily(labels.Font).c_str(),
                std::chrono::duration<double, std::milli>(Clock::now() - built).count(), labels.Ready ? "ready" : "failed");
    return 0;
}

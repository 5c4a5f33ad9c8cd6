// Frame times of the viewer at the panel's designed size, 672 x 594, in one window and one run,
// as ratios to an empty frame (clear and swap); and the time from program start to the first
// frame against a bare panel window. Needs a display (run it under xvfb-run).
//   viewer_bench [frames per measurement] [starts]
//
//   viewer_bench --save [seconds]
//     "Zapisz obraz" into a named pipe whose reader takes nothing for `seconds` (5), then
//     "Anuluj", and into a regular file: the longest time the window did not answer input.

#include "platform/appshell.h"
#include "viewer/scene.h"
#include "viewer/unit1.h"

#include "windowprobe.h"

#include <QElapsedTimer>
#include <QOpenGLContext>
#include <QProcess>
#include <QTest>
#include <QWindow>

#include <GL/gl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

namespace {

// Runs `frame` `count` times back to back, each followed by a swap and glFinish; ms per frame.
double Measure(TForm1& form, int count, const std::function<void(int)>& frame)
{
    const TPanelDC& dc = form.OGLPanel1->DC();
    auto once = [&](int i) {
        dc.Context->makeCurrent(dc.Surface);
        glViewport(0, 0, 672, 594);
        frame(i);
        dc.Context->swapBuffers(dc.Surface);
        glFinish();
    };
    for (int i = 0; i < 5; ++i)
        once(i);
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < count; ++i)
        once(i);
    return clock.nsecsElapsed() / 1e6 / count;
}

GLuint EmptyList()
{
    const GLuint list = glGenLists(1);
    glNewList(list, GL_COMPILE);
    glEndList();
    return list;
}

// A child mode: shows the window (or a bare panel window), and ends at the first frame.
int FirstFrame(bool viewer, int argc, char** argv)
{
    platform::TApplication application(argc, argv, true);
    if (viewer) {
        TForm1 form;
        auto draw = form.OGLPanel1->Odrysowanie;
        form.OGLPanel1->Odrysowanie = [&](QObject* sender) {
            draw(sender);
            glFinish();
            std::exit(0);
        };
        form.show();
        return application.exec();
    }
    QWidget window;
    window.resize(862, 594);
    TOGLPanel panel(&window);
    panel.setGeometry(0, 0, 672, 594);
    panel.SetWriteME(true);
    panel.UstawienieRC = [](QObject*) { glClearColor(1, 1, 1, 1); };
    panel.Odrysowanie = [](QObject*) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glFinish();
        std::exit(0);
    };
    window.show();
    return application.exec();
}

// Milliseconds from starting this program in a child mode until it has drawn its first frame
// and ended.
double StartTime(const char* program, const char* mode)
{
    QElapsedTimer clock;
    clock.start();
    QProcess child;
    child.start(QString::fromLocal8Bit(program), {QString::fromLatin1(mode)});
    child.waitForFinished(60000);
    return clock.nsecsElapsed() / 1e6;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int SaveLatency(int argc, char** argv)
{
    platform::TApplication application(argc, argv, true);
    TForm1 form;
    form.show();
    if (!QTest::qWaitForWindowExposed(&form))
        return 1;
    windowprobe::InputProbe probe;
    QTest::qWait(500);
    windowprobe::MeasureSaves(form.Zapiszobraz1, form.Saving, probe, "bmp", argc > 2 ? std::atof(argv[2]) : 5);
    return 0;
}

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--save") == 0)
        return SaveLatency(argc, argv);
    if (argc > 1 && (std::strcmp(argv[1], "--first-frame-viewer") == 0 || std::strcmp(argv[1], "--first-frame-bare") == 0))
        return FirstFrame(std::strcmp(argv[1], "--first-frame-viewer") == 0, argc, argv);

    const int count = argc > 1 ? std::atoi(argv[1]) : 200;
    const int starts = argc > 2 ? std::atoi(argv[2]) : 7;
    // Alternating, so that both see the same load of the machine.
    std::vector<double> bareStarts, viewerStarts;
    for (int i = 0; i < starts; ++i) {
        bareStarts.push_back(StartTime(argv[0], "--first-frame-bare"));
        viewerStarts.push_back(StartTime(argv[0], "--first-frame-viewer"));
    }
    const double bareStart = Median(bareStarts), viewerStart = Median(viewerStarts);

    platform::TApplication application(argc, argv, true);
    TForm1 form;
    form.show();
    if (!QTest::qWaitForWindowExposed(&form))
        return 1;
    // Stop the panel's own frames: the measurements draw by themselves.
    form.OGLPanel1->SetWriteME(false);
    QTest::qWait(100);
    const TPanelDC& dc = form.OGLPanel1->DC();
    dc.Context->makeCurrent(dc.Surface);
    SetUpScene();

    const TSceneInputs start = form.SceneInputs(672, 594);
    const GLuint none = EmptyList();
    const GLuint surface = form.SurfaceList, cone = form.BeamList;
    TSceneFrames dragFrames, settledFrames;
    int dragStep = 0;
    // The figures, measured in interleaved rounds (the machine is shared and noisy); each keeps
    // its best round.
    struct Case {
        const char* name;
        std::function<void(int)> frame;
        double ms = 1e300;
    };
    std::vector<Case> cases = {
        {"empty", [](int) { glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT); }},
        {"replay", [&](int) { DrawScene(form, start); }},
        {"no surface", [&](int) { form.SurfaceList = none; DrawScene(form, start); form.SurfaceList = surface; }},
        {"no cone", [&](int) { form.BeamList = none; DrawScene(form, start); form.BeamList = cone; }},
        {"no labels", [&](int) {
             auto font = std::move(form.LabelFont);
             DrawScene(form, start);
             form.LabelFont = std::move(font);
         }},
        // Through the frames as the window draws them: a drag changes the camera every frame;
        // a settled picture puts back the kept pixels.
        {"drag", [&](int) {
             TSceneInputs in = start;
             in.AngleZ = -45 + 0.3f * (++dragStep % 600);
             dragFrames.Draw(form, in, 672, 594);
         }},
        {"settled", [&](int) { settledFrames.Draw(form, start, 672, 594); }},
    };
    const int rounds = 5;
    for (int r = 0; r < rounds; ++r)
        for (Case& c : cases)
            c.ms = std::min(c.ms, Measure(form, std::max(1, count / rounds), c.frame));
    const bool reused = settledFrames.LastReused();
    const double empty = cases[0].ms, replay = cases[1].ms, noSurface = cases[2].ms, noCone = cases[3].ms,
                 noLabels = cases[4].ms, drag = cases[5].ms, settled = cases[6].ms;

    std::printf("672 x 594, %d frames per figure in %d rounds (best round), glFinish after each\n", count, rounds);
    std::printf("empty frame (clear, swap)        %8.3f ms\n", empty);
    std::printf("full scene (replay of the lists) %8.3f ms  %6.2f x empty\n", replay, replay / empty);
    std::printf("  without the surface            %8.3f ms  surface %5.1f %% of the scene\n", noSurface,
                100 * (replay - noSurface) / (replay - empty));
    std::printf("  without the cone               %8.3f ms  cone    %5.1f %% of the scene\n", noCone,
                100 * (replay - noCone) / (replay - empty));
    std::printf("  without the labels             %8.3f ms  labels  %5.1f %% of the scene\n", noLabels,
                100 * (replay - noLabels) / (replay - empty));
    std::printf("drag (camera changes each frame) %8.3f ms  %6.2f x empty  %6.1f frames/s\n", drag, drag / empty,
                1000 / drag);
    std::printf("settled frame (kept pixels)      %8.3f ms  %6.2f x empty  %s\n", settled, settled / empty,
                reused ? "put back" : "NOT REUSED");
    std::printf("start to first frame: viewer %8.1f ms, bare panel window %8.1f ms, ratio %5.2f (median of %d)\n",
                viewerStart, bareStart, viewerStart / bareStart, starts);
    return 0;
}

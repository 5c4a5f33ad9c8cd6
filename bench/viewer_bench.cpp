// Frame times of the viewer at the panel's designed size, 672 x 594, in one window and one run,
// as ratios to an empty frame (clear and swap), the drag among them against a plain replay of the
// lists. Needs a display (run it under xvfb-run).
//   viewer_bench [frames per measurement]
//
//   viewer_bench --save [seconds]
//     "Zapisz obraz" into a named pipe whose reader takes nothing for `seconds` (5), then
//     "Anuluj", and into a regular file: the longest time the window did not answer.

#include "platform/application.h"
#include "platform/filedialog.h"
#include "platform/fltk/filedialog.h"
#include "platform/fltk/glxcontext.h"
#include "viewer/scene.h"
#include "viewer/unit1.h"

#include "loopprobe.h"

#include <FL/Fl.H>
#include <FL/Fl_File_Chooser.H>

#include <GL/gl.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using Seconds = std::chrono::duration<double>;

// Runs the loop until `condition` holds; gives up the whole measurement after ten minutes.
void WaitUntil(const std::function<bool()>& condition, const char* what)
{
    const Clock::time_point end = Clock::now() + std::chrono::minutes(10);
    while (!condition()) {
        if (Clock::now() > end) {
            std::fprintf(stderr, "gave up waiting for %s\n", what);
            std::exit(1);
        }
        Fl::wait(0.005);
    }
}

void RunFor(double seconds)
{
    const Clock::time_point end = Clock::now() + std::chrono::duration_cast<Clock::duration>(Seconds(seconds));
    while (Clock::now() < end)
        Fl::wait(0.005);
}

// Runs `frame` `count` times back to back, each followed by a swap and glFinish; ms per frame.
double Measure(TForm1& form, int count, const std::function<void(int)>& frame)
{
    auto* context = static_cast<platform::TGLXContext*>(form.OGLPanel1->DC().Context);
    auto once = [&](int i) {
        context->MakeCurrent();
        glViewport(0, 0, 672, 594);
        frame(i);
        context->SwapBuffers();
        glFinish();
    };
    for (int i = 0; i < 5; ++i)
        once(i);
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < count; ++i)
        once(i);
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count() / count;
}

GLuint EmptyList()
{
    const GLuint list = glGenLists(1);
    glNewList(list, GL_COMPILE);
    glEndList();
    return list;
}

int Frames(int count)
{
    TForm1 form;
    form.Show();
    WaitUntil([&] { return form.OGLPanel1->Cycle()->Resting(); }, "the window's first picture");
    // Stop the panel's own frames: the measurements draw by themselves.
    form.OGLPanel1->SetWriteME(false);
    RunFor(0.1);
    form.OGLPanel1->DC().Context->MakeCurrent();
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
             in.AngleZ = -45 + 0.3f * float(++dragStep % 600);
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
    std::printf("drag (camera changes each frame) %8.3f ms  %6.2f x replay  %6.1f frames/s\n", drag,
                drag / replay, 1000 / drag);
    std::printf("settled frame (kept pixels)      %8.3f ms  %6.2f x empty  %s\n", settled, settled / empty,
                reused ? "put back" : "NOT REUSED");
    return 0;
}

// "Zapisz obraz" twice: into a named pipe whose reader takes nothing for `stall` seconds, after
// which "Anuluj" is pressed, and into a regular file. For each, the longest time the window did
// not answer (from the save dialog's end, which keeps answering itself) and how long the save
// took.
int SaveLatency(double stall)
{
    TForm1 form;
    form.Show();
    WaitUntil([&] { return form.OGLPanel1->Cycle()->Resting(); }, "the window's first picture");
    loopprobe::TLoopProbe probe;
    RunFor(0.5);

    char folderName[] = "/tmp/viewer-bench-XXXXXX";
    if (!mkdtemp(folderName))
        return 1;
    const std::string folder = folderName;
    const std::string pipe = folder + "/pipe.bmp", file = folder + "/file.bmp";
    mkfifo(pipe.c_str(), 0600);
    const int reader = open(pipe.c_str(), O_RDONLY | O_NONBLOCK);

    const auto measure = [&](const std::string& path, const std::function<void()>& meanwhile) {
        Clock::time_point begin{};
        platform::fltk::AnswerFileDialogForTests = [&](Fl_File_Chooser& chooser) {
            chooser.value(path.c_str());
            chooser.hide();
            probe.Reset();
            begin = Clock::now();
            // Last: letting go of the hook ends this call's own captures.
            platform::fltk::AnswerFileDialogForTests = nullptr;
        };
        form.Zapiszobraz1Click(form.MainMenu1);
        meanwhile();
        WaitUntil([&] { return !form.Saving.Running(); }, "the end of the save");
        const double took = Seconds(Clock::now() - begin).count();
        RunFor(0.3);  // a freeze right after the end counts too
        return std::make_pair(Seconds(probe.Longest()).count(), took);
    };

    double untilShown = 0, stalledLongest = 0;
    const auto stalled = measure(pipe, [&] {
        const Clock::time_point start = Clock::now();
        WaitUntil([&] { return form.Saving.ProgressBox() != nullptr; }, "the progress box");
        untilShown = Seconds(Clock::now() - start).count();
        RunFor(stall);
        stalledLongest = Seconds(probe.Longest()).count();
        probe.Reset();
        form.Saving.Cancel();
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
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    platform::TApplication application(argc, argv, true);
    if (argc > 1 && std::strcmp(argv[1], "--save") == 0)
        return SaveLatency(argc > 2 ? std::atof(argv[2]) : 5);
    return Frames(argc > 1 ? std::atoi(argv[1]) : 200);
}

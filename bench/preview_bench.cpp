// What the generator's preview costs to draw, whatever the screen's pace: for an empty scan and
// scans of 10^5, 10^6 and 2.5 * 10^7 steps (a 5000 x 5000 grid), in one window and one run,
// the drawing time of every frame (draw handler until the drawing is done, glFinish) summed
// until the picture is complete, the frames it took and the longest of them, then the cost of a
// frame that puts the finished picture on the screen. Needs a display (run it under xvfb-run).
//   preview_bench [frames per measurement]

#include "generator/unit1.h"
#include "platform/application.h"
#include "platform/fltk/forms.h"

#include <FL/Fl.H>
#include <FL/Fl_Widget.H>

#include <GL/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

using Clock = std::chrono::steady_clock;

struct Frames {
    int count = 0;
    double totalMs = 0;
    double longestMs = 0;
};

}  // namespace

int main(int argc, char** argv)
{
    platform::TApplication application(argc, argv, true);
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 300;
    TForm1 form;
    Frames frames;
    auto draw = form.OGLPanel_safe1->Odrysowanie;
    form.OGLPanel_safe1->Odrysowanie = [&](platform::TObject* sender) {
        const Clock::time_point start = Clock::now();
        draw(sender);
        glFinish();
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        ++frames.count;
        frames.totalMs += ms;
        frames.longestMs = std::max(frames.longestMs, ms);
    };
    form.Show();
    while (!form.Showing())
        Fl::wait(0.01);

    // Runs frames until `condition` holds after one; what they cost. A kept picture draws no
    // frame by itself: each is asked for.
    const auto measure = [&](const std::function<bool()>& condition) {
        frames = {};
        while (!condition()) {
            form.OGLPanel_safe1->PictureChanged();
            Fl::wait(0.001);
        }
        return frames;
    };

    struct Case {
        const char* name;
        const char* vertical;
        const char* horizontal;
    } cases[] = {{"empty", nullptr, nullptr},
                 {"1e5 steps", "1000", "100"},
                 {"1e6 steps", "1000", "1000"},
                 {"2.5e7 steps", "5000", "5000"}};
    double emptyFrame = 0;
    std::printf("%-12s %9s  %-34s  %s\n", "scan", "steps", "until complete: drawing, frames, longest",
                "finished frame, ratio to empty");
    for (const Case& c : cases) {
        if (c.vertical) {
            form.Edit9->SetText(c.vertical);
            form.Edit12->SetText(c.horizontal);
            form.Edit10->SetText("-90");
            form.Edit11->SetText("90");
            form.Edit14->SetText("360");
            platform::fltk::WidgetOf(*form.Button2)->do_callback();
        }
        const Frames growing = [&] {
            frames = {};
            while (form.Building() || !form.PreviewComplete())
                Fl::wait(0.001);
            return frames;
        }();
        int kept = 0;
        const Frames finished = measure([&] { return frames.count >= count && ++kept > 0; });
        const double frame = finished.totalMs / finished.count;
        if (!c.vertical)
            emptyFrame = frame;
        std::printf("%-12s %9zu  %9.1f ms %5d frames %7.1f ms   %7.3f ms  %5.2f\n", c.name, form.SunScan->size(),
                    growing.totalMs, growing.count, growing.longestMs, frame, frame / emptyFrame);
        std::fflush(stdout);
    }
    return 0;
}

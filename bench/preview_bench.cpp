// What the generator's preview costs to draw, whatever the screen's pace: for an empty scan and
// scans of 10^5, 10^6 and 2.5 * 10^7 steps (a 5000 x 5000 grid), in one window and one run,
// the drawing time of every frame (draw handler until the drawing is done, glFinish) summed
// until the picture is complete, the frames it took and the longest of them, then the cost of a
// frame that puts the finished picture on the screen. Needs a display (run it under xvfb-run).
//   preview_bench [frames per measurement]

#include "generator/unit1.h"
#include "platform/appshell.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTest>
#include <QTimer>

#include <GL/gl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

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
    QEventLoop* loop = nullptr;
    std::function<bool()> done;
    auto draw = form.OGLPanel_safe1->Odrysowanie;
    form.OGLPanel_safe1->Odrysowanie = [&](QObject* sender) {
        QElapsedTimer clock;
        clock.start();
        draw(sender);
        glFinish();
        const double ms = clock.nsecsElapsed() / 1e6;
        ++frames.count;
        frames.totalMs += ms;
        frames.longestMs = std::max(frames.longestMs, ms);
        if (loop && done && done())
            loop->quit();
    };
    form.show();
    if (!QTest::qWaitForWindowExposed(&form))
        return 1;

    // Runs frames until `condition` holds after one; what they cost.
    const auto measure = [&](std::function<bool()> condition) {
        QEventLoop running;
        frames = {};
        done = condition;
        loop = &running;
        running.exec();
        loop = nullptr;
        return frames;
    };

    struct Case {
        const char* name;
        int vertical, horizontal;
    } cases[] = {{"empty", 0, 0}, {"1e5 steps", 1000, 100}, {"1e6 steps", 1000, 1000}, {"2.5e7 steps", 5000, 5000}};
    double emptyFrame = 0;
    std::printf("%-12s %9s  %-34s  %s\n", "scan", "steps", "until complete: drawing, frames, longest",
                "finished frame, ratio to empty");
    for (const Case& c : cases) {
        if (c.horizontal > 0) {
            form.Edit9->setText(QString::number(c.vertical));
            form.Edit12->setText(QString::number(c.horizontal));
            form.Edit10->setText("-90");
            form.Edit11->setText("90");
            form.Edit14->setText("360");
            form.Button2->click();
        }
        const Frames growing = measure([&] { return !form.Building() && form.PreviewComplete(); });
        int kept = 0;
        const Frames finished = measure([&] { return ++kept == count; });
        const double frame = finished.totalMs / finished.count;
        if (c.horizontal == 0)
            emptyFrame = frame;
        std::printf("%-12s %9zu  %9.1f ms %5d frames %7.1f ms   %7.3f ms  %5.2f\n", c.name,
                    form.SunScan.size(), growing.totalMs, growing.count, growing.longestMs, frame,
                    frame / emptyFrame);
    }
    return 0;
}

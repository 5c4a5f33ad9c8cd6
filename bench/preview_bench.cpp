// Frame time of the generator's preview with an empty scan, 10^5 steps and 10^6 steps, in one
// window and one run. Needs a display (run it under xvfb-run).
//   preview_bench [frames per measurement]

#include "generator/unit1.h"
#include "platform/appshell.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTest>

#include <cstdio>
#include <cstdlib>

namespace {

struct Figures {
    double first;    // ms, the first frame after the scan was replaced
    double average;  // ms per frame afterwards
};

// Runs the event loop, frames coming one after another, until `count` more frames are drawn.
int target = 0;
QEventLoop* loop = nullptr;

void RunFrames(int frames, int count)
{
    QEventLoop running;
    target = frames + count;
    loop = &running;
    running.exec();
    loop = nullptr;
}

Figures Measure(int& frames, int count)
{
    QElapsedTimer clock;
    clock.start();
    RunFrames(frames, 1);
    const double first = clock.nsecsElapsed() / 1e6;
    RunFrames(frames, 2);  // settle
    clock.restart();
    RunFrames(frames, count);
    return {first, clock.nsecsElapsed() / 1e6 / count};
}

}  // namespace

int main(int argc, char** argv)
{
    platform::TApplication application(argc, argv, true);
    const int count = argc > 1 ? std::atoi(argv[1]) : 300;
    TForm1 form;
    int frames = 0;
    auto draw = form.OGLPanel_safe1->Odrysowanie;
    form.OGLPanel_safe1->Odrysowanie = [&](QObject* sender) {
        draw(sender);
        if (++frames == target && loop)
            loop->quit();
    };
    form.show();
    if (!QTest::qWaitForWindowExposed(&form)) {
        std::fprintf(stderr, "preview_bench: the window was never shown (no display?)\n");
        return 1;
    }

    struct Case {
        const char* name;
        float vertical, horizontal;
    } cases[] = {{"empty", 0, 0}, {"1e5 steps", 1000, 100}, {"1e6 steps", 1000, 1000}};
    double empty = 0;
    for (const Case& c : cases) {
        if (c.horizontal > 0) {
            form.Edit9->setText(QString::number(c.vertical));
            form.Edit12->setText(QString::number(c.horizontal));
            form.Edit10->setText("-90");
            form.Edit11->setText("90");
            form.Edit14->setText("360");
            form.Button2->click();
        }
        const Figures f = Measure(frames, count);
        if (c.horizontal == 0)
            empty = f.average;
        std::printf("%-10s steps %8zu  first frame %8.2f ms  frame %6.3f ms  ratio to empty %5.2f\n",
                    c.name, form.SunScan.size(), f.first, f.average, f.average / empty);
    }
    return 0;
}

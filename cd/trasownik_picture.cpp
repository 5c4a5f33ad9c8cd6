// Makes the CD's picture of Trasownik with the program's own window: on the tab "Światło" the
// starting grid is generated with "Generuj", and once the preview shows the whole scan the
// window's content is taken from the screen, exactly the window and nothing around it.
// Usage: trasownik_picture OUTPUT.png (needs a display of its own: the build runs it in Xvfb)

#include "generator/unit1.h"
#include "platform/application.h"
#include "windowpng.h"

#include <FL/Fl.H>

#include <chrono>
#include <cstdio>
#include <functional>

namespace {

// Runs the event loop until `done` holds; false after 60 s without.
bool WaitFor(const std::function<bool()>& done)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        Fl::wait(0.01);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.png\n", argc > 0 ? argv[0] : "trasownik_picture");
        return 2;
    }
    int count = 1;
    platform::TApplication application(count, argv, /*maskFloatingPoint=*/true);
    TForm1 form;
    form.show();
    if (!WaitFor([&] { return form.shown() && form.visible(); })) {
        std::fprintf(stderr, "trasownik_picture: the window was not shown.\n");
        return 1;
    }
    // "Generuj" clicked as the user clicks it: the button keeps the focus.
    form.Button2->take_focus();
    form.Button2->do_callback();
    // The frame that completed the preview is on the screen once the panel rests.
    if (!WaitFor([&] { return !form.Building() && form.PreviewComplete() && form.OGLPanel_safe1->Resting(); })) {
        std::fprintf(stderr, "trasownik_picture: the preview did not complete.\n");
        return 1;
    }
    if (!SaveWindowPng(form, argv[1])) {
        std::fprintf(stderr, "trasownik_picture: cannot write %s.\n", argv[1]);
        return 1;
    }
    return 0;
}

// Makes the CD's picture of Trasownik with the program's own window: on the tab "Światło" the
// starting grid is generated with "Generuj", and once the preview shows the whole scan the
// window's content is taken from the screen, exactly the window and nothing around it.
// Usage: trasownik_picture [--start] OUTPUT.png (needs a display of its own: the build runs it in
// Xvfb); --start takes the window as it opens, before "Generuj".

#include "generator/unit1.h"
#include "platform/application.h"
#include "platform/fltk/formpicture.h"

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>

namespace {

// Runs the event loop until `done` holds; false after 60 s without.
bool WaitFor(const std::function<bool()>& done)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        platform::TApplication::ProcessMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    const bool atStart = argc == 3 && std::string(argv[1]) == "--start";
    if (argc != 2 && !atStart) {
        std::fprintf(stderr, "usage: %s [--start] OUTPUT.png\n", argc > 0 ? argv[0] : "trasownik_picture");
        return 2;
    }
    const char* output = argv[argc - 1];
    int count = 1;
    platform::TApplication application(count, argv, /*maskFloatingPoint=*/true);
    TForm1 form;
    form.Show();
    if (!WaitFor([&] { return form.Showing(); })) {
        std::fprintf(stderr, "trasownik_picture: the window was not shown.\n");
        return 1;
    }
    // "Generuj" clicked as the user clicks it: the button keeps the focus.
    if (!atStart)
        platform::fltk::PressButton(*form.Button2);
    // The frame that completed the preview is on the screen once the panel rests.
    if (!WaitFor([&] { return !form.Building() && form.PreviewComplete() && form.OGLPanel_safe1->Cycle()->Resting(); })) {
        std::fprintf(stderr, "trasownik_picture: the preview did not complete.\n");
        return 1;
    }
    if (!platform::fltk::SaveFormPng(form, output)) {
        std::fprintf(stderr, "trasownik_picture: cannot write %s.\n", output);
        return 1;
    }
    return 0;
}

// Pictures of the menu as the user sees it, for the README: at start and with each topic's page.
// Run it from a staged CD's root under a display (xvfb-run):
//   cd build/lumidor-cd && xvfb-run -a -s '-screen 0 1280x1024x24' ../bench/menu_screenshots OUT-FOLDER
// It writes OUT-FOLDER/cdmenu-start.png and cdmenu-topic-1.png to cdmenu-topic-3.png.

#include "menu/unit1.h"
#include "platform/application.h"
#include "platform/fltk/forms.h"
#include "xclient.h"

#include <FL/Fl.H>
#include <FL/x.H>

#include <chrono>
#include <cstdio>
#include <string>

namespace {

void RunEventsFor(double seconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end)
        Fl::wait(0.01);
}

// The window's client area as it is on the screen, written as a PNG file.
bool Save(const Fl_Window& form, const std::string& file)
{
    Fl::flush();
    RunEventsFor(0.3);
    testsupport::XClient screen(fl_display);
    const bool saved = screen.Grab(screen.Place(fl_xid(&form))).SavePng(file);
    std::printf("%s %s\n", saved ? "wrote" : "could not write", file.c_str());
    return saved;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUT-FOLDER (run from the CD's root)\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    static char name[] = "cdmenu";
    char* appArgv[] = {name, nullptr};
    platform::TApplication application(1, appArgv);
    TForm1 form;
    form.Show();
    const Fl_Window& window = *platform::fltk::WindowOf(form);
    RunEventsFor(0.5);
    bool ok = Save(window, folder + "/cdmenu-start.png");
    platform::TButton* const topics[] = {form.BitBtn1, form.BitBtn2, form.BitBtn3};
    for (int topic = 1; topic <= 3; ++topic) {
        topics[topic - 1]->Click();
        ok = Save(window, folder + "/cdmenu-topic-" + std::to_string(topic) + ".png") && ok;
    }
    return ok ? 0 : 1;
}

// A window that saves a file beside itself and never finishes: for the tests of what happens to
// the save when the window or the whole display goes away.

#include "platform/application.h"
#include "platform/besidework.h"
#include "platform/fltk/windowhandle.h"

#include <FL/Fl_Window.H>

#include <chrono>
#include <cstdio>
#include <thread>

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    platform::TApplication application(argc, argv);
    Fl_Window window(200, 100, "Probe");
    window.end();
    window.show();
    // The display's end is watched for before the save starts, as in a program whose saves start
    // from its event loop: the end may come as soon as the save's temporary file is there.
    application.WatchDisplay();
    platform::TBesideWork work(platform::fltk::HandleOf(&window));
    work.StartSave(argv[1], [](const platform::TWriteFunction& write) {
        // A slow stream of pieces: a cancel is seen between two of them.
        for (int i = 0; i < 6000; ++i) {
            write("piece ");
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    return application.Run();
}

// Zoraridaradav: the interactive model of the apparatus. Without arguments it opens its window;
// with --snapshot it writes a picture of the view without showing one.

#include "platform/appshell.h"
#include "viewer/commandline.h"
#include "viewer/snapshot.h"
#include "viewer/unit1.h"

#include <cstdlib>
#include <iostream>

int main(int argc, char** argv)
{
    TCommandLine line;
    try {
        line = ReadCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const EUsageError& error) {
        std::cerr << "Zoraridaradav: " << error.what() << "\n\n" << Usage;
        return 2;
    }
    if (line.Kind == TCommandLine::TKind::Help) {
        std::cout << Usage;
        return 0;
    }

    // Without any display the snapshot still gets an application object, and then a plain error
    // instead of the toolkit giving up on the missing display.
    if (line.Kind == TCommandLine::TKind::Snapshot && !std::getenv("QT_QPA_PLATFORM") &&
        !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);

    // Only the program's name reaches the application: the options are the program's own.
    int appArgc = 1;
    platform::TApplication Application(appArgc, argv, /*maskFloatingPoint=*/true);
    if (line.Kind == TCommandLine::TKind::Snapshot)
        return RunSnapshot(line.Snapshot, std::cerr);

    TForm1 Form1;
    Form1.show();
    return Application.exec();
}

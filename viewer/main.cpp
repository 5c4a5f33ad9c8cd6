// Zoraridaradav: the interactive model of the apparatus. Without arguments it opens its window;
// with --snapshot it writes a picture of the view without any window or display.

#include "platform/application.h"
#include "platform/leakcheck.h"
#include "platform/startup.h"
#include "viewer/commandline.h"
#include "viewer/snapshot.h"
#include "viewer/unit1.h"

#include <iostream>

int main(int argc, char** argv)
{
    platform::TStartArguments start(argc, argv, "Zoraridaradav");
    const std::vector<std::string>& args = start.Options();
    TCommandLine line;
    try {
        line = ReadCommandLine(args);
    } catch (const EUsageError& error) {
        return platform::RefuseCommandLine(std::cerr, "Zoraridaradav", error, args, Usage);
    }
    if (line.Kind == TCommandLine::TKind::Help) {
        std::cout << Usage;
        return 0;
    }
    if (line.Kind == TCommandLine::TKind::Snapshot) {
        // Needs no display: the floating-point set-up is the window's, the drawing off the screen.
        platform::MaskFloatingPointExceptions();
        const int result = RunSnapshot(line.Snapshot, std::cerr);
        platform::KeepLoadedLibraries();
        return result;
    }

    // The window needs the display: without one, a plain error.
    if (!platform::DisplayReachable("Zoraridaradav"))
        return 1;
    // Only the program's name reaches the application: the options are the program's own.
    platform::TApplication Application(start.NameCount(), start.NameOnly(), /*maskFloatingPoint=*/true);
    int result = 0;
    {
        TForm1 Form1;
        Form1.Show();
        result = Application.Run();
    }
    platform::KeepLoadedLibraries();
    return result;
}

// Zoraridaradav: the interactive model of the apparatus. Without arguments it opens its window;
// with --snapshot it writes a picture of the view without showing one.

#include "platform/appshell.h"
#include "platform/leakcheck.h"
#include "platform/terminaltext.h"
#include "viewer/commandline.h"
#include "viewer/snapshot.h"
#include "viewer/unit1.h"

#include <cstdlib>
#include <iostream>

#if defined(__SANITIZE_ADDRESS__)
// Under the leak checker: what the D-Bus client that Qt starts keeps until exit is not ours.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libdbus-1.so\n";
}
#endif

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    TCommandLine line;
    try {
        line = ReadCommandLine(args);
    } catch (const EUsageError& error) {
        std::cerr << "Zoraridaradav: " << platform::TerminalMessage(error.what(), args) << "\n\n" << Usage;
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
    int result = 0;
    if (line.Kind == TCommandLine::TKind::Snapshot) {
        result = RunSnapshot(line.Snapshot, std::cerr);
    } else {
        TForm1 Form1;
        Form1.show();
        result = Application.exec();
    }
    platform::KeepLoadedLibraries();
    return result;
}

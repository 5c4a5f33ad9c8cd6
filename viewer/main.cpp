// Zoraridaradav: the interactive model of the apparatus. Without arguments it opens its window;
// with --snapshot it writes a picture of the view without showing one.

#include "platform/appshell.h"
#include "platform/leakcheck.h"
#include "platform/startup.h"
#include "platform/terminaltext.h"
#include "viewer/commandline.h"
#include "viewer/snapshot.h"
#include "viewer/unit1.h"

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
    platform::TStartArguments start(argc, argv, "Zoraridaradav");
    const std::vector<std::string>& args = start.Options();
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

    // The window and the snapshot both draw on the display: without one, a plain error.
    if (!platform::DisplayReachable("Zoraridaradav"))
        return 1;

    // Only the program's name reaches the application: the options are the program's own.
    platform::TApplication Application(start.NameCount(), start.NameOnly(), /*maskFloatingPoint=*/true);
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

// Zoraridaradav: the interactive model of the apparatus. Without arguments it opens its window;
// with --snapshot it writes a picture of the view without showing one.

#include "platform/appshell.h"
#include "platform/terminaltext.h"
#include "viewer/commandline.h"
#include "viewer/snapshot.h"
#include "viewer/unit1.h"

#include <cstdlib>
#include <iostream>

#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>
#include <link.h>

// Under the leak checker: what the D-Bus client that Qt starts keeps until exit is not ours.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libdbus-1.so\n";
}

// The OpenGL driver is unloaded when the display closes, and the leak checker then reports the
// caches its globals held. Keep every library loaded so far until the process ends.
static void KeepLoadedLibraries()
{
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            if (info->dlpi_name && *info->dlpi_name)
                dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
}
#else
static void KeepLoadedLibraries() {}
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
    KeepLoadedLibraries();
    return result;
}

// Trasownik: the generator of measurement schemes. Without arguments it opens its window; with
// them it writes a directive file from the command line and opens no display.

#include "generator/commandline.h"
#include "generator/unit1.h"
#include "platform/application.h"
#include "platform/locale.h"
#include "platform/startup.h"

#include <unistd.h>

#include <iostream>

int main(int argc, char** argv)
{
    platform::TStartArguments start(argc, argv, "Trasownik");
    if (!start.Options().empty())
        return RunCommandLine(start.Options(), platform::DecimalSeparator(), std::cout, std::cerr,
                              isatty(STDERR_FILENO) == 1);
    if (!platform::DisplayReachable("Trasownik"))
        return 1;
    platform::TApplication Application(start.NameCount(), start.NameOnly(), /*maskFloatingPoint=*/true);
    TForm1 Form1;
    Form1.Show();
    return Application.Run();
}

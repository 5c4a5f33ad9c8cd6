// Trasownik: the generator of measurement schemes. Without arguments it opens its window; with
// them it writes a directive file from the command line and opens no display.

#include "generator/commandline.h"
#include "generator/unit1.h"
#include "platform/appshell.h"
#include "platform/locale.h"

#include <iostream>

int main(int argc, char** argv)
{
    if (argc > 1) {
        const std::vector<std::string> args(argv + 1, argv + argc);
        return RunCommandLine(args, platform::DecimalSeparator(), std::cout, std::cerr);
    }
    platform::TApplication Application(argc, argv, /*maskFloatingPoint=*/true);
    TForm1 Form1;
    Form1.show();
    return Application.exec();
}

// Trasownik: the generator of measurement schemes.

#include "generator/commandline.h"
#include "platform/locale.h"

#include <iostream>

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) {
        std::cout << CommandLineUsage;
        return 0;
    }
    return RunCommandLine(args, platform::DecimalSeparator(), std::cout, std::cerr);
}

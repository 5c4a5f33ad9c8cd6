// A program built as the disc's programs are: the C++ run-time inside it, the desktop's
// libraries from the host, and a library the host does not provide (gumbo), which goes on the disc.
// It is never run, only staged.

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    const std::string name = argc > 0 ? argv[0] : "staging_probe";
    std::printf("%s\n", name.c_str());
    return 0;
}

// A program built as the disc's programs are once they are on the small toolkit: the C++
// run-time inside it, the desktop's libraries from the host, GLU from the disc. It also needs a
// library that only a Qt program may take from the host (GLib). It is never run, only staged.

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    const std::string name = argc > 0 ? argv[0] : "staging_probe";
    std::printf("%s\n", name.c_str());
    return 0;
}

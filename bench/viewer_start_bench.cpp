// Warm starts of viewer programs, one against the other: the time from starting the program until
// its first frame with the apparatus is on the screen, and the program's resident memory then.
// Starts of the programs alternate (the machine is shared and noisy) and the medians are compared.
// Needs a display (run it under xvfb-run). Any build of the viewer can be compared, the one on
// today's disc with this one:
//   viewer_start_bench PROGRAM-A PROGRAM-B [starts]
// e.g. xvfb-run -a build/bench/viewer_start_bench /path/to/old/Zoraridaradav build/viewer/Zoraridaradav 9
//
// "First frame": the yellow sample shows in the middle of the window "Lumidor".

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

double NowMs()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// The place of the mapped top-level window "Lumidor", if there is one yet (searched two levels
// down, for a window manager's frame).
bool FindWindow(Display* display, Window under, int depth, int& x, int& y)
{
    Window root, parent, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, under, &root, &parent, &children, &count))
        return false;
    bool found = false;
    for (unsigned i = 0; i < count && !found; ++i) {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display, children[i], &attributes) || attributes.map_state != IsViewable)
            continue;
        char* name = nullptr;
        if (XFetchName(display, children[i], &name) && name) {
            found = std::string(name) == "Lumidor";
            XFree(name);
        }
        if (found) {
            Window child;
            XTranslateCoordinates(display, children[i], DefaultRootWindow(display), 0, 0, &x, &y, &child);
        } else if (depth > 0) {
            found = FindWindow(display, children[i], depth - 1, x, y);
        }
    }
    XFree(children);
    return found;
}

// How many pixels of the area look like the yellow sample.
int YellowPixels(Display* display, int x, int y, int width, int height)
{
    XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, unsigned(width), unsigned(height), AllPlanes,
                              ZPixmap);
    if (!image)
        return 0;
    int n = 0;
    for (int j = 0; j < height; ++j)
        for (int i = 0; i < width; ++i) {
            const unsigned long p = XGetPixel(image, i, j) & 0xffffff;
            n += (p >> 16) > 100 && ((p >> 8) & 0xff) > 100 && (p & 0xff) < 40;
        }
    XDestroyImage(image);
    return n;
}

double ResidentMB(pid_t pid, const char* key)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(std::string(key) + ":", 0) == 0)
            return std::atof(line.c_str() + std::string(key).size() + 1) / 1024;
    return -1;
}

struct Start {
    double ms = -1;
    double peakMB = -1;
};

// Starts the program in its own folder and waits for its first frame (60 s at most); the program
// is then killed.
Start TimeOneStart(Display* display, const std::string& program)
{
    Start result;
    const double startedAt = NowMs();
    const pid_t child = fork();
    if (child == 0) {
        if (chdir(fs::path(program).parent_path().c_str()) != 0)
            _exit(127);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int x = 0, y = 0;
    while (NowMs() - startedAt < 60000) {
        // The sample lies in the middle of the picture area, below the menu bar.
        if (FindWindow(display, DefaultRootWindow(display), 2, x, y) && YellowPixels(display, x + 236, y + 197, 200, 200) > 500) {
            result.ms = NowMs() - startedAt;
            result.peakMB = ResidentMB(child, "VmHWM");
            break;
        }
        usleep(2000);
    }
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    return result;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s PROGRAM-A PROGRAM-B [starts]\n", argv[0]);
        return 2;
    }
    const std::string programs[2] = {fs::absolute(argv[1]).string(), fs::absolute(argv[2]).string()};
    const int starts = argc > 3 ? std::max(1, std::atoi(argv[3])) : 7;
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "%s: no display\n", argv[0]);
        return 1;
    }
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    std::vector<double> times[2], peaks[2];
    // The first start of each warms the file cache; not counted.
    for (const std::string& program : programs)
        TimeOneStart(display, program);
    for (int i = 0; i < starts; ++i)
        for (int k = 0; k < 2; ++k) {
            const Start start = TimeOneStart(display, programs[k]);
            times[k].push_back(start.ms);
            peaks[k].push_back(start.peakMB);
            std::fprintf(stderr, "start %d of %s: %.1f ms, peak %.1f MB\n", i + 1, programs[k].c_str(), start.ms,
                         start.peakMB);
        }
    for (int k = 0; k < 2; ++k)
        std::printf("%s: first frame after %.1f ms (median of %d), peak resident %.1f MB\n", programs[k].c_str(),
                    Median(times[k]), starts, Median(peaks[k]));
    std::printf("ratio B / A: %.3f\n", Median(times[1]) / Median(times[0]));
    XCloseDisplay(display);
    return 0;
}

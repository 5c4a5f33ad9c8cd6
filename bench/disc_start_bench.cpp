// The programs started from the self-contained disc against the same programs on the system's Qt:
// the time from start to the menu's start page shown, and from start to the viewer's first
// frame with the apparatus, as the screen shows them. Each start is a fresh process; disc and
// system starts alternate and the medians are compared. Needs a display (run it under xvfb-run)
// and the build's staged CD.
//   disc_start_bench STAGED-CD BUILD-FOLDER [starts of each kind]
// e.g. xvfb-run -a build/bench/disc_start_bench build/lumidor-cd build 9
//
// "Shown" for the menu: the start page's background (#f4f6f8) fills the view's bottom-left corner.
// "First frame" for the viewer: the yellow sample shows in the middle of its picture.

#include <X11/Xatom.h>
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
#include <functional>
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

pid_t WindowPid(Display* display, Window window)
{
    Atom type;
    int format;
    unsigned long items, after;
    unsigned char* data = nullptr;
    pid_t pid = 0;
    if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), 0, 1, False, XA_CARDINAL,
                           &type, &format, &items, &after, &data) == Success &&
        data) {
        if (items == 1)
            pid = static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data));
        XFree(data);
    }
    return pid;
}

// The place of a mapped top-level window of `pid`, if it has one yet.
bool FindWindow(Display* display, pid_t pid, int& x, int& y)
{
    Window root, parent, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
        return false;
    bool found = false;
    for (unsigned i = 0; i < count && !found; ++i) {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable &&
            WindowPid(display, children[i]) == pid) {
            x = attributes.x;
            y = attributes.y;
            found = true;
        }
    }
    XFree(children);
    return found;
}

// How many pixels of the screen area pass `test` (0xRRGGBB).
int CountPixels(Display* display, int x, int y, int width, int height, const std::function<bool(unsigned long)>& test)
{
    XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, width, height, AllPlanes, ZPixmap);
    if (!image)
        return 0;
    int n = 0;
    for (int j = 0; j < height; ++j)
        for (int i = 0; i < width; ++i)
            n += test(XGetPixel(image, i, j) & 0xffffff);
    XDestroyImage(image);
    return n;
}

struct Kind {
    const char* name;
    bool menu;     // the menu, else the viewer
    std::string program;
    std::string folder;  // its working folder
};

// Starts the program and returns the time in ms until the screen shows what `kind` waits for
// (or -1 after 60 s); the program is then killed.
double TimeOneStart(Display* display, const Kind& kind)
{
    const double startedAt = NowMs();
    const pid_t child = fork();
    if (child == 0) {
        if (chdir(kind.folder.c_str()) != 0)
            _exit(127);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 2);
        execl(kind.program.c_str(), kind.program.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    double result = -1;
    int x = 0, y = 0;
    while (NowMs() - startedAt < 60000) {
        if (FindWindow(display, child, x, y)) {
            const bool done =
                kind.menu ? CountPixels(display, x + 233 + 2, y + 389 - 10, 8, 8, [](unsigned long p) { return p == 0xf4f6f8; }) == 64
                          : CountPixels(display, x + 236, y + 197, 200, 200, [](unsigned long p) {
                                return (p >> 16) > 100 && ((p >> 8) & 0xff) > 100 && (p & 0xff) < 40;
                            }) > 500;
            if (done) {
                result = NowMs() - startedAt;
                break;
            }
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
        std::fprintf(stderr, "usage: %s STAGED-CD BUILD-FOLDER [starts of each kind]\n", argv[0]);
        return 2;
    }
    const fs::path cd = fs::absolute(argv[1]), build = fs::absolute(argv[2]);
    const int starts = argc > 3 ? std::max(1, std::atoi(argv[3])) : 7;
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "%s: no display\n", argv[0]);
        return 1;
    }
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });

    // The system's programs run in a folder holding the disc's pages, as the disc's programs do.
    char folderTemplate[] = "/tmp/lumidor-system-XXXXXX";
    const fs::path system = mkdtemp(folderTemplate);
    fs::create_directory_symlink(cd / "Software", system / "Software");

    const Kind kinds[][2] = {
        {{"menu from the disc", true, (cd / "cdmenu").string(), cd.string()},
         {"menu on the system's Qt", true, (build / "menu/cdmenu").string(), system.string()}},
        {{"viewer from the disc", false, (cd / "Software/Zoraridaradav/Zoraridaradav").string(),
          (cd / "Software/Zoraridaradav").string()},
         {"viewer on the system's Qt", false, (build / "viewer/Zoraridaradav").string(), system.string()}},
    };
    for (const auto& pair : kinds) {
        std::vector<double> disc, host;
        TimeOneStart(display, pair[0]);  // warms the file cache; not counted
        TimeOneStart(display, pair[1]);
        for (int i = 0; i < starts; ++i) {
            disc.push_back(TimeOneStart(display, pair[0]));
            host.push_back(TimeOneStart(display, pair[1]));
            std::fprintf(stderr, "start %d: %s %.1f ms, %s %.1f ms\n", i + 1, pair[0].name, disc.back(), pair[1].name,
                         host.back());
        }
        const double discMedian = Median(disc), hostMedian = Median(host);
        std::printf("%s: median of %d starts %.1f ms; %s %.1f ms; ratio %.3f\n", pair[0].name, starts, discMedian,
                    pair[1].name, hostMedian, discMedian / hostMedian);
    }
    fs::remove_all(system);
    XCloseDisplay(display);
    return 0;
}

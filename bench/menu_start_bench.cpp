// The menus of staged CDs compared from outside, as a user starts them: time from the start to
// the start page shown (warm: the files in the page cache), then, once shown, the CPU the idle
// menu uses and its peak memory. Each start is a fresh process; the CDs take turns and the
// medians are compared within one run. Needs a display (run it under xvfb-run).
//   menu_start_bench CD-FOLDER [CD-FOLDER...] [-n STARTS]
// e.g. xvfb-run -a build/bench/menu_start_bench /work/before-build/lumidor-cd build/lumidor-cd
//
// "Shown" means the start page's background (#f4f6f8) has reached the screen at the view's
// bottom-left corner (the form's point (240, 380)).

#include "xclient.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

double NowMs()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

bool PageShown(const testsupport::XClient& x)
{
    const testsupport::XWindow form = x.FindWindow("CD-ROM Content");
    if (!form)
        return false;
    const testsupport::ScreenImage corner = x.Grab(form.x + 240, form.y + 380, 1, 1);
    return !corner.Empty() && corner.Pixel(0, 0) == 0xf4f6f8;
}

// Clock ticks of CPU the process has used, and its peak resident memory in KiB.
long CpuTicks(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), {});
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    long ticks = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i)
        if (i == 14 || i == 15)
            ticks += std::atol(field.c_str());
    return ticks;
}

long PeakKiB(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return -1;
}

struct Start {
    double shownMs = -1;
    double idleCpuPercent = -1;
    long peakKiB = -1;
};

// Starts the CD's menu from its root; waits for the start page; with `idle`, measures the idle
// menu for that many seconds. The menu (and what it started) is ended afterwards.
Start RunOnce(const testsupport::XClient& x, const std::string& cd, double idle)
{
    Start result;
    const double startedAt = NowMs();
    const pid_t child = fork();
    if (child == 0) {
        setpgid(0, 0);
        if (chdir(cd.c_str()) != 0)
            _exit(126);
        const std::string program = cd + "/cdmenu";
        execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    setpgid(child, child);
    while (NowMs() - startedAt < 60000) {
        if (PageShown(x)) {
            result.shownMs = NowMs() - startedAt;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (result.shownMs >= 0 && idle > 0) {
        // The page settles first (a browser engine keeps working a while after it shows).
        std::this_thread::sleep_for(std::chrono::seconds(2));
        const long before = CpuTicks(child);
        std::this_thread::sleep_for(std::chrono::duration<double>(idle));
        const long used = CpuTicks(child) - before;
        result.idleCpuPercent = 100.0 * double(used) / double(sysconf(_SC_CLK_TCK)) / idle;
        result.peakKiB = PeakKiB(child);
    }
    kill(-child, SIGTERM);
    waitpid(child, nullptr, 0);
    // The next start finds the window gone.
    while (x.FindWindow("CD-ROM Content"))
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return result;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n == 0 ? -1 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> cds;
    int starts = 9;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "-n" && i + 1 < argc)
            starts = std::max(1, std::atoi(argv[++i]));
        else
            cds.push_back(std::filesystem::absolute(argv[i]).lexically_normal().string());
    }
    if (cds.empty()) {
        std::fprintf(stderr, "usage: %s CD-FOLDER [CD-FOLDER...] [-n STARTS]\n", argv[0]);
        return 2;
    }
    const testsupport::XClient x;
    if (!x.Open()) {
        std::fprintf(stderr, "%s: no display\n", argv[0]);
        return 1;
    }
    std::vector<std::vector<double>> shown(cds.size());
    for (const std::string& cd : cds)
        RunOnce(x, cd, 0);  // warms the page cache; not counted
    for (int i = 0; i < starts; ++i)
        for (size_t c = 0; c < cds.size(); ++c) {
            const Start start = RunOnce(x, cds[c], 0);
            shown[c].push_back(start.shownMs);
            std::fprintf(stderr, "start %d, %s: %.1f ms\n", i + 1, cds[c].c_str(), start.shownMs);
        }
    for (size_t c = 0; c < cds.size(); ++c) {
        const Start idle = RunOnce(x, cds[c], 5);
        std::printf("%s: start page shown, median of %d warm starts %.1f ms; idle CPU %.2f %% (5 s); "
                    "peak memory %ld KiB\n",
                    cds[c].c_str(), starts, Median(shown[c]), idle.idleCpuPercent, idle.peakKiB);
    }
    return 0;
}

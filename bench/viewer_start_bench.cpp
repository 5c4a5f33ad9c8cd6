// Warm starts of viewer programs, one against the other: the time from starting the program until
// its first frame with the apparatus is on the screen, and the program's resident memory then.
// Starts of the programs alternate (the machine is shared and noisy) and the medians are compared.
// Needs a display (run it under xvfb-run). Any build of the viewer can be compared, the one on
// today's disc with this one:
//   viewer_start_bench PROGRAM-A PROGRAM-B [starts]
// e.g. xvfb-run -a build/bench/viewer_start_bench /path/to/old/Zoraridaradav build/viewer/Zoraridaradav 9
//
// "First frame": the yellow sample shows in the middle of the window "Lumidor".

#include "xclient.h"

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

// How many pixels of the image look like the yellow sample.
int YellowPixels(const testsupport::ScreenImage& image)
{
    return int(std::count_if(image.pixels.begin(), image.pixels.end(), [](std::uint32_t p) {
        return (p >> 16) > 100 && ((p >> 8) & 0xff) > 100 && (p & 0xff) < 40;
    }));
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
Start TimeOneStart(const testsupport::XClient& x, const std::string& program)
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
    while (NowMs() - startedAt < 60000) {
        // The sample lies in the middle of the picture area, below the menu bar.
        const testsupport::XWindow form = x.FindWindow("Lumidor");
        if (form && YellowPixels(x.Grab(form.x + 236, form.y + 197, 200, 200)) > 500) {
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
    const testsupport::XClient x;
    if (!x.Open()) {
        std::fprintf(stderr, "%s: no display\n", argv[0]);
        return 1;
    }
    std::vector<double> times[2], peaks[2];
    // The first start of each warms the file cache; not counted.
    for (const std::string& program : programs)
        TimeOneStart(x, program);
    for (int i = 0; i < starts; ++i)
        for (int k = 0; k < 2; ++k) {
            const Start start = TimeOneStart(x, programs[k]);
            times[k].push_back(start.ms);
            peaks[k].push_back(start.peakMB);
            std::fprintf(stderr, "start %d of %s: %.1f ms, peak %.1f MB\n", i + 1, programs[k].c_str(), start.ms,
                         start.peakMB);
        }
    for (int k = 0; k < 2; ++k)
        std::printf("%s: first frame after %.1f ms (median of %d), peak resident %.1f MB\n", programs[k].c_str(),
                    Median(times[k]), starts, Median(peaks[k]));
    std::printf("ratio B / A: %.3f\n", Median(times[1]) / Median(times[0]));
    return 0;
}

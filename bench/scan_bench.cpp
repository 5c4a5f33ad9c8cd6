// BuildScan of a large grid: steps per second and the process's peak memory per step.
//   scan_bench [steps]   (default 10^7: a grid of 10^7 tilt positions by one turn position)

#include "generator/scan.h"

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    const double steps = argc > 1 ? std::atof(argv[1]) : 1e7;
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    TLicz scan;
    const auto start = std::chrono::steady_clock::now();
    BuildScan(scan, static_cast<float>(steps), -90, 90, 1, 0, 0);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    const double peakBytes = (after.ru_maxrss - before.ru_maxrss) * 1024.0;
    std::printf("steps: %zu\ntime: %.4f s\nsteps per second: %.3g\npeak memory growth: %.0f bytes "
                "(%.3f bytes per step)\n",
                scan.size(), took.count(), scan.size() / took.count(), peakBytes,
                peakBytes / scan.size());
}

// Reading a directive file against writing it, in one run: a grid of 1000 x 1000 on each arm
// (two million steps, about 51 MB). Best of `rounds` for each of
//   - writing the text to a file with plain writes (WriteDirective),
//   - saving it as the window and the command line do (SaveDirectiveFile: temporary file,
//     fdatasync, rename),
//   - reading it back (LoadDirectiveFile),
// and the growth of the process's resident memory while reading, per step read. The same for a
// scheme of as many steps whose lines all differ.
//   directive_read_bench [rounds] [folder]   (defaults: 5, /tmp)

#include "generator/directive.h"
#include "generator/directiveread.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>

namespace {

// A value from /proc/self/status in bytes ("VmRSS:", "VmHWM:").
double StatusBytes(const std::string& key)
{
    std::ifstream status("/proc/self/status");
    std::string name;
    double kilobytes = 0;
    while (status >> name) {
        if (name == key && status >> kilobytes)
            return kilobytes * 1024;
        status.ignore(1 << 10, '\n');
    }
    return 0;
}

template <class F>
double Seconds(F&& f)
{
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

struct TFigures {
    double writeTime = 1e9, saveTime = 1e9, readTime = 1e9, peakGrowth = 0;
    size_t steps = 0;
};

TFigures Measure(const TLicz& sunScan, const TLicz& sensorScan, int rounds, const std::string& folder);

void Print(const char* what, const TFigures& f)
{
    std::printf("%s\n", what);
    std::printf("  steps: %zu\n", f.steps);
    std::printf("  writing (plain writes): %.4f s\n", f.writeTime);
    std::printf("  saving (SaveDirectiveFile): %.4f s\n", f.saveTime);
    std::printf("  reading (LoadDirectiveFile): %.4f s\n", f.readTime);
    std::printf("  reading / writing: %.2f\n  reading / saving: %.2f\n", f.readTime / f.writeTime,
                f.readTime / f.saveTime);
    std::printf("  peak memory growth while reading: %.0f bytes (%.3f bytes per step; the steps alone: %zu)\n",
                f.peakGrowth, f.peakGrowth / f.steps, sizeof(TScanStep));
}

}  // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 5;
    const std::string folder = argc > 2 ? argv[2] : "/tmp";
    {
        TLicz sun, sensor;
        GenerateScan(sun, {"1000", "-90", "90", "1000", "0", "360"}, ',');
        GenerateScan(sensor, {"1000", "-90", "90", "1000", "0", "360"}, ',');
        const TFigures grid = Measure(sun, sensor, rounds, folder);
        Print("1000 x 1000 grid on each arm:", grid);
    }
    {
        // The same number of steps, every line different: nothing for the reader to reuse.
        TLicz sun(1000000), sensor(1000000);
        std::uint32_t state = 1;
        auto next = [&] {
            state = state * 1664525u + 1013904223u;
            return static_cast<float>(state >> 8) / 16777216.0f - 0.5f;
        };
        for (TLicz* scan : {&sun, &sensor})
            for (TScanStep& step : *scan)
                step = {next(), next()};
        const TFigures different = Measure(sun, sensor, rounds, folder);
        Print("two million different steps:", different);
    }
}

namespace {

TFigures Measure(const TLicz& sunScan, const TLicz& sensorScan, int rounds, const std::string& folder)
{
    const std::string plain = folder + "/directive_read_bench_plain.dyr";
    const std::string saved = folder + "/directive_read_bench_saved.dyr";
    const char separator = ',';

    double writeTime = 1e9, saveTime = 1e9, readTime = 1e9, peakGrowth = 0;
    size_t steps = 0;
    {
        const TLicz& sun = sunScan;
        const TLicz& sensor = sensorScan;
        steps = sun.size() + sensor.size();
        for (int round = 0; round < rounds; ++round) {
            writeTime = std::min(writeTime, Seconds([&] {
                const int fd = open(plain.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
                if (fd < 0)
                    throw std::runtime_error("cannot create " + plain);
                WriteDirective(sun, sensor, separator, [&](std::string_view piece) {
                    if (write(fd, piece.data(), piece.size()) != static_cast<ssize_t>(piece.size()))
                        throw std::runtime_error("write failed");
                });
                close(fd);
            }));
            saveTime = std::min(saveTime, Seconds([&] { SaveDirectiveFile(saved, sun, sensor, separator); }));
        }
    }

    for (int round = 0; round < rounds; ++round) {
        // The peak resident size starts again from the current one.
        std::ofstream("/proc/self/clear_refs") << "5";
        const double before = StatusBytes("VmRSS:");
        size_t read = 0;
        readTime = std::min(readTime, Seconds([&] {
            const TScheme scheme = LoadDirectiveFile(saved, separator);
            read = scheme.SunScan.size() + scheme.SensorScan.size();
        }));
        if (read != steps)
            throw std::runtime_error("read a different number of steps");
        peakGrowth = std::max(peakGrowth, StatusBytes("VmHWM:") - before);
    }
    unlink(plain.c_str());
    unlink(saved.c_str());
    return {writeTime, saveTime, readTime, peakGrowth, steps};
}

}  // namespace

// Trasownik's work for a large scheme, the same on every system it is built for: both arms
// planned and built as the command line does, then the directive file written, to a file in
// FOLDER and, to tell the formatting from the disk, into nothing. The best of five runs each.
//   scheme_bench FOLDER [COUNT]   (default 1000: grids of 1000 tilt by 1000 turn positions)

#include "generator/directive.h"
#include "generator/scanplan.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

template <typename Work>
double BestSeconds(Work work)
{
    double best = 1e30;
    for (int run = 0; run < 5; ++run) {
        const auto start = std::chrono::steady_clock::now();
        work();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "Usage: scheme_bench FOLDER [COUNT]\n");
        return 2;
    }
    const std::string file = std::string(argv[1]) + "/scheme_bench.dyr";
    const std::string count = argc > 2 ? argv[2] : "1000";
    const TScanPlan plan = PlanScan(false, {}, {count, "-80", "80", count, "0", "180"}, ',');
    TLicz sun, sensor;
    const double build = BestSeconds([&] {
        sun = TLicz();
        sensor = TLicz();
        plan.Build(sun);
        plan.Build(sensor);
    });
    std::size_t bytes = 0;
    const double format = BestSeconds([&] {
        bytes = 0;
        WriteDirective(sun, sensor, ',', [&](std::string_view piece) { bytes += piece.size(); });
    });
    // The text's FNV-1a hash, to compare the systems' files byte for byte.
    std::uint64_t hash = 14695981039346656037u;
    WriteDirective(sun, sensor, ',', [&](std::string_view piece) {
        for (const char c : piece)
            hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211u;
    });
    const double save = BestSeconds([&] { SaveDirectiveFile(file, sun, sensor, ','); });
    std::remove(file.c_str());
    std::printf("steps per arm: %zu\nfile: %zu bytes, hash %016llx\nbuild both scans: %.1f ms\nformat the file: %.1f ms\n"
                "save the file: %.1f ms\n",
                sun.size(), bytes, static_cast<unsigned long long>(hash), build * 1e3, format * 1e3, save * 1e3);
}

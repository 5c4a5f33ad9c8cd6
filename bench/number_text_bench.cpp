// Numbers per second of the directive number text, against the same values through
// snprintf("%.9f").

#include "generator/numbertext.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <vector>

namespace {

// Values like those of real scans: start positions and steps between -1 and 1.
std::vector<float> Values()
{
    std::mt19937 random(1);
    std::uniform_real_distribution<float> range(-1.0f, 1.0f);
    std::vector<float> values(1 << 16);
    for (float& value : values)
        value = range(random);
    return values;
}

void FormatNumberText(benchmark::State& state)
{
    const std::vector<float> values = Values();
    char text[NumberTextCapacity];
    for (auto _ : state) {
        for (float value : values) {
            benchmark::DoNotOptimize(FormatNumber(value, ',', text));
            benchmark::ClobberMemory();
        }
    }
    state.SetItemsProcessed(state.iterations() * values.size());
}
BENCHMARK(FormatNumberText);

void Snprintf9f(benchmark::State& state)
{
    const std::vector<float> values = Values();
    char text[64];
    for (auto _ : state) {
        for (float value : values) {
            benchmark::DoNotOptimize(std::snprintf(text, sizeof text, "%.9f", double(value)));
            benchmark::ClobberMemory();
        }
    }
    state.SetItemsProcessed(state.iterations() * values.size());
}
BENCHMARK(Snprintf9f);

}  // namespace

BENCHMARK_MAIN();

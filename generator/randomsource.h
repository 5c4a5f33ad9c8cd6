#pragma once
// The random numbers of the random schemes: SplitMix64 from a fixed start, so that the same
// fields give the same scheme on every run and every machine.

#include <cstdint>

class TRandomSource {
public:
    explicit TRandomSource(std::uint64_t start) : state(start) {}

    std::uint64_t Next64()
    {
        std::uint64_t z = (state += 0x9E3779B97F4A7C15u);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
        return z ^ (z >> 31);
    }
    // A number in [0, 1) with 53 random bits.
    double Next() { return double(Next64() >> 11) * 0x1p-53; }
    // A whole number from 0 to below `count`.
    std::uint64_t Below(std::uint64_t count) { return Next64() % count; }

private:
    std::uint64_t state;
};

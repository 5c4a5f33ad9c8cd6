#include "generator/scan.h"

#include "generator/numbertext.h"
#include "platform/errors.h"
#include "platform/memory.h"

#include <cmath>
#include <new>

namespace {

constexpr float CountLimit = 2147483648.0f;  // 2^31

// A quantity evaluated in double precision and rounded to the nearest 32-bit float.
float Single(double value)
{
    return static_cast<float>(value);
}

}  // namespace

std::uint64_t ScanLength(float VerticalCount, float HorizontalCount)
{
    // Counts are 32-bit floats: the largest below 2^31 is 2147483520.
    if (!(HorizontalCount >= 1.0f && HorizontalCount < CountLimit))
        throw platform::Exception("'Liczba poziomych' must be from 1 to 2147483520");
    if (std::isnan(VerticalCount) || VerticalCount >= CountLimit)
        throw platform::Exception("'Liczba pionowych' must be at most 2147483520");
    const auto countH = static_cast<std::uint64_t>(HorizontalCount);
    // A count of 1 or less makes no tilt steps: each pass is the single position it starts at.
    const std::uint64_t countV = VerticalCount >= 2.0f ? static_cast<std::uint64_t>(VerticalCount) : 1;
    return countH * countV;  // below 2^62
}

TGridSteps GridSteps(float VerticalCount, float VerticalFrom, float VerticalTo,
                     float HorizontalCount, float HorizontalFrom, float HorizontalTo)
{
    const float StartV = Single((double(VerticalFrom) + 90.0) / 180.0);
    const float EndV = Single((double(VerticalTo) + 90.0) / 180.0);
    const float StartH = Single(double(HorizontalFrom) / 360.0);
    const float EndH = Single(double(HorizontalTo) / 360.0);
    return {StartV, StartH, Single((double(EndV) - double(StartV)) / (double(VerticalCount) - 1.0)),
            Single((double(EndH) - double(StartH)) / (double(HorizontalCount) - 1.0))};
}

void BuildScan(TLicz& Scan, float VerticalCount, float VerticalFrom, float VerticalTo,
               float HorizontalCount, float HorizontalFrom, float HorizontalTo)
{
    const std::uint64_t length = ScanLength(VerticalCount, HorizontalCount);
    // On Linux a too large allocation may succeed and the process be killed on first touch, so
    // the size is checked against what the process can really take before allocating.
    if (length > platform::AvailableMemory() / sizeof(TScanStep))
        throw platform::EOutOfMemory();

    const auto [StartV, StartH, StepV, StepH] = GridSteps(VerticalCount, VerticalFrom, VerticalTo,
                                                          HorizontalCount, HorizontalFrom, HorizontalTo);

    const std::uint64_t countH = static_cast<std::uint64_t>(HorizontalCount);
    const std::uint64_t runV = length / countH - 1;  // tilt steps in each pass

    TLicz steps;
    try {
        steps.reserve(length);
    } catch (const std::bad_alloc&) {
        throw platform::EOutOfMemory();
    }
    steps.push_back({StartV, StartH});
    const TScanStep up{StepV, 0.0f};
    const TScanStep down{-StepV, 0.0f};  // the exact negation: a zero step gives +0 and -0
    for (std::uint64_t pass = 1; pass <= countH; ++pass) {
        steps.insert(steps.end(), runV, pass % 2 == 1 ? up : down);
        if (pass != countH)
            steps.push_back({0.0f, StepH});
    }
    Scan.swap(steps);
}

void GenerateScan(TLicz& Scan, const TScanTexts& Texts, char Separator)
{
    std::array<float, 6> value{};
    for (size_t i = 0; i < Texts.size(); ++i)
        value[i] = ReadFloat(Texts[i], Separator);
    BuildScan(Scan, value[0], value[1], value[2], value[3], value[4], value[5]);
}

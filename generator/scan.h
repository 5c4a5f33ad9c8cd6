#pragma once
// The scan of one arm: an ordered list of normalised steps over a grid of arm positions.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// One step. The first step of a scan is the absolute start position, every later one an
// increment: Vertical is (tilt + 90) / 180, Horizontal is turn / 360 (angles in degrees).
struct TScanStep {
    float Vertical;
    float Horizontal;
};

using TLicz = std::vector<TScanStep>;

// The number of steps that BuildScan makes for these counts. Raises platform::Exception for a
// horizontal count below 1, and for counts that are not numbers or reach 2^31 (a tilt count of
// 1 or less, minus infinity included, makes no tilt steps).
std::uint64_t ScanLength(float VerticalCount, float HorizontalCount);

// What a grid's serpentine is made of, each quantity a 32-bit float as BuildScan computes it: the
// start position, and the size of one tilt step and of one turn step.
struct TGridSteps {
    float StartV, StartH;
    float StepV, StepH;
};
TGridSteps GridSteps(float VerticalCount, float VerticalFrom, float VerticalTo,
                     float HorizontalCount, float HorizontalFrom, float HorizontalTo);

// Replaces Scan with the serpentine over the grid: runs of VerticalCount - 1 tilt steps, up and
// down in turn, joined by single turn steps, HorizontalCount runs in all. Every quantity is
// rounded to a 32-bit float; the counts' integer parts give the numbers of steps and their exact
// values the step sizes (a count of 2.5 divides by 1.5).
//
// Refused counts (see ScanLength) and a scan larger than the memory the process can still take
// ("Out of memory") raise an error before anything is allocated; Scan then keeps its contents.
void BuildScan(TLicz& Scan, float VerticalCount, float VerticalFrom, float VerticalTo,
               float HorizontalCount, float HorizontalFrom, float HorizontalTo);

// The texts of a tab's grid, in reading order: number of tilt positions, first and last tilt,
// number of turn positions, first and last turn.
using TScanTexts = std::array<std::string, 6>;

// The generate action: reads the six texts in order with the given decimal separator, stopping
// at the first unreadable one with its conversion error, and then builds Scan from them. On any
// error Scan keeps its previous contents.
void GenerateScan(TLicz& Scan, const TScanTexts& Texts, char Separator);

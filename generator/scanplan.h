#pragma once
// What "Generuj" makes of a tab's texts: the serpentine of the grid in mode "Klasyczny", a random
// scheme over the grid's region in mode "Losowy". The window and the command line both go
// through here, so the same texts give the same scan.

#include "generator/randomscan.h"
#include "generator/scan.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>

class TScanPlan {
public:
    // The work of building the scan, counted in steps of a classic scan: a random scheme's
    // positions are placed and put in order, which costs far more than appending a step.
    std::uint64_t Work() const;
    // Replaces Scan with the planned scan; the memory check and its "Out of memory" come here, and
    // the refusal of random positions that cannot be kept apart. `Progress` hears how far a
    // random scheme has come (a grid is a matter of moments).
    void Build(TLicz& Scan, const TProgress& Progress = {}) const;

private:
    friend TScanPlan PlanScan(bool, const std::string&, const TScanTexts&, char);
    bool random = false;
    std::array<float, 6> grid{};
    TRandomFields fields{};
    std::uint64_t steps = 0;
};

// Reads the texts the mode needs, in this order, stopping at the first that is not a number with
// its conversion error: for "Klasyczny" (Random false) the six texts of the grid; for "Losowy"
// the count "Liczba" (as the number it is, not rounded to a 32-bit float), then the grid's first
// and last tilt and first and last turn (the grid's two counts are not read). Then refuses counts and regions that cannot be built. Nothing is
// built yet.
TScanPlan PlanScan(bool Random, const std::string& Count, const TScanTexts& Grid, char Separator);

// Runs `Action`; a text, a count or a region it refuses is refused again with the arm's name in
// front ("--light: ", "Światło: "), so that the message says which of the two it is. Running out
// of memory is not the arm's fault and is raised as it was.
void ForArm(const std::string& Arm, const std::function<void()>& Action);

// Placing and ordering a random position takes some ten microseconds, a classic step a
// nanosecond or less: counted so, a window that builds scans of more than 2^20 steps beside it
// does so for random schemes of more than 512 positions, each a matter of milliseconds.
inline constexpr std::uint64_t RandomWorkPerPosition = 2048;

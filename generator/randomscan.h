#pragma once
// Mode "Losowy": a scan of N positions spread evenly over a region of arm positions, visited in
// a short tour.

#include "generator/progress.h"
#include "generator/regioncells.h"
#include "generator/scan.h"

#include <cstdint>
#include <string>
#include <vector>

// The count and the region a random scheme is made of, as the fields give them: the count as
// read, of which the whole part counts.
struct TRandomFields {
    long double Count;
    TArmRegion Region;
};

// No two positions of a random scheme point closer together than this, in degrees.
inline constexpr double LeastSpacing = 0.01;

// Raises the error for a count or a region that cannot make a random scheme: a count that is not
// a number, below 1 or from 2^31 on; tilts outside -90 to 90, turns outside -720 to 720, a
// region narrower than LeastRegionSpan; more positions than the region holds LeastSpacing apart
// (whatever their places). Returns the number of positions.
std::uint64_t RandomCount(const TRandomFields& Fields);

// The part of the region where a random scheme's positions lie: its edges moved in by four
// roundings of the file's 32-bit numbers on each axis, so that the file's steps, however they
// are added up, never carry an arm past the region.
TArmRegion InnerRegion(const TArmRegion& Region);

// One position in each of the N equal cells (TRegionSky::Cells) of the region's inner part, in
// the cells' order. In each cell a few random candidates are drawn, uniform in solid angle, and
// the one farthest from the positions already placed is kept; then each cell draws new
// candidates once more and takes one where it lies farther from all the other positions than
// the one it has. The random numbers come from a fixed generator started from the same state
// every time, so the same fields give the same positions. A single position stands at the
// centre of the region's directions (TRegionSky::Centre).
//
// No two positions lie closer than LeastSpacing: a cell whose candidates all do draws more, and
// when those do too, the count is refused as too large for the region (the error RandomCount
// raises for one that certainly is).
std::vector<TArmPosition> RandomPositions(const TArmRegion& Region, std::uint64_t N,
                                          const TProgress& Progress = {});

// Candidates drawn in each cell, each time; a cell whose candidates all lie too near the others
// draws them again, up to this many rounds in all, before the count is refused.
inline constexpr int RandomCandidates = 10;
inline constexpr int RandomCandidateRounds = 10;

// The steps that visit the positions in the given order: the first the absolute position, every
// later one the move to the next, each written as the file writes it and read back as the file's
// reader reads it. Each move is aimed from the sums of the steps before it, kept both in 32-bit
// floats and in doubles, so that either way of adding them up stays on the positions (within a
// rounding of the 32-bit numbers).
TLicz RandomSteps(const std::vector<TArmPosition>& Positions, const std::vector<std::uint32_t>& Order);

// Replaces Scan with the random scheme of the fields: the positions of RandomPositions in a
// short tour (ShortTour) that starts at the position nearest to the classic scan's first one
// (the first tilt and the first turn). The first step is that position, every later step the
// move to the next position, which may change both tilt and turn; the moves are made so that
// the running sums of the 32-bit steps stay on the positions.
//
// Refused fields (RandomCount) and a scheme larger than the memory the process can still take
// ("Out of memory") raise an error before anything is allocated; Scan then keeps its contents, as
// it does when the positions cannot be kept apart. `Progress` hears how far the work has come.
void BuildRandomScan(TLicz& Scan, const TRandomFields& Fields, const TProgress& Progress = {});

// Memory a random scheme may take while it is built, per position (about twice what it was
// measured to take).
inline constexpr std::uint64_t RandomBytesPerPosition = 192;

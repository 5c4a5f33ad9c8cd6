#pragma once
// Mode "Losowy": a scan of N positions spread evenly over a region of arm positions, visited in
// a short tour.

#include "generator/regioncells.h"
#include "generator/scan.h"

#include <cstdint>
#include <string>
#include <vector>

// The count and the region a random scheme is made of, as the fields give them.
struct TRandomFields {
    float Count;
    TArmRegion Region;
};

// Raises the error for a count or a region that cannot make a random scheme: a count that is not
// a number, below 1 or from 2^31 on; tilts outside -90 to 90, turns outside -720 to 720, a
// region without area; positions that would lie too close for the file's numbers to tell apart.
// Returns the number of positions.
std::uint64_t RandomCount(const TRandomFields& Fields);

// One position in each of the region's N equal cells (TRegionSky::Cells), in the cells' order.
// In each cell a few random candidates are drawn, uniform in solid angle, and the one farthest
// from the positions already placed is kept; then each cell draws new candidates once more and
// takes one where it lies farther from all the other positions than the one it has. The random
// numbers come from a fixed generator started from the same state every time, so the same
// fields give the same positions.
std::vector<TArmPosition> RandomPositions(const TArmRegion& Region, std::uint64_t N);

// Candidates drawn in each cell, each time.
inline constexpr int RandomCandidates = 10;

// Replaces Scan with the random scheme of the fields: the positions of RandomPositions in a
// short tour (ShortTour) that starts at the position nearest to the classic scan's first one
// (the first tilt and the first turn). The first step is that position, every later step the
// move to the next position, which may change both tilt and turn; the moves are made so that
// the running sums of the 32-bit steps stay on the positions.
//
// Refused fields (RandomCount) and a scheme larger than the memory the process can still take
// ("Out of memory") raise an error before anything is allocated; Scan then keeps its contents.
void BuildRandomScan(TLicz& Scan, const TRandomFields& Fields);

// Memory a random scheme may take while it is built, per position (about twice what it was
// measured to take).
inline constexpr std::uint64_t RandomBytesPerPosition = 192;

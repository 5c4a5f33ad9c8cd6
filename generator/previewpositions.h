#pragma once
// Where the preview draws a scan: each step's absolute position as a point of the polar plot.

#include "generator/scan.h"

#include <array>
#include <cmath>
#include <vector>

// Walks a scan from its first step and gives the point of each position. The running sums of
// the steps are the arm's normalised tilt t and turn h (32-bit floats); the point lies at angle
// 2 pi h + pi / 2 and radius 2 t - 1 (computed in double precision), so tilt 0 is the centre,
// tilts of -90 and 90 degrees lie on the unit circle, and turn 0 points up.
class TPolarWalk {
public:
    std::array<float, 2> Next(const TScanStep& Step);

private:
    float turn = 0;
    float tilt = 0;
    // The direction of the last turn: a tilt run keeps its turn, so its sine and cosine are
    // worked out once per run.
    float directionTurn = NAN;
    double directionCos = 0, directionSin = 0;
};

// All points of a scan, as x, y pairs.
std::vector<float> PreviewPositions(const TLicz& Scan);

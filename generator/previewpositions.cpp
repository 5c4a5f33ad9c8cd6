#include "generator/previewpositions.h"

#include <cmath>
#include <numbers>

namespace {

// Sine and cosine as the floating-point unit gives them: an angle of magnitude 2^63 or more is
// out of its range and gives 0 (a NaN stays a NaN).
bool InRange(double angle)
{
    return !(std::fabs(angle) >= 9223372036854775808.0);
}

}  // namespace

std::array<float, 2> TPolarWalk::Next(const TScanStep& Step)
{
    turn += Step.Horizontal;
    tilt += Step.Vertical;
    if (!(turn == directionTurn)) {
        const double angle = 2 * std::numbers::pi * turn + std::numbers::pi / 2;
        const bool inRange = InRange(angle);
        directionCos = inRange ? std::cos(angle) : 0.0;
        directionSin = inRange ? std::sin(angle) : 0.0;
        directionTurn = turn;
    }
    const double radius = 2.0 * tilt - 1.0;
    return {static_cast<float>(directionCos * radius), static_cast<float>(directionSin * radius)};
}

std::vector<float> PreviewPositions(const TLicz& Scan)
{
    std::vector<float> positions;
    positions.reserve(2 * Scan.size());
    TPolarWalk walk;
    for (const TScanStep& step : Scan) {
        const auto [x, y] = walk.Next(step);
        positions.push_back(x);
        positions.push_back(y);
    }
    return positions;
}

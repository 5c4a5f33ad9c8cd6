#pragma once
// A short tour through points of the plane, the arm's travel being the sum of the moves about
// each axis (x: tilt, y: turn, in degrees): |dx| + |dy|.

#include "generator/progress.h"

#include <cstdint>
#include <vector>

struct TPoint {
    double x, y;
};

inline double Travel(const TPoint& a, const TPoint& b)
{
    const double dx = a.x - b.x, dy = a.y - b.y;
    return (dx < 0 ? -dx : dx) + (dy < 0 ? -dy : dy);
}

// The index of the point nearest to `target` (the first of equally near ones).
std::uint32_t NearestPoint(const std::vector<TPoint>& Points, const TPoint& Target);

// An order of all points that starts at `Start` and ends anywhere, its travel kept small: the
// nearest-neighbour tour, then improved by 2-opt moves (reversing a stretch of the tour) and
// Or-opt moves (carrying one to three consecutive points elsewhere, either way round) until
// none of them shortens it; then, as many times as there are points (at most 200,000), a kick
// swaps two short neighbouring stretches and the moves settle the tour again, the kick kept only
// where the tour came out shorter. Moves are looked for among each point's few nearest
// neighbours, and a move that would rewrite more than a bounded stretch of the tour is left out,
// so that the work grows little faster than the number of points. The kicks come from a fixed
// random source: the same points give the same order. `Progress` hears how far it has come.
std::vector<std::uint32_t> ShortTour(const std::vector<TPoint>& Points, std::uint32_t Start,
                                     const TProgress& Progress = {});

// The travel of the points in the given order.
double TourTravel(const std::vector<TPoint>& Points, const std::vector<std::uint32_t>& Order);

// The length of the points' minimum spanning tree under the same travel: no order of them travels
// less (the yardstick of a tour's quality).
double SpanningTreeTravel(const std::vector<TPoint>& Points);

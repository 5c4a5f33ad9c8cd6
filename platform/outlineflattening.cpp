// Flattening outlines into polygons.
#include "platform/outlineflattening.h"

#include <algorithm>
#include <cmath>

namespace platform {

void FlattenCubic(TPointD p0, TPointD p1, TPointD p2, TPointD p3, double tolerance,
                  std::vector<TPointD>& out)
{
    // A chord of parameter length h strays at most h^2 / 8 * max|B''| from the curve, and
    // |B''| <= 6 * max(|p0 - 2 p1 + p2|, |p1 - 2 p2 + p3|).
    const double m = std::max(std::hypot(p0.x - 2 * p1.x + p2.x, p0.y - 2 * p1.y + p2.y),
                              std::hypot(p1.x - 2 * p2.x + p3.x, p1.y - 2 * p2.y + p3.y));
    const double wanted = std::ceil(std::sqrt(0.75 * m / std::max(tolerance, 1e-9)));
    // A curve whose bend or tolerance is not a number gets the finest division, never none.
    const int n = std::isnan(wanted) ? 1000 : static_cast<int>(std::clamp(wanted, 1.0, 1000.0));
    for (int i = 1; i < n; ++i) {
        const double t = static_cast<double>(i) / n, s = 1 - t;
        const double a = s * s * s, b = 3 * s * s * t, c = 3 * s * t * t, d = t * t * t;
        out.push_back({a * p0.x + b * p1.x + c * p2.x + d * p3.x,
                       a * p0.y + b * p1.y + c * p2.y + d * p3.y});
    }
    // The curve ends exactly where it is meant to, whatever the rounding on the way.
    out.push_back(p3);
}

std::vector<TContour> FlattenPath(const TOutlinePath& path, double tolerance)
{
    std::vector<TContour> contours;
    for (const TOutlineStep& step : path) {
        if (step.Kind == TOutlineStep::Move) {
            contours.emplace_back();
            contours.back().push_back(step.To);
            continue;
        }
        if (contours.empty())
            continue;
        TContour& contour = contours.back();
        const TPointD from = contour.back();
        switch (step.Kind) {
        case TOutlineStep::Line:
            contour.push_back(step.To);
            break;
        case TOutlineStep::Quadratic: {
            // The same curve as a cubic: its control points two thirds of the way to the
            // quadratic's one.
            const TPointD q = step.Control1, to = step.To;
            FlattenCubic(from, {from.x + 2 * (q.x - from.x) / 3, from.y + 2 * (q.y - from.y) / 3},
                         {to.x + 2 * (q.x - to.x) / 3, to.y + 2 * (q.y - to.y) / 3}, to, tolerance, contour);
            break;
        }
        case TOutlineStep::Cubic:
            FlattenCubic(from, step.Control1, step.Control2, step.To, tolerance, contour);
            break;
        case TOutlineStep::Move:
            break;
        }
    }
    // Closed contours: drop a last point that repeats the first, and repeated points.
    std::vector<TContour> result;
    for (TContour& c : contours) {
        TContour clean;
        for (const TPointD& p : c)
            if (clean.empty() || p.x != clean.back().x || p.y != clean.back().y)
                clean.push_back(p);
        while (clean.size() > 1 && clean.back().x == clean.front().x && clean.back().y == clean.front().y)
            clean.pop_back();
        if (clean.size() >= 3)
            result.push_back(std::move(clean));
    }
    return result;
}

}  // namespace platform

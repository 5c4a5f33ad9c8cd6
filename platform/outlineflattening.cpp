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
    for (int i = 1; i <= n; ++i) {
        const double t = static_cast<double>(i) / n, s = 1 - t;
        const double a = s * s * s, b = 3 * s * s * t, c = 3 * s * t * t, d = t * t * t;
        out.push_back({a * p0.x + b * p1.x + c * p2.x + d * p3.x,
                       a * p0.y + b * p1.y + c * p2.y + d * p3.y});
    }
}

std::vector<TContour> FlattenPath(const QPainterPath& path, double tolerance)
{
    std::vector<TContour> contours;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        switch (e.type) {
        case QPainterPath::MoveToElement:
            contours.emplace_back();
            contours.back().push_back({e.x, -e.y});
            break;
        case QPainterPath::LineToElement:
            if (!contours.empty())
                contours.back().push_back({e.x, -e.y});
            break;
        case QPainterPath::CurveToElement: {
            if (contours.empty() || i + 2 >= path.elementCount())
                break;
            const QPainterPath::Element c2 = path.elementAt(i + 1), end = path.elementAt(i + 2);
            const TPointD p0 = contours.back().back();
            FlattenCubic(p0, {e.x, -e.y}, {c2.x, -c2.y}, {end.x, -end.y}, tolerance,
                         contours.back());
            i += 2;
            break;
        }
        case QPainterPath::CurveToDataElement:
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

#pragma once
// Flattening an outline: a glyph's contours of lines and curves turned into closed polygons, no
// chord straying more than the tolerance from the curve.

#include <vector>

namespace platform {

struct TPointD {
    double x = 0, y = 0;
};
using TContour = std::vector<TPointD>;

// An outline as the face stores it: contours of straight lines, quadratic curves (TrueType) and
// cubic curves (PostScript outlines), in the face's design units, y up.
struct TOutlineStep {
    enum TKind { Move, Line, Quadratic, Cubic } Kind = Move;
    TPointD Control1, Control2;  // the curve's control points (one for a quadratic)
    TPointD To;                  // where the step ends
};
using TOutlinePath = std::vector<TOutlineStep>;

// Appends the points of a cubic Bezier curve after p0, up to and including p3, so that no chord
// strays more than tolerance from the curve.
void FlattenCubic(TPointD p0, TPointD p1, TPointD p2, TPointD p3, double tolerance,
                  std::vector<TPointD>& out);

// The path's closed contours, curves flattened to within `tolerance` (in the path's units);
// repeated points and a last point repeating the first are dropped, and so are contours of fewer
// than three points.
std::vector<TContour> FlattenPath(const TOutlinePath& path, double tolerance);

}  // namespace platform

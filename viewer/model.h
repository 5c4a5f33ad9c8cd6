#pragma once
// The apparatus model as plain geometry: every primitive of the five display lists with its
// normals, colours and vertices in the order they are sent, and the rough sample surface built
// from a fixed pseudo-random sequence, so the sample looks the same on every run.

#include <cstdint>
#include <vector>

namespace viewer {

struct TVec3 {
    float x = 0, y = 0, z = 0;
    bool operator==(const TVec3&) const = default;
};

// One call inside a primitive: set the normal, set the colour, or send a vertex.
struct TCall {
    enum TKind : std::uint8_t { Normal, Colour, Vertex };
    TKind Kind = Vertex;
    TVec3 Value;
    bool operator==(const TCall&) const = default;
};

// One glBegin ... glEnd.
struct TPrimitive {
    enum TMode : std::uint8_t { TriangleFan, TriangleStrip };
    TMode Mode = TriangleStrip;
    bool ByArray = false;  // normals and vertices passed as three-float arrays
    std::vector<TCall> Calls;
    int VertexCount() const;
    bool operator==(const TPrimitive&) const = default;
};

using TShape = std::vector<TPrimitive>;
int VertexCount(const TShape& shape);

// The surface's random source: S := S * 134775813 + 1 (mod 2^32), yielding S / 2^32.
class TRandom {
public:
    double Next();
    std::uint32_t State = 0;
};

struct TSurfacePoint {
    TVec3 Normal;
    TVec3 Vertex;
    float Radius = 0;
};

constexpr int GridHalf = 50;                     // rows f and columns g run from -50 to 50
constexpr int GridSide = 2 * GridHalf + 1;       // 101
constexpr float DiscRadius = 0.8f;

// The 101 x 101 grid, row f = -50 first, within a row column g ascending; four draws per point.
class TSurfaceGrid {
public:
    explicit TSurfaceGrid(TRandom& random);
    const TSurfacePoint& At(int f, int g) const { return Points[(f + GridHalf) * GridSide + g + GridHalf]; }
    static bool Inside(const TSurfacePoint& p) { return p.Radius < DiscRadius; }
    std::vector<TSurfacePoint> Points;
};

TShape UnitCylinder();
TShape HalfRing(float inner, float outer);
TShape SurfaceWithRim(const TSurfaceGrid& grid);
TShape LightCone();

}  // namespace viewer

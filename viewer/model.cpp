/*
 * Builds the apparatus as recorded calls, without touching OpenGL. The shape functions append
 * normals, colours and vertices through three small helpers, in the order in which they are to be
 * sent: a normal or colour holds for the vertices after it until the next one. TSurfaceGrid fills
 * its points from a TRandom, and SurfaceWithRim then joins neighbouring rows of that grid into
 * strips.
 */
#include "viewer/model.h"

#include <cmath>
#include <numbers>

namespace viewer {

namespace {

// The loops run from 0 to Segments inclusive, 65 positions, so that the last one closes the circle
// or reaches the end of the half ring.
constexpr int Segments = 64;

// Angle of position i on a full turn and on a half turn, in double precision.
double FullTurn(int i) { return i * 2.0 * std::numbers::pi / Segments; }
double HalfTurn(int i) { return i * std::numbers::pi / Segments; }

TVec3 V(double x, double y, double z)
{
    return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
}

void Normal(TPrimitive& p, TVec3 n) { p.Calls.push_back({TCall::Normal, n}); }
void Colour(TPrimitive& p, TVec3 c) { p.Calls.push_back({TCall::Colour, c}); }
void Vertex(TPrimitive& p, TVec3 v) { p.Calls.push_back({TCall::Vertex, v}); }

}  // namespace

int TPrimitive::VertexCount() const
{
    int n = 0;
    for (const TCall& c : Calls)
        n += c.Kind == TCall::Vertex;
    return n;
}

int VertexCount(const TShape& shape)
{
    int n = 0;
    for (const TPrimitive& p : shape)
        n += p.VertexCount();
    return n;
}

double TRandom::Next()
{
    // The unsigned 32-bit state wraps by itself, which is the modulo. From State 0 the first draw
    // leaves 1 and the second 134775814, about 0.0314 after the division; the result stays below
    // 1.
    State = State * 134775813u + 1u;
    return State / 4294967296.0;
}

TSurfaceGrid::TSurfaceGrid(TRandom& random)
{
    Points.reserve(GridSide * GridSide);
    for (int f = -GridHalf; f <= GridHalf; ++f) {
        for (int g = -GridHalf; g <= GridHalf; ++g) {
            TSurfacePoint p;
            // Three separate statements fix the order of the draws; as arguments of one call they
            // could be evaluated in another order and change the surface. The normal is not of
            // unit length and relies on GL_NORMALIZE from SetUpScene.
            const double r1 = random.Next();
            const double r2 = random.Next();
            const double r3 = random.Next();
            p.Normal = V(2 * r1 - 1, 2 * r2 - 1, r3);
            p.Vertex.x = static_cast<float>(f / 50.0);
            p.Vertex.y = static_cast<float>(g / 50.0);
            p.Vertex.z = static_cast<float>(2 * random.Next() + 1);
            // In double precision from the stored 32-bit coordinates, then rounded: the eight
            // points (24, 32) and their mirror images land just below the disc's radius.
            const double x = p.Vertex.x, y = p.Vertex.y;
            p.Radius = static_cast<float>(std::sqrt(x * x + y * y));
            Points.push_back(p);
        }
    }
}

// Radius 1, z from -1 to 1. The shape gets its full size first, so the references to its
// primitives stay valid while they are filled.
TShape UnitCylinder()
{
    TShape shape(3);
    TPrimitive& top = shape[0];
    top.Mode = TPrimitive::TriangleFan;
    Normal(top, {0, 0, 1});
    Vertex(top, {0, 0, 1});
    for (int i = 0; i <= Segments; ++i)
        Vertex(top, V(std::cos(FullTurn(i)), std::sin(FullTurn(i)), 1));

    TPrimitive& bottom = shape[1];
    bottom.Mode = TPrimitive::TriangleFan;
    Normal(bottom, {0, 0, -1});
    Vertex(bottom, {0, 0, -1});
    // The negated sine reverses the winding, so that the lid is counter-clockwise seen from below
    // and survives back-face culling.
    for (int i = 0; i <= Segments; ++i)
        Vertex(bottom, V(std::cos(FullTurn(i)), -std::sin(FullTurn(i)), -1));

    TPrimitive& side = shape[2];
    side.Mode = TPrimitive::TriangleStrip;
    for (int i = 0; i <= Segments; ++i) {
        const double c = std::cos(FullTurn(i)), s = std::sin(FullTurn(i));
        Normal(side, V(c, s, 0));
        Vertex(side, V(c, s, 1));
        Vertex(side, V(c, s, -1));
    }
    return shape;
}

// An arch in the y-z plane, from +y over +z to -y, 0.5 thick along x. Opposite faces take their
// vertices in opposite order, so that each one faces outward.
TShape HalfRing(float inner, float outer)
{
    const double a = inner, b = outer;
    TShape shape(4);
    TPrimitive& plusX = shape[0];
    Normal(plusX, {1, 0, 0});
    TPrimitive& minusX = shape[1];
    Normal(minusX, {-1, 0, 0});
    TPrimitive& outside = shape[2];
    TPrimitive& inside = shape[3];
    for (int i = 0; i <= Segments; ++i) {
        const double c = std::cos(HalfTurn(i)), s = std::sin(HalfTurn(i));
        Vertex(plusX, V(0.25, a * c, a * s));
        Vertex(plusX, V(0.25, b * c, b * s));
        Vertex(minusX, V(-0.25, b * c, b * s));
        Vertex(minusX, V(-0.25, a * c, a * s));
        Normal(outside, V(0, c, s));
        Vertex(outside, V(0.25, b * c, b * s));
        Vertex(outside, V(-0.25, b * c, b * s));
        Normal(inside, V(0, -c, -s));
        Vertex(inside, V(-0.25, a * c, a * s));
        Vertex(inside, V(0.25, a * c, a * s));
    }
    return shape;
}

TShape SurfaceWithRim(const TSurfaceGrid& grid)
{
    TShape shape;
    // Stops one row early because each strip also reads row f + 1. Rows wholly outside the disc,
    // such as f = -50, still add a strip, but one without calls. The points inside the disc are
    // contiguous within a row, so a strip has no gaps.
    for (int f = -GridHalf; f < GridHalf; ++f) {
        TPrimitive strip;
        strip.ByArray = true;
        for (int g = -GridHalf; g <= GridHalf; ++g) {
            const TSurfacePoint& p = grid.At(f, g);
            if (!TSurfaceGrid::Inside(p))
                continue;
            // Only the point of row f decides; its partner in row f + 1 follows it regardless.
            const TSurfacePoint& q = grid.At(f + 1, g);
            Normal(strip, p.Normal);
            Vertex(strip, p.Vertex);
            Normal(strip, q.Normal);
            Vertex(strip, q.Vertex);
        }
        shape.push_back(std::move(strip));
    }
    // The rim spans z 1 to 3, the height range of the random points.
    TPrimitive rim;
    for (int i = 0; i <= Segments; ++i) {
        const double c = std::cos(FullTurn(i)), s = std::sin(FullTurn(i));
        Normal(rim, V(c, s, 0));
        Vertex(rim, V(0.8 * c, 0.8 * s, 3));
        Vertex(rim, V(0.8 * c, 0.8 * s, 1));
    }
    shape.push_back(std::move(rim));
    return shape;
}

TShape LightCone()
{
    TShape shape;
    // Nested shells: k = 15 gives t = 0.5, from radius 0.5 at z = -1 to 1.65 near z = -6.83.
    // DrawScene multiplies the picture by these colours, so the white far end leaves it unchanged
    // and the beam fades out.
    for (int k = 1; k <= 30; ++k) {
        const float t = static_cast<float>(k / 30.0);
        const float R = static_cast<float>(3.3 * t);
        const double z2 = t / 3.0 - 7;
        TPrimitive shell;
        for (int i = 0; i <= Segments; ++i) {
            const double c = std::cos(FullTurn(i)), s = std::sin(FullTurn(i));
            Normal(shell, V(c, s, 0));
            Colour(shell, V(0.9, 0.9, 0.6));
            Vertex(shell, V(t * c, t * s, -1));
            Colour(shell, {1, 1, 1});
            Vertex(shell, V(R * c, R * s, z2));
        }
        shape.push_back(std::move(shell));
    }
    return shape;
}

}  // namespace viewer

// The apparatus model as plain geometry, without a display: the surface's random source and
// grid, which points lie inside the disc, and the primitives of the five lists.

#include "viewer/model.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace viewer;

namespace {

// Checks the model's geometry as plain data, from the random generator through the surface grid
// drawn from it to the shapes made of primitives and calls. FreshGrid builds a grid from a new
// generator, so each grid it returns holds the same points and a test can compare a shape with a
// second grid. Counts and single values are compared with numbers worked out beforehand.
TSurfaceGrid FreshGrid()
{
    TRandom random;
    return TSurfaceGrid(random);
}

}  // namespace

TEST(RandomSource, StartsAtZeroAndStepsByTheStatedRecurrence)
{
    TRandom random;
    // The state becomes state * 134775813 + 1, and Next returns the new state divided by 2^32.
    // From 0 that gives 1, and from 1 it gives 134775814.
    EXPECT_EQ(random.Next(), 1 / 4294967296.0);
    EXPECT_EQ(random.State, 1u);
    EXPECT_EQ(random.Next(), 134775814 / 4294967296.0);
    EXPECT_EQ(random.State, 134775814u);
}

TEST(SurfaceGrid, MakesFourDrawsPerPointRowByRow)
{
    TRandom random;
    const TSurfaceGrid grid(random);
    // A second generator is moved on by 4 * 101 * 101 = 40804 draws. Equal states show that the
    // grid took that many and no more; an extra draw would shift the random values of all later
    // points.
    TRandom counter;
    for (int i = 0; i < 4 * 101 * 101; ++i)
        counter.Next();
    EXPECT_EQ(random.State, counter.State);
    EXPECT_EQ(grid.Points.size(), 101u * 101u);
    // Points are stored with g running fastest, so index 1 is f = -50, g = -49 and index 101 is f
    // = -49, g = -50. A step is 0.02, hence -0.98. The height is random and is compared with
    // itself, so only x and y count.
    EXPECT_EQ(grid.Points[1].Vertex, (TVec3{-1.0f, -0.98f, grid.Points[1].Vertex.z}));
    EXPECT_EQ(grid.Points[101].Vertex.x, -0.98f);
}

TEST(SurfaceGrid, FirstAndCentrePointsHoldTheirDraws)
{
    const TSurfaceGrid grid = FreshGrid();
    // The numbers follow from the order of the draws. The second draw is 134775814 / 2^32, about
    // 0.03138, and 2 * 0.03138 - 1 is the -0.93724 of the first normal's y. Changing the order or
    // the number of draws changes the centre point too.
    const struct {
        int f, g;
        TVec3 normal, vertex;
    } cases[] = {
        {-50, -50, {-1.0f, -0.93724012f, 0.86104846f}, {-1.0f, -1.0f, 1.4051620f}},
        {0, 0, {0.36104602f, -0.56712198f, 0.046220016f}, {0.0f, 0.0f, 1.3322024f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "point " << c.f << ", " << c.g);
        const TSurfacePoint& p = grid.At(c.f, c.g);
        EXPECT_FLOAT_EQ(p.Normal.x, c.normal.x);
        EXPECT_FLOAT_EQ(p.Normal.y, c.normal.y);
        EXPECT_FLOAT_EQ(p.Normal.z, c.normal.z);
        EXPECT_EQ(p.Vertex.x, c.vertex.x);
        EXPECT_EQ(p.Vertex.y, c.vertex.y);
        EXPECT_FLOAT_EQ(p.Vertex.z, c.vertex.z);
    }
    // Exact on purpose: the first draw is 1 / 2^32, and 2 / 2^32 - 1 is so close to -1 that it
    // rounds to -1 as a float.
    EXPECT_EQ(grid.At(-50, -50).Normal.x, -1.0f);
}

TEST(SurfaceGrid, DiscHoldsTheTiePointsAndNotTheAxisPoints)
{
    const TSurfaceGrid grid = FreshGrid();
    int inside = 0;
    for (const TSurfacePoint& p : grid.Points)
        inside += TSurfaceGrid::Inside(p);
    // 5025 whole-number pairs satisfy f * f + g * g <= 40 * 40; without the four axis points 5021
    // remain.
    EXPECT_EQ(inside, 5021);

    // 24 * 24 + 32 * 32 = 1600 = 40 * 40, so these eight points lie on the edge just as the four
    // axis points do. Rounding alone decides that they are inside, so rewriting the radius formula
    // can change the disc's outline.
    for (int sf : {-1, 1})
        for (int sg : {-1, 1}) {
            EXPECT_TRUE(TSurfaceGrid::Inside(grid.At(24 * sf, 32 * sg))) << 24 * sf << ", " << 32 * sg;
            EXPECT_TRUE(TSurfaceGrid::Inside(grid.At(32 * sf, 24 * sg))) << 32 * sf << ", " << 24 * sg;
        }
    for (const auto& [f, g] : {std::pair{40, 0}, {-40, 0}, {0, 40}, {0, -40}})
        EXPECT_FALSE(TSurfaceGrid::Inside(grid.At(f, g))) << f << ", " << g;
    // The two floats nearest to 0.8 are 0.8f (above it) and the one below: the tie points take
    // the lower, the axis points the upper.
    EXPECT_EQ(grid.At(24, 32).Radius, std::nextafter(0.8f, 0.0f));
    EXPECT_EQ(grid.At(40, 0).Radius, 0.8f);
}

TEST(SurfaceList, HasEmptyStripsBeyondTheDiscAndPairsInside)
{
    // One strip for each pair of neighbouring rows, 100 in all, and the rim as the last primitive.
    const TShape surface = SurfaceWithRim(FreshGrid());
    ASSERT_EQ(surface.size(), 101u);
    int nonEmpty = 0;
    for (int f = -50; f < 50; ++f) {
        const TPrimitive& strip = surface[f + 50];
        // Strip f joins rows f and f + 1 but takes its columns from row f. Row -40 has only its
        // axis point, which is outside, so strip -40 is empty although row -39 has inside points.
        // Strips -39 to 39 remain, which makes 79.
        const bool outside = f <= -40 || f >= 40;
        EXPECT_EQ(strip.Calls.empty(), outside) << "strip " << f;
        EXPECT_EQ(strip.Mode, TPrimitive::TriangleStrip);
        EXPECT_TRUE(strip.ByArray);
        nonEmpty += !strip.Calls.empty();
    }
    EXPECT_EQ(nonEmpty, 79);
    // Row 0 starts at the first inside column with its partner of row 1.
    const TSurfaceGrid grid = FreshGrid();
    // Strip f is stored at f + 50. Column -40 of row 0 is an excluded axis point, so the strip
    // begins at column -39. Each normal comes before its vertex, because OpenGL gives a vertex the
    // normal current at that moment.
    const TPrimitive& row0 = surface[50];
    ASSERT_GE(row0.Calls.size(), 4u);
    EXPECT_EQ(row0.Calls[0], (TCall{TCall::Normal, grid.At(0, -39).Normal}));
    EXPECT_EQ(row0.Calls[1], (TCall{TCall::Vertex, grid.At(0, -39).Vertex}));
    EXPECT_EQ(row0.Calls[2], (TCall{TCall::Normal, grid.At(1, -39).Normal}));
    EXPECT_EQ(row0.Calls[3], (TCall{TCall::Vertex, grid.At(1, -39).Vertex}));
}

TEST(ModelShapes, VertexCountsPerList)
{
    // A ring has 65 steps, the last one back at the start, so a strip has 130 vertices and a fan
    // 66. The cylinder is 2 * 66 + 130 = 262, an arc 4 * 130 = 520 and the beam 30 * 130 = 3900.
    // The surface has two vertices for each of the 5021 inside points and 130 for the rim: 10172.
    const struct {
        const char* name;
        TShape shape;
        size_t primitives;
        int vertices;
    } cases[] = {
        {"cylinder", UnitCylinder(), 3, 262},
        {"sensor arc", HalfRing(6.0f, 6.5f), 4, 520},
        {"light arc", HalfRing(7.0f, 7.5f), 4, 520},
        {"surface", SurfaceWithRim(FreshGrid()), 101, 10172},
        {"beam", LightCone(), 30, 3900},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.shape.size(), c.primitives) << c.name;
        EXPECT_EQ(VertexCount(c.shape), c.vertices) << c.name;
    }
}

TEST(ModelShapes, FullRingsCloseAndHalfRingsEndOpposite)
{
    auto vertices = [](const TPrimitive& p) {
        std::vector<TVec3> v;
        for (const TCall& c : p.Calls)
            if (c.Kind == TCall::Vertex)
                v.push_back(c.Value);
        return v;
    };
    // A tolerance, because the sine and cosine at the end of a full turn need not give exactly the
    // floats of the start.
    auto near = [](TVec3 a, TVec3 b) {
        return std::abs(a.x - b.x) < 1e-6f && std::abs(a.y - b.y) < 1e-6f && std::abs(a.z - b.z) < 1e-6f;
    };
    const TShape cylinder = UnitCylinder();
    const TShape surface = SurfaceWithRim(FreshGrid());
    const TShape cone = LightCone();
    // Fans: the centre, then 65 ring points; strips: two vertices per step.
    const struct {
        // The primitives are held by reference, so the shapes they belong to must be named
        // variables that outlive the loop. The last shell is checked on its second edge, hence 1
        // and 129 instead of 0 and 128.
        const char* name;
        const TPrimitive& p;
        size_t first, last;
    } rings[] = {
        {"top cap", cylinder[0], 1, 65},       {"bottom cap", cylinder[1], 1, 65},
        {"side", cylinder[2], 0, 128},         {"rim", surface.back(), 0, 128},
        {"first shell", cone.front(), 0, 128}, {"last shell", cone.back(), 1, 129},
    };
    for (const auto& r : rings) {
        const std::vector<TVec3> v = vertices(r.p);
        EXPECT_TRUE(near(v[r.first], v[r.last])) << r.name;
    }
    // Half-ring: from +y to -y over +z.
    const std::vector<TVec3> side = vertices(HalfRing(6.0f, 6.5f)[0]);
    EXPECT_EQ(side.front(), (TVec3{0.25f, 6.0f, 0.0f}));
    // Vertex 64 belongs to step 32 of 64, halfway along the arc, where z equals the inner radius
    // of 6. Vertex 128 is the same edge at the last step.
    EXPECT_FLOAT_EQ(side[64].z, 6.0f);
    EXPECT_FLOAT_EQ(side[128].y, -6.0f);
    EXPECT_NEAR(side[128].z, 0.0f, 1e-6f);
}

TEST(ModelShapes, OnlyTheLightConeSetsColours)
{
    auto colours = [](const TShape& s) {
        int n = 0;
        for (const TPrimitive& p : s)
            for (const TCall& c : p.Calls)
                n += c.Kind == TCall::Colour;
        return n;
    };
    EXPECT_EQ(colours(UnitCylinder()), 0);
    EXPECT_EQ(colours(HalfRing(7.0f, 7.5f)), 0);
    EXPECT_EQ(colours(SurfaceWithRim(FreshGrid())), 0);
    // One colour for each of the beam's 3900 vertices.
    EXPECT_EQ(colours(LightCone()), 2 * 65 * 30);
    const TShape cone = LightCone();
    // The last of the 30 shells. Its near end at z = -1 is yellowish and its far end at z = 1/3 -
    // 7, about -6.67, is white, and each colour is sent before the vertex it belongs to.
    const TPrimitive& shell = cone[29];
    EXPECT_EQ(shell.Calls[1], (TCall{TCall::Colour, {0.9f, 0.9f, 0.6f}}));
    EXPECT_EQ(shell.Calls[2], (TCall{TCall::Vertex, {1.0f, 0.0f, -1.0f}}));
    EXPECT_EQ(shell.Calls[3], (TCall{TCall::Colour, {1, 1, 1}}));
    EXPECT_FLOAT_EQ(shell.Calls[4].Value.x, 3.3f);
    EXPECT_FLOAT_EQ(shell.Calls[4].Value.z, 1.0f / 3 - 7);
}

TEST(ModelShapes, TwoBuildsAreEqual)
{
    // Each FreshGrid starts a new generator at state 0, so a difference here would mean that a
    // build depends on something left over from an earlier one.
    EXPECT_EQ(SurfaceWithRim(FreshGrid()), SurfaceWithRim(FreshGrid()));
    EXPECT_EQ(LightCone(), LightCone());
}

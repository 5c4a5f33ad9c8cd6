// Solid glyphs from outline fonts, without a display: code page 1250 characters, which
// installed face a request gets, curve flattening, and the glyph's caps and walls against the
// font's own outline filled with the nonzero rule.

// Solid glyphs from outline faces, without a display: code page 1250 characters, which face a
// request gets (the faces carried beside the program first), curve flattening, and the glyph's
// caps and walls against the face's own outline as FreeType's rasteriser fills it.

#include "platform/fontoutlines.h"

#include "files.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <string>

using namespace platform;
namespace fs = std::filesystem;

namespace {

// A request found among the desktop's faces (no carried folder).
TFontHandle Font(const std::string& face, int weight = 0, bool italic = false, bool underline = false,
                 const std::string& carried = "")
{
    // With weight 0 the tests expect a face that is not bold, and with 700 a bold one.
    TLogFont request;
    request.Height = 32;
    request.Weight = weight;
    request.Italic = italic;
    request.Underline = underline;
    request.FaceName = face;
    return CreateOutlineFont(request, carried);
}

// The face's outline of one character as FreeType's own rasteriser fills it (nonzero rule), one
// pixel per design unit, from -0.2 to 1.4 em across and -0.4 to 1.4 em up.
class TReference {
public:
    // Design units per em. It stays 0 if the library, the face or the glyph fails to load; the
    // area is then empty and Filled is false everywhere.
    double Em = 0;

    // Loads the glyph unscaled and unhinted, moves its points into the pixel area and has FreeType
    // fill it. Library and face are released before the constructor ends; only the pixels and
    // their measures are kept.
    TReference(const std::string& file, char32_t u)
    {
        FT_Library library = nullptr;
        FT_Face face = nullptr;
        if (FT_Init_FreeType(&library) != 0)
            return;
        // The glyph is asked for only once the face is open. If the glyph fails, the face is still
        // released below.
        if (FT_New_Face(library, file.c_str(), 0, &face) == 0 &&
            FT_Load_Glyph(face, FT_Get_Char_Index(face, u), FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) == 0) {
            Em = face->units_per_EM;
            // For an em of 2048 this gives 409 units to the left, 819 below, and an area of 3276
            // by 3686 pixels.
            m_left = int(0.2 * Em);
            m_bottom = int(0.4 * Em);
            m_width = int(1.6 * Em);
            m_height = int(1.8 * Em);
            // Design units to 26.6 pixels, shifted so that the area starts at pixel 0.
            FT_Outline& outline = face->glyph->outline;
            for (int i = 0; i < outline.n_points; ++i) {
                // The 26.6 format counts 64 to a pixel. With 409 units to the left, a point at x =
                // -409 lands at 0 and one at x = 0 at pixel 409.
                outline.points[i].x = (outline.points[i].x + m_left) * 64;
                outline.points[i].y = (outline.points[i].y + m_bottom) * 64;
            }
            // Cleared beforehand, because the rasteriser draws into the buffer it is given and
            // pixels outside the outline must read as empty.
            m_pixels.assign(size_t(m_width) * size_t(m_height), 0);
            FT_Bitmap bitmap{};
            bitmap.rows = unsigned(m_height);
            bitmap.width = unsigned(m_width);
            // A positive pitch puts the top row first in memory, which is why Filled counts rows
            // from the top.
            bitmap.pitch = m_width;
            bitmap.buffer = m_pixels.data();
            bitmap.pixel_mode = FT_PIXEL_MODE_GRAY;
            bitmap.num_grays = 256;
            FT_Outline_Get_Bitmap(library, &outline, &bitmap);
        }
        // The face belongs to the library, so it is released first.
        if (face)
            FT_Done_Face(face);
        FT_Done_FreeType(library);
    }

    // Whether the point (design units, y up) is inside the outline.
    bool Filled(double x, double y) const
    {
        // floor and not a plain cast, which would move -0.5 to pixel 0 instead of -1. With an em
        // of 2048, y = 0 falls in row 3685 - 819 = 2866.
        const int column = int(std::floor(x)) + m_left, row = m_height - 1 - (int(std::floor(y)) + m_bottom);
        // Points beyond the rasterised area count as outside the glyph.
        if (column < 0 || column >= m_width || row < 0 || row >= m_height)
            return false;
        // The bytes hold coverage from 0 to 255, so a pixel counts as filled from about one half.
        return m_pixels[size_t(row) * size_t(m_width) + size_t(column)] >= 128;
    }
    // Far enough from the outline that flattening cannot change the answer.
    bool Clear(double x, double y) const
    {
        // Compares the point with its neighbours 3 units to the right, left, above and below. One
        // different answer means that the outline passes close by, where a chord and the true
        // curve may disagree.
        const bool here = Filled(x, y);
        for (const auto& [dx, dy] : {std::pair{3, 0}, {-3, 0}, {0, 3}, {0, -3}})
            if (Filled(x + dx, y + dy) != here)
                return false;
        return true;
    }

private:
    // Coverage by rows, m_width bytes each, the top row first.
    std::vector<unsigned char> m_pixels;
    int m_left = 0, m_bottom = 0, m_width = 0, m_height = 0;
};

// The point must lie to the left of all three sides, or on one, so the corners have to run
// counter-clockwise. For (0,0), (1,0), (0,1) and the point (0.2, 0.2) the sides give 0.2, 0.6 and
// 0.2, so it is inside. Points on a shared edge belong to both triangles, which leaves no gaps
// between them.
bool InTriangle(const TVec3f& a, const TVec3f& b, const TVec3f& c, double x, double y)
{
    auto side = [&](const TVec3f& p, const TVec3f& q) {
        return (q.x - p.x) * (y - p.y) - (x - p.x) * (q.y - p.y);
    };
    return side(a, b) >= 0 && side(b, c) >= 0 && side(c, a) >= 0;
}

}  // namespace

// The fallback may change the family but must keep the weight and slant asked for. Serif and
// monospaced families are ruled out by name, since "Sans" alone would also accept "Sans Mono".
TEST(FontMatching, AbsentFacesFallBackToASansFace)
{
    const struct {
        const char* face;
        int weight;
        bool italic;
    } cases[] = {
        {"Verdana", 0, false}, {"Verdana", 700, false}, {"Verdana", 0, true},
        {"NoSuchFaceAnywhere", 0, false}, {"", 0, false}, {"Wingdings", 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "\"" << c.face << "\" weight " << c.weight << " italic " << c.italic);
        const TFontHandle font = Font(c.face, c.weight, c.italic);
        // Stops here on failure, as the queries below are about a loaded face.
        ASSERT_TRUE(FontLoaded(font));
        EXPECT_NE(FontFile(font).find("/usr/share/fonts/"), std::string::npos) << FontFile(font);
        const std::string family = FontFamily(font);
        EXPECT_NE(family.find("Sans"), std::string::npos) << family;
        EXPECT_EQ(family.find("Serif"), std::string::npos) << family;
        EXPECT_EQ(family.find("Mono"), std::string::npos) << family;
        EXPECT_EQ(FontBold(font), c.weight == 700);
        EXPECT_EQ(FontItalic(font), c.italic);
    }
}

TEST(FontMatching, AFontThatDidNotLoadBuildsNothing)
{
    // A default-made handle stands for a font that failed to load.
    const TFontHandle none;
    EXPECT_FALSE(FontLoaded(none));
    EXPECT_TRUE(BuildGlyph(none, 'A', 0.1f).Faces.empty());
    // One entry is enough, because outlines for a single code are requested.
    TGlyphMetricsFloat metrics[1];
    EXPECT_FALSE(UseFontOutlines(none, 'A', 1, 1, 0, 0.1f, WGL_FONT_POLYGONS, metrics));
}

// A tolerance that is zero, negative, infinite or not a number must still give a finite polyline:
// the start point and from 1 to 1000 chords.
TEST(Flattening, CurveEndsAtItsEndPointWhateverTheTolerance)
{
    const TPointD p0{0, 0}, p1{100, 200}, p2{300, 200}, p3{400, 0};
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const double tolerance : {nan, 0.0, -1.0, std::numeric_limits<double>::infinity()}) {
        // The caller puts in the start point; FlattenCubic appends only the points after it.
        std::vector<TPointD> polyline{p0};
        FlattenCubic(p0, p1, p2, p3, tolerance, polyline);
        ASSERT_GE(polyline.size(), 2u) << "tolerance " << tolerance;
        EXPECT_LE(polyline.size(), 1001u) << "tolerance " << tolerance;
        // Compared exactly: the last point has to be p3 itself and not a rounded evaluation of the
        // curve, so that the next piece of a contour starts where this one ended.
        EXPECT_EQ(polyline.back().x, p3.x) << "tolerance " << tolerance;
        EXPECT_EQ(polyline.back().y, p3.y) << "tolerance " << tolerance;
    }
}

TEST(Flattening, ChordsStayWithinToleranceOfTheCurve)
{
    // A quarter circle of radius 2048 design units, and a flat S-curve.
    const struct {
        // In the first curve 1131 is 2048 times 0.5523, the usual factor for drawing a quarter
        // circle as one cubic.
        TPointD p0, p1, p2, p3;
    } curves[] = {
        {{2048, 0}, {2048, 1131}, {1131, 2048}, {0, 2048}},
        {{0, 0}, {300, 40}, {-100, 80}, {200, 120}},
    };
    for (const auto& c : curves) {
        std::vector<TPointD> polyline{c.p0};
        FlattenCubic(c.p0, c.p1, c.p2, c.p3, 1.0, polyline);
        EXPECT_EQ(polyline.back().x, c.p3.x);
        EXPECT_EQ(polyline.back().y, c.p3.y);
        // A few long chords would not do for curves of this size, so a flattening that only joins
        // the ends fails here.
        EXPECT_GT(polyline.size(), 10u);
        // Every point of the curve lies within 1 unit of its own chord.
        const size_t n = polyline.size() - 1;
        // Chord i is compared with the curve from t = i/n to (i + 1)/n, so the test relies on
        // FlattenCubic stepping evenly in t. With n = 20, chord 4 at k = 10 is checked at t =
        // 4.5/20 = 0.225.
        for (size_t i = 0; i < n; ++i)
            for (int k = 0; k <= 20; ++k) {
                const double t = (i + k / 20.0) / n, s = 1 - t;
                const double x = s * s * s * c.p0.x + 3 * s * s * t * c.p1.x + 3 * s * t * t * c.p2.x + t * t * t * c.p3.x;
                const double y = s * s * s * c.p0.y + 3 * s * s * t * c.p1.y + 3 * s * t * t * c.p2.y + t * t * t * c.p3.y;
                const TPointD a = polyline[i], b = polyline[i + 1];
                const double len = std::hypot(b.x - a.x, b.y - a.y);
                // The cross product of the chord and the vector to the curve point, divided by the
                // chord's length, is the distance from the chord's line.
                const double distance = std::abs((b.x - a.x) * (y - a.y) - (x - a.x) * (b.y - a.y)) / len;
                ASSERT_LE(distance, 1.0) << "chord " << i;
            }
    }
}

// Samples a grid over each glyph and asks two independent sources whether a point is filled: the
// triangles of the front cap and FreeType's raster of the same face file.
TEST(Glyphs, CapsCoverExactlyTheNonzeroFilledOutline)
{
    const TFontHandle font = Font("Verdana");
    // Holes ("8", "O", "%"), open curves ("("), overlapping contours ("ą", "ł", "Ł" in faces
    // that build them from pieces).
    for (const unsigned char code : std::string("(8O%\xB9\xB3\xA3" "1")) {
        SCOPED_TRACE(testing::Message() << "code " << int(code));
        const TGlyphGeometry g = BuildGlyph(font, code, 0.1f);
        ASSERT_FALSE(g.Faces.empty());
        const TGlyphFace& front = g.Faces[0];
        // The vertices are read below in threes, which holds for separate triangles but not for
        // strips or fans.
        ASSERT_EQ(front.Mode, static_cast<GLenum>(GL_TRIANGLES));
        const TReference ref(FontFile(font), Cp1250ToUnicode(code));
        int checked = 0, filled = 0;
        for (int i = 0; i <= 60; ++i)
            for (int j = 0; j <= 60; ++j) {
                // The grid has 61 by 61 points, from -0.1 to 1.1 em across and -0.3 to 1.0 em up,
                // which stays within the area TReference rasterises.
                const double x = -0.1 + 1.2 * i / 60, y = -0.3 + 1.3 * j / 60;  // em units
                // Points near the outline are left out, because flattening may decide them either
                // way.
                if (!ref.Clear(x * ref.Em, y * ref.Em))
                    continue;
                bool covered = false;
                for (size_t k = 0; k + 2 < front.Vertices.size() && !covered; k += 3)
                    covered = InTriangle(front.Vertices[k], front.Vertices[k + 1], front.Vertices[k + 2], x, y);
                const bool expected = ref.Filled(x * ref.Em, y * ref.Em);
                ASSERT_EQ(covered, expected) << "at " << x << ", " << y;
                ++checked;
                // Adds 1 for a filled point.
                filled += expected;
            }
        // Catches a reference that did not load: it would call every point empty, and empty caps
        // would then agree with it.
        EXPECT_GT(filled, 20);
        // Of 3721 points more than 3000 must have been compared, so skipping cannot hollow out the
        // test.
        EXPECT_GT(checked, 3000);
    }
}

// Checks the direction of the normals and the winding, on which lighting and the culling of back
// faces depend.
TEST(Glyphs, CapsAndWallsFaceOutward)
{
    const TFontHandle font = Font("Verdana");
    for (const int code : {'(', '8', 'O', '1'}) {
        SCOPED_TRACE(testing::Message() << "code " << int(code));
        const TGlyphGeometry g = BuildGlyph(font, code, 0.1f);
        // The order is fixed: front cap, back cap, walls. The indices below rely on it.
        ASSERT_EQ(g.Faces.size(), 3u);
        const TReference ref(FontFile(font), Cp1250ToUnicode(code));
        // Caps: front at z = 0 towards +z, back at z = -0.1 towards -z, counter-clockwise.
        const struct {
            // A reference into g, which therefore has to outlive this table.
            const TGlyphFace& face;
            float z, nz;
        } caps[] = {{g.Faces[0], 0.0f, 1.0f}, {g.Faces[1], -0.1f, -1.0f}};
        // The caps carry one normal for each triangle, so normal k belongs to vertices 3k to 3k +
        // 2.
        for (const auto& cap : caps)
            for (size_t k = 0; k < cap.face.Normals.size(); ++k) {
                ASSERT_EQ(cap.face.Normals[k].z, cap.nz);
                const TVec3f a = cap.face.Vertices[3 * k], b = cap.face.Vertices[3 * k + 1], c = cap.face.Vertices[3 * k + 2];
                ASSERT_EQ(a.z, cap.z);
                // Twice the signed area seen from +z. The back cap is clockwise from there, so its
                // area is negative and the product with nz = -1 comes out positive.
                const double area = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
                ASSERT_GT(area * cap.nz, 0) << "triangle " << k;
            }
        // Walls: stepping along the normal leaves the glyph, stepping against it enters it.
        const TGlyphFace& walls = g.Faces[2];
        int checked = 0;
        // The walls are quads with one normal each, so normal k belongs to vertices 4k to 4k + 3.
        for (size_t k = 0; k < walls.Normals.size(); ++k) {
            const TVec3f n = walls.Normals[k];
            const TVec3f* q = &walls.Vertices[4 * k];
            EXPECT_EQ(n.z, 0.0f);
            // A wall's four corners share two positions in x and y, one for each end of its edge.
            // The loop looks for the end that differs from q[0]; if there is none, the length
            // stays 0 and the wall is skipped.
            double x0 = q[0].x, y0 = q[0].y, x1 = x0, y1 = y0;
            for (int c = 1; c < 4; ++c)
                if (q[c].x != x0 || q[c].y != y0) {
                    x1 = q[c].x;
                    y1 = q[c].y;
                }
            // Walls shorter than 16 design units are skipped: near a corner or a tight curve a
            // step of 4 units could cross another part of the outline.
            if (std::hypot(x1 - x0, y1 - y0) * ref.Em < 16)
                continue;
            // The middle of the edge, turned from em units to design units: ends at x = 0.25 and
            // 0.75 with an em of 2048 give 1024.
            const double mx = (x0 + x1) / 2 * ref.Em, my = (y0 + y1) / 2 * ref.Em;
            EXPECT_FALSE(ref.Filled(mx + 4 * n.x, my + 4 * n.y)) << "wall " << k;
            EXPECT_TRUE(ref.Filled(mx - 4 * n.x, my - 4 * n.y)) << "wall " << k;
            // Counter-clockwise seen from outside: (q1 - q0) x (q3 - q0) points along the normal.
            const double ux = q[1].x - q[0].x, uy = q[1].y - q[0].y, uz = q[1].z - q[0].z;
            const double vx = q[3].x - q[0].x, vy = q[3].y - q[0].y, vz = q[3].z - q[0].z;
            // The z part of the cross product is left out, as n.z is 0 for a wall.
            EXPECT_GT((uy * vz - uz * vy) * n.x + (uz * vx - ux * vz) * n.y, 0) << "wall " << k;
            ++checked;
        }
        // Makes sure that the length limit above did not skip nearly every wall.
        EXPECT_GT(checked, 4);
    }
}

// Uses hand-made contours whose filled area and border length are known exactly, so that no
// installed font affects the result.
TEST(Outlines, OverlapsFillAndHolesStayOpenWithWallsOnlyAlongTheBorder)
{
    using TContours = std::vector<std::vector<TPointD>>;
    // The corners are listed counter-clockwise from the lower left; reversing them gives the same
    // box wound clockwise.
    auto box = [](double x0, double y0, double x1, double y1, bool counterClockwise) {
        std::vector<TPointD> c{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
        if (!counterClockwise)
            std::reverse(c.begin(), c.end());
        return c;
    };
    // Inside test for the expected shapes, in design units (em = 200).
    auto cross = [](double x, double y) {
        // The union of the two bars, so the overlap between 80 and 120 counts as inside.
        return (x > 0 && x < 200 && y > 80 && y < 120) || (x > 80 && x < 120 && y > 0 && y < 200);
    };
    auto frame = [](double x, double y) {
        return x > 0 && x < 200 && y > 0 && y < 200 && !(x > 50 && x < 150 && y > 50 && y < 150);
    };
    const struct {
        const char* name;
        TContours contours;
        // A plain function pointer is enough, since cross and frame capture nothing.
        bool (*inside)(double, double);
        // Border length in design units. The cross has 4 ends of 40 and 8 sides of 80, which makes
        // 800; the frame has 4 sides of 200 outside and 4 of 100 around the hole, which makes
        // 1200.
        double perimeter;
    } cases[] = {
        // Two bars wound the same way: their overlap is filled, not a hole.
        {"cross", {box(0, 80, 200, 120, true), box(80, 0, 120, 200, true)}, cross, 800},
        {"cross, clockwise", {box(0, 80, 200, 120, false), box(80, 0, 120, 200, false)}, cross, 800},
        // A hole wound against its outline.
        {"frame", {box(0, 0, 200, 200, false), box(50, 50, 150, 150, true)}, frame, 1200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The contours are in design units with 200 to the em, while the depth and the resulting
        // vertices are in em units.
        const TGlyphGeometry g = ExtrudeOutline(c.contours, 200, 0.1);
        ASSERT_EQ(g.Faces.size(), 3u);
        const TGlyphFace& front = g.Faces[0];
        for (int i = 0; i < 40; ++i)
            for (int j = 0; j < 40; ++j) {
                // Samples lie at 2.5, 7.5 and so on up to 197.5, while the edges lie on multiples
                // of 10, so no sample falls on an edge.
                const double x = 2.5 + 5 * i, y = 2.5 + 5 * j;
                bool covered = false;
                for (size_t k = 0; k + 2 < front.Vertices.size() && !covered; k += 3)
                    covered = InTriangle(front.Vertices[k], front.Vertices[k + 1], front.Vertices[k + 2], x / 200, y / 200);
                ASSERT_EQ(covered, c.inside(x, y)) << "at " << x << ", " << y;
            }
        double perimeter = 0;
        const TGlyphFace& walls = g.Faces[2];
        for (size_t k = 0; k < walls.Normals.size(); ++k) {
            const TVec3f* q = &walls.Vertices[4 * k];
            const TVec3f n = walls.Normals[k];
            // The two corners at z = 0 give the edge.
            std::vector<TVec3f> top;
            for (int i = 0; i < 4; ++i)
                if (q[i].z == 0)
                    top.push_back(q[i]);
            // Two corners at the front and two at the back; any other number would make the length
            // below meaningless.
            ASSERT_EQ(top.size(), 2u);
            const double length = std::hypot(top[1].x - top[0].x, top[1].y - top[0].y) * 200;
            perimeter += length;
            // The mean of the two ends times 200, written as their sum times 100.
            const double mx = (top[0].x + top[1].x) * 100, my = (top[0].y + top[1].y) * 100;
            // A step of 2 units is much smaller than the bars' width of 40, so it crosses this
            // wall and no other.
            EXPECT_FALSE(c.inside(mx + 2 * n.x, my + 2 * n.y)) << "wall " << k;
            EXPECT_TRUE(c.inside(mx - 2 * n.x, my - 2 * n.y)) << "wall " << k;
        }
        // Walls kept inside the overlap would raise the cross to 960, the sum of two separate bars
        // of 480 each.
        EXPECT_NEAR(perimeter, c.perimeter, 1e-3);
    }
}

// Measures only what lies more than 0.02 em below the baseline. The round foot of the "a" may dip
// slightly under it and must not be taken for the bar.
TEST(Glyphs, UnderlineAddsABarBelowTheBaselineAcrossTheAdvance)
{
    for (const bool underline : {false, true}) {
        const TGlyphGeometry g = BuildGlyph(Font("Verdana", 0, false, underline), 'a', 0.1f);
        // left and right start the wrong way round, so the first vertex that counts replaces both.
        // Without an underline no vertex counts and lowest stays exactly 0.
        float lowest = 0, left = 1, right = 0;
        for (const TGlyphFace& face : g.Faces)
            for (const TVec3f& v : face.Vertices)
                if (v.y < -0.02f) {
                    lowest = std::min(lowest, v.y);
                    left = std::min(left, v.x);
                    right = std::max(right, v.x);
                }
        if (!underline) {
            EXPECT_EQ(lowest, 0.0f);
        } else {
            EXPECT_LT(lowest, -0.05f);
            EXPECT_GT(lowest, -0.25f);
            // The bar runs from the origin to the advance, so the bars of neighbouring letters
            // meet without a gap.
            EXPECT_FLOAT_EQ(left, 0.0f);
            EXPECT_FLOAT_EQ(right, g.Metrics.gmfCellIncX);
        }
    }
}

TEST(Glyphs, MetricsCarryTheAdvanceInEmUnits)
{
    const TFontHandle font = Font("Verdana");
    // A space moves the pen but draws nothing. The control code 0x01 and the gap 0x81, which maps
    // to 0, do neither.
    const struct {
        unsigned char code;
        bool drawn, advances;
    } cases[] = {
        {'1', true, true}, {'(', true, true}, {0xB3, true, true}, {' ', false, true},
        {0x01, false, false}, {0x81, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "code " << int(c.code));
        const TGlyphGeometry g = BuildGlyph(font, c.code, 0.1f);
        EXPECT_EQ(!g.Faces.empty(), c.drawn);
        if (c.advances) {
            EXPECT_GT(g.Metrics.gmfCellIncX, 0.2f);
            EXPECT_LT(g.Metrics.gmfCellIncX, 1.0f);
        } else {
            EXPECT_EQ(g.Metrics.gmfCellIncX, 0.0f);
        }
        if (c.drawn) {
            EXPECT_GT(g.Metrics.gmfBlackBoxX, 0.05f);
            EXPECT_GT(g.Metrics.gmfBlackBoxY, 0.3f);
            // The box may be a little wider than the advance, since a glyph can reach past its own
            // cell.
            EXPECT_LE(g.Metrics.gmfBlackBoxX, g.Metrics.gmfCellIncX + 0.1f);
        }
    }
}


// With a single face in the carried folder, that face must answer each request, even one naming
// another family.
TEST(CarriedFaces, AFaceBesideTheProgramComesBeforeTheDesktops)
{
    testsupport::TempFolder carried;
    // Found among the desktop's faces, as no carried folder is passed; its file is then copied to
    // serve as the carried one.
    const std::string desktopFace = FontFile(Font("DejaVu Sans"));
    ASSERT_FALSE(desktopFace.empty());
    fs::copy_file(desktopFace, carried / "DejaVuSans.ttf");
    // Whatever the name asked for, and though the desktop has faces of those names.
    for (const char* face : {"Verdana", "Liberation Serif", "DejaVu Sans Mono", ""}) {
        SCOPED_TRACE(face);
        const TFontHandle font = Font(face, 0, false, false, carried.Path());
        ASSERT_TRUE(FontLoaded(font));
        EXPECT_EQ(FontFile(font), (carried / "DejaVuSans.ttf").string());
        EXPECT_EQ(FontFamily(font), "DejaVu Sans");
        EXPECT_FALSE(FontBold(font));
        EXPECT_FALSE(FontItalic(font));
    }
    // The default folder is "fonts" beside the running program, found through the link
    // /proc/self/exe and so independent of the working directory.
    EXPECT_EQ(CarriedFontFolder(), (fs::canonical("/proc/self/exe").parent_path() / "fonts").string());
}

// From a CD drive each place read costs a seek: the carried face is read in one pass, the other
// files beside it (its licence) not at all. A face file is known by its name's ending, in any case.
TEST(CarriedFaces, TheFaceIsReadWholeAndTheFilesBesideItNot)
{
    testsupport::TempFolder carried;
    // The ending is in capitals here, so a search that only knows ".ttf" would miss the face.
    fs::copy_file(FontFile(Font("DejaVu Sans")), carried / "DejaVuSans.TTF");
    // 20000 bytes fill five pages of 4 KiB, so reading even a part of the file would leave a trace
    // in the cache.
    testsupport::WriteFile(carried / "LICENSE.txt", std::string(20000, 'x'));
    // Copying and writing leave the files in the page cache. They have to be dropped from it
    // first, or the counts below would show those pages and not what the font code read.
    if (!testsupport::DropFromCache(carried / "DejaVuSans.TTF") || !testsupport::DropFromCache(carried / "LICENSE.txt"))
        GTEST_SKIP() << "this file system keeps files in memory";

    const TFontHandle font = Font("Verdana", 0, false, false, carried.Path());
    ASSERT_TRUE(FontLoaded(font));
    EXPECT_EQ(FontFile(font), (carried / "DejaVuSans.TTF").string());
    const testsupport::CachedPages face = testsupport::InCache(carried / "DejaVuSans.TTF");
    // Each page of the face must be back in memory, which shows that the file was read to its end
    // and not only where tables were needed.
    EXPECT_TRUE(face.All()) << face.cached << " of " << face.total << " pages";
    EXPECT_EQ(testsupport::InCache(carried / "LICENSE.txt").cached, 0u);
}

TEST(CarriedFaces, AFolderWithoutAFaceLeavesItToTheDesktop)
{
    testsupport::TempFolder empty, notAFace;
    // The name ends like a face file but the content is none, so the file has to be passed over
    // for the desktop's faces.
    testsupport::WriteFile(notAFace / "DejaVuSans.ttf", "not a face at all");
    // Four cases: a folder with no files, one with a false face, a path that does not exist, and
    // no folder given.
    for (const std::string& folder : {empty.Path().string(), notAFace.Path().string(),
                                      (empty / "missing").string(), std::string()}) {
        SCOPED_TRACE(folder);
        const TFontHandle font = Font("Verdana", 0, false, false, folder);
        ASSERT_TRUE(FontLoaded(font));
        // rfind from position 0 can only match at the start, so this checks that the path begins
        // with the desktop's font folder.
        EXPECT_EQ(FontFile(font).rfind("/usr/share/fonts/", 0), 0u) << FontFile(font);
    }
}

// The folder holds only the plain face, so bold and italic have to be made from its outline, while
// FontBold and FontItalic still report what was asked for.
TEST(CarriedFaces, BoldAndItalicAreMadeFromAPlainFace)
{
    testsupport::TempFolder carried;
    fs::copy_file(FontFile(Font("DejaVu Sans")), carried / "DejaVuSans.ttf");
    const TFontHandle plain = Font("Verdana", 0, false, false, carried.Path());
    const TFontHandle bold = Font("Verdana", 700, false, false, carried.Path());
    const TFontHandle italic = Font("Verdana", 0, true, false, carried.Path());
    EXPECT_TRUE(FontBold(bold));
    EXPECT_FALSE(FontItalic(bold));
    EXPECT_TRUE(FontItalic(italic));
    EXPECT_FALSE(FontBold(italic));

    // "l" is a single upright stem: bold makes it wider by a 24th of the em and moves the next
    // letter on by as much; italic leans it, its top further right than its foot.
    const TGlyphGeometry p = BuildGlyph(plain, 'l', 0.1f), b = BuildGlyph(bold, 'l', 0.1f),
                         i = BuildGlyph(italic, 'l', 0.1f);
    // A 24th of the em is about 0.042, or 85 units in an em of 2048.
    EXPECT_NEAR(b.Metrics.gmfBlackBoxX - p.Metrics.gmfBlackBoxX, 1.0f / 24, 0.01f);
    EXPECT_NEAR(b.Metrics.gmfCellIncX - p.Metrics.gmfCellIncX, 1.0f / 24, 0.002f);
    // Slanting moves the top of the letter but not the start of the next one, so the advance stays
    // exactly equal.
    EXPECT_EQ(i.Metrics.gmfCellIncX, p.Metrics.gmfCellIncX);
    // The slant shifts a point sideways by 0.21 of its height: a stem 0.75 em high makes the box
    // about 0.16 em wider.
    EXPECT_NEAR(i.Metrics.gmfBlackBoxX - p.Metrics.gmfBlackBoxX, 0.21f * p.Metrics.gmfBlackBoxY, 0.01f);
}

// Extruding and tessellating glyphs: outline to caps, walls and underline bar, and measures.
#include "platform/glyphsolid.h"

#include "platform/codepage1250.h"

#include <GL/glu.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>

namespace platform {

namespace {

// Whether a character has a shape to draw (space has none, but it has an advance).
bool Printable(char32_t u)
{
    return u >= 0x20 && u != 0x7F && !(u >= 0x80 && u < 0xA0);
}

// The GLU tessellator with the nonzero winding rule, as filled triangles or as the boundary of
// the filled region. The boundary comes as closed loops with the region on their left (outer
// loops counter-clockwise, holes clockwise), overlaps and crossings resolved.
struct TTessellation {
    std::deque<std::array<GLdouble, 3>> Points;  // stable addresses for the tessellator
    std::vector<TPointD> Triangles;              // three points per triangle
    std::vector<TContour> Loops;
    bool BoundaryOnly = false;
    bool Failed = false;
};

void TessBegin(GLenum, void* data)
{
    auto* t = static_cast<TTessellation*>(data);
    if (t->BoundaryOnly)
        t->Loops.emplace_back();
}

void TessVertex(void* vertex, void* data)
{
    const auto* p = static_cast<const GLdouble*>(vertex);
    auto* t = static_cast<TTessellation*>(data);
    (t->BoundaryOnly ? t->Loops.back() : t->Triangles).push_back({p[0], p[1]});
}

void TessCombine(GLdouble coords[3], void*[4], GLfloat[4], void** out, void* data)
{
    auto* t = static_cast<TTessellation*>(data);
    t->Points.push_back({coords[0], coords[1], coords[2]});
    *out = t->Points.back().data();
}

void TessEdgeFlag(GLboolean, void*) {}  // asks for separate triangles, no fans or strips
void TessEnd(void*) {}
void TessError(GLenum, void* data) { static_cast<TTessellation*>(data)->Failed = true; }

TTessellation Tessellate(const std::vector<TContour>& contours, bool boundaryOnly)
{
    TTessellation t;
    t.BoundaryOnly = boundaryOnly;
    GLUtesselator* tess = gluNewTess();
    if (!tess) {
        t.Failed = true;
        return t;
    }
    using TCallback = void (*)();
    gluTessCallback(tess, GLU_TESS_BEGIN_DATA, reinterpret_cast<TCallback>(&TessBegin));
    gluTessCallback(tess, GLU_TESS_VERTEX_DATA, reinterpret_cast<TCallback>(&TessVertex));
    gluTessCallback(tess, GLU_TESS_END_DATA, reinterpret_cast<TCallback>(&TessEnd));
    gluTessCallback(tess, GLU_TESS_COMBINE_DATA, reinterpret_cast<TCallback>(&TessCombine));
    gluTessCallback(tess, GLU_TESS_ERROR_DATA, reinterpret_cast<TCallback>(&TessError));
    if (!boundaryOnly)
        gluTessCallback(tess, GLU_TESS_EDGE_FLAG_DATA, reinterpret_cast<TCallback>(&TessEdgeFlag));
    gluTessProperty(tess, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_NONZERO);
    gluTessProperty(tess, GLU_TESS_BOUNDARY_ONLY, boundaryOnly ? GL_TRUE : GL_FALSE);
    gluTessNormal(tess, 0, 0, 1);
    gluTessBeginPolygon(tess, &t);
    for (const TContour& c : contours) {
        gluTessBeginContour(tess);
        for (const TPointD& p : c) {
            t.Points.push_back({p.x, p.y, 0});
            gluTessVertex(tess, t.Points.back().data(), t.Points.back().data());
        }
        gluTessEndContour(tess);
    }
    gluTessEndPolygon(tess);
    gluDeleteTess(tess);
    if (t.Triangles.size() % 3 != 0)
        t.Failed = true;
    return t;
}

TVec3f P3(double x, double y, double z)
{
    return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
}

// Appends a quad with its normal; the corners a, b, c, d are turned round when they do not go
// counter-clockwise seen from where the normal points to.
void AddQuad(TGlyphFace& face, TVec3f n, TVec3f a, TVec3f b, TVec3f c, TVec3f d)
{
    const TVec3f u{b.x - a.x, b.y - a.y, b.z - a.z}, v{d.x - a.x, d.y - a.y, d.z - a.z};
    const TVec3f cross{u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
    face.Normals.push_back(n);
    if (cross.x * n.x + cross.y * n.y + cross.z * n.z >= 0)
        face.Vertices.insert(face.Vertices.end(), {a, b, c, d});
    else
        face.Vertices.insert(face.Vertices.end(), {d, c, b, a});
}

// A box from (x0, y0, z0) to (x1, y1, z1) as six outward faces.
void AddBox(TGlyphFace& quads, double x0, double y0, double z0, double x1, double y1, double z1)
{
    const TVec3f p000 = P3(x0, y0, z0), p100 = P3(x1, y0, z0), p110 = P3(x1, y1, z0),
                 p010 = P3(x0, y1, z0), p001 = P3(x0, y0, z1), p101 = P3(x1, y0, z1),
                 p111 = P3(x1, y1, z1), p011 = P3(x0, y1, z1);
    const struct {
        TVec3f n, a, b, c, d;
    } sides[] = {
        {{0, 0, 1}, p001, p101, p111, p011},  {{0, 0, -1}, p000, p010, p110, p100},
        {{0, -1, 0}, p000, p100, p101, p001}, {{0, 1, 0}, p010, p011, p111, p110},
        {{-1, 0, 0}, p000, p001, p011, p010}, {{1, 0, 0}, p100, p110, p111, p101},
    };
    for (const auto& s : sides)
        AddQuad(quads, s.n, s.a, s.b, s.c, s.d);
}

}  // namespace

TGlyphGeometry ExtrudeOutline(const std::vector<TContour>& contours, double em, double extrusion)
{
    TGlyphGeometry g;
    const double z0 = 0, z1 = -extrusion;

    // Caps from the tessellated region: front at z = 0 facing +z, back at -extrusion facing -z.
    const TTessellation filled = Tessellate(contours, false);
    const std::vector<TPointD>& triangles = filled.Triangles;
    TGlyphFace front{GL_TRIANGLES, {}, {}}, back{GL_TRIANGLES, {}, {}};
    for (size_t i = 0; i + 2 < triangles.size(); i += 3) {
        TPointD a = triangles[i], b = triangles[i + 1], c = triangles[i + 2];
        const double area = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
        if (area == 0)
            continue;
        if (area < 0)
            std::swap(b, c);
        front.Vertices.insert(front.Vertices.end(),
                              {P3(a.x / em, a.y / em, z0), P3(b.x / em, b.y / em, z0),
                               P3(c.x / em, c.y / em, z0)});
        back.Vertices.insert(back.Vertices.end(),
                             {P3(a.x / em, a.y / em, z1), P3(c.x / em, c.y / em, z1),
                              P3(b.x / em, b.y / em, z1)});
        front.Normals.push_back({0, 0, 1});
        back.Normals.push_back({0, 0, -1});
    }
    if (!front.Vertices.empty()) {
        g.Faces.push_back(std::move(front));
        g.Faces.push_back(std::move(back));
    }

    // Side walls along the boundary of the filled region, facing away from it: to the right of
    // each boundary edge. Parts of contours inside overlaps get no wall.
    TGlyphFace quads{GL_QUADS, {}, {}};
    const TTessellation boundary = Tessellate(contours, true);
    for (const TContour& c : boundary.Loops) {
        for (size_t i = 0; i < c.size(); ++i) {
            const TPointD p = c[i], q = c[(i + 1) % c.size()];
            const double length = std::hypot(q.x - p.x, q.y - p.y);
            if (length == 0)
                continue;
            AddQuad(quads, P3((q.y - p.y) / length, -(q.x - p.x) / length, 0),
                    P3(p.x / em, p.y / em, z0), P3(q.x / em, q.y / em, z0),
                    P3(q.x / em, q.y / em, z1), P3(p.x / em, p.y / em, z1));
        }
    }
    if (!quads.Vertices.empty())
        g.Faces.push_back(std::move(quads));
    return g;
}

TGlyphGeometry BuildGlyph(const TFontHandle& font, unsigned char code, float extrusion)
{
    TGlyphGeometry g;
    const char32_t u = Cp1250ToUnicode(code);
    if (!FontLoaded(font) || !Printable(u))
        return g;
    const TGlyphOutline outline = GlyphOutline(font, u);
    const double em = outline.Em, advance = outline.Advance;

    // Outline in design units: flattened to within one unit, so curves look smooth.
    g = ExtrudeOutline(FlattenPath(outline.Path, 1.0), em, extrusion);

    // Underline: an extruded bar across the glyph's advance, its top the face's underline
    // position below the baseline, as thick as the face's underline stroke.
    if (FontUnderline(font) && advance > 0) {
        const double top = outline.UnderlineTop, thickness = outline.UnderlineThickness;
        TGlyphFace bar{GL_QUADS, {}, {}};
        AddBox(bar, 0, (top - thickness) / em, -extrusion, advance / em, top / em, 0);
        g.Faces.push_back(std::move(bar));
    }

    // Measures: the advance, and the box around everything drawn.
    g.Metrics.gmfCellIncX = static_cast<float>(advance / em);
    bool any = false;
    float minX = 0, maxX = 0, minY = 0, maxY = 0;
    for (const TGlyphFace& face : g.Faces)
        for (const TVec3f& v : face.Vertices) {
            minX = any ? std::min(minX, v.x) : v.x;
            maxX = any ? std::max(maxX, v.x) : v.x;
            minY = any ? std::min(minY, v.y) : v.y;
            maxY = any ? std::max(maxY, v.y) : v.y;
            any = true;
        }
    g.Metrics.gmfBlackBoxX = maxX - minX;
    g.Metrics.gmfBlackBoxY = maxY - minY;
    g.Metrics.gmfptGlyphOrigin = {minX, maxY};
    return g;
}

}  // namespace platform

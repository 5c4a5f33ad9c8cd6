#include "platform/fontoutlines.h"

#include <QFont>
#include <QOpenGLContext>
#include <QPainterPath>
#include <QRawFont>

#include <GL/glu.h>
#include <iconv.h>

#include <algorithm>
#include <cmath>
#include <deque>

namespace platform {

class TOutlineFont {
public:
    QRawFont Raw;  // sized so that one pixel is one design unit
    bool Underline = false;
};

namespace {

// Code page 1250 to Unicode for all 256 byte values, made once through iconv; 0 where the code
// page has no character.
struct TCp1250Table {
    std::array<char32_t, 256> Codes{};
    TCp1250Table()
    {
        iconv_t cd = iconv_open("UTF-32LE", "CP1250");
        if (cd == reinterpret_cast<iconv_t>(-1))
            return;
        for (int b = 0; b < 256; ++b) {
            char in = static_cast<char>(b);
            unsigned char out[4] = {};
            char* inPtr = &in;
            char* outPtr = reinterpret_cast<char*>(out);
            size_t inLeft = 1, outLeft = sizeof out;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<size_t>(-1) && outLeft == 0)
                Codes[b] = out[0] | out[1] << 8 | out[2] << 16 | static_cast<char32_t>(out[3]) << 24;
        }
        iconv_close(cd);
    }
};

const TCp1250Table& Cp1250()
{
    static const TCp1250Table table;
    return table;
}

QString FromCp1250(const std::string& text)
{
    QString result;
    for (const char c : text) {
        const char32_t u = Cp1250ToUnicode(static_cast<unsigned char>(c));
        if (u != 0)
            result += QString::fromUcs4(&u, 1);
    }
    return result;
}

// Whether a character has a shape to draw (space has none, but it has an advance).
bool Printable(char32_t u)
{
    return u >= 0x20 && u != 0x7F && !(u >= 0x80 && u < 0xA0);
}

using TContour = std::vector<TPointD>;

// The glyph's outline as closed polygons in design units, y up, curves flattened.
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

char32_t Cp1250ToUnicode(unsigned char code)
{
    return Cp1250().Codes[code];
}

TFontHandle CreateOutlineFont(const TLogFont& request)
{
    auto font = std::make_shared<TOutlineFont>();
    font->Underline = request.Underline;
    // An empty face name asks for the default face, which is a sans face here as elsewhere.
    QString family = FromCp1250(request.FaceName);
    QFont qfont(family.isEmpty() ? QStringLiteral("sans-serif") : family);
    qfont.setWeight(request.Weight >= 600 ? QFont::Bold : QFont::Normal);
    qfont.setItalic(request.Italic);
    qfont.setHintingPreference(QFont::PreferNoHinting);
    // Loaded at one pixel per design unit, unhinted, so that outlines come in design units as
    // the face draws them.
    const QRawFont probe = QRawFont::fromFont(qfont);
    if (probe.isValid() && probe.unitsPerEm() > 0) {
        qfont.setPixelSize(static_cast<int>(probe.unitsPerEm()));
        font->Raw = QRawFont::fromFont(qfont);
    }
    return font;
}

bool FontLoaded(const TFontHandle& font)
{
    return font && font->Raw.isValid();
}

std::string FontFamily(const TFontHandle& font)
{
    return FontLoaded(font) ? font->Raw.familyName().toStdString() : std::string();
}

bool FontBold(const TFontHandle& font)
{
    return FontLoaded(font) && font->Raw.weight() >= QFont::DemiBold;
}

bool FontItalic(const TFontHandle& font)
{
    return FontLoaded(font) && font->Raw.style() != QFont::StyleNormal;
}

bool FontUnderline(const TFontHandle& font)
{
    return FontLoaded(font) && font->Underline;
}

TGlyphGeometry ExtrudeOutline(const std::vector<std::vector<TPointD>>& contours, double em,
                              double extrusion)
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
    const QRawFont& raw = font->Raw;
    const double em = raw.unitsPerEm();
    const QList<quint32> glyphs = raw.glyphIndexesForString(QString::fromUcs4(&u, 1));
    // A character the face lacks shows the face's missing-glyph shape (glyph 0).
    const quint32 glyph = glyphs.size() == 1 ? glyphs[0] : 0;
    const QList<QPointF> advances = raw.advancesForGlyphIndexes({glyph}, QRawFont::UseDesignMetrics);
    const double advance = advances.isEmpty() ? 0 : advances[0].x();

    // Outline in design units: flattened to within one unit, so curves look smooth.
    g = ExtrudeOutline(FlattenPath(raw.pathForGlyph(glyph), 1.0), em, extrusion);

    // Underline: an extruded bar across the glyph's advance, its top the face's underline
    // position below the baseline, as thick as the face's underline stroke.
    if (font->Underline && advance > 0) {
        const double top = -raw.underlinePosition(), thickness = std::max(raw.lineThickness(), 1.0);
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

bool UseFontOutlines(const TFontHandle& font, unsigned first, unsigned count, GLuint listBase,
                     float, float extrusion, int format, TGlyphMetricsFloat* metrics)
{
    // Lists need a current context; only filled polygons are made; curves are always
    // flattened to within one design unit.
    if (!FontLoaded(font) || !QOpenGLContext::currentContext() || listBase == 0 ||
        format != WGL_FONT_POLYGONS)
        return false;
    while (glGetError() != GL_NO_ERROR) {
    }
    for (unsigned i = 0; i < count; ++i) {
        const unsigned code = first + i;
        const TGlyphGeometry g =
            code < 256 ? BuildGlyph(font, static_cast<unsigned char>(code), extrusion) : TGlyphGeometry{};
        glNewList(listBase + i, GL_COMPILE);
        for (const TGlyphFace& face : g.Faces) {
            const size_t corners = face.Mode == GL_QUADS ? 4 : 3;
            glBegin(face.Mode);
            for (size_t k = 0; k < face.Normals.size(); ++k) {
                // A normal is sent only when it differs from the polygon before (caps share one).
                const TVec3f& n = face.Normals[k];
                if (k == 0 || n.x != face.Normals[k - 1].x || n.y != face.Normals[k - 1].y ||
                    n.z != face.Normals[k - 1].z)
                    glNormal3f(n.x, n.y, n.z);
                for (size_t j = k * corners; j < (k + 1) * corners; ++j)
                    glVertex3f(face.Vertices[j].x, face.Vertices[j].y, face.Vertices[j].z);
            }
            glEnd();
        }
        glTranslatef(g.Metrics.gmfCellIncX, 0, 0);
        glEndList();
        if (metrics)
            metrics[i] = g.Metrics;
    }
    return glGetError() == GL_NO_ERROR && (count == 0 || (glIsList(listBase) && glIsList(listBase + count - 1)));
}

}  // namespace platform

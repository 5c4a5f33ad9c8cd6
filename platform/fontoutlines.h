#pragma once
// Solid 3D glyphs from an outline font: the stand-in for creating a font, selecting it and
// turning its outlines into OpenGL display lists.
//
// A font is found by face name through the system's font configuration; a face that is not
// installed falls back to the closest installed match (a sans face for a sans request). Each
// glyph becomes filled polygons in units where the em square measures 1.0: a front cap at z = 0
// facing +z, a back cap at z = -extrusion facing -z and side walls facing outward, all with
// normals and counter-clockwise front faces. Curves are flattened to within one design unit of
// the font. Caps are tessellated with the nonzero winding rule, so holes and overlapping
// contours come out right. Character codes are code page 1250 bytes.

#include <GL/gl.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

struct TPointFloat {
    float x = 0, y = 0;
};

// One glyph's measures, in em units.
struct TGlyphMetricsFloat {
    float gmfBlackBoxX = 0;        // width of the smallest box around the glyph
    float gmfBlackBoxY = 0;        // height of that box
    TPointFloat gmfptGlyphOrigin;  // its upper left corner, relative to the glyph's origin
    float gmfCellIncX = 0;         // horizontal advance to the next glyph
    float gmfCellIncY = 0;         // vertical advance (0 for horizontal text)
};

constexpr int WGL_FONT_LINES = 0;
constexpr int WGL_FONT_POLYGONS = 1;

// What a font is asked for.
struct TLogFont {
    int Height = 0;        // cell height in pixels; the outlines are scaled to the em anyway
    int Weight = 0;        // 0: the face's default; 700 and more: bold
    bool Italic = false;
    bool Underline = false;
    std::string FaceName;  // in code page 1250
};

// A font made from a request: the installed face that matched it, loaded.
class TOutlineFont;
using TFontHandle = std::shared_ptr<const TOutlineFont>;

// Finds and loads the closest installed face. Never null; a font that could not be loaded
// reports so through FontLoaded, and building its glyphs then fails.
TFontHandle CreateOutlineFont(const TLogFont& request);
bool FontLoaded(const TFontHandle& font);
// The family name of the installed face that was matched (empty when nothing loaded).
std::string FontFamily(const TFontHandle& font);
bool FontBold(const TFontHandle& font);
bool FontItalic(const TFontHandle& font);
bool FontUnderline(const TFontHandle& font);

// Plain geometry of one glyph, built without OpenGL.
struct TVec3f {
    float x = 0, y = 0, z = 0;
};
// Polygons of one kind, each with its normal; every polygon's corners go counter-clockwise seen
// from the side its normal points to.
struct TGlyphFace {
    GLenum Mode = GL_TRIANGLES;     // GL_TRIANGLES (3 corners each) or GL_QUADS (4 corners each)
    std::vector<TVec3f> Normals;    // one per polygon
    std::vector<TVec3f> Vertices;
};
struct TGlyphGeometry {
    std::vector<TGlyphFace> Faces;  // caps (triangles), then walls and underline bar (quads)
    TGlyphMetricsFloat Metrics;
};

struct TPointD {
    double x = 0, y = 0;
};
// Appends the points of a cubic Bezier curve after p0, up to and including p3, so that no chord
// strays more than tolerance from the curve.
void FlattenCubic(TPointD p0, TPointD p1, TPointD p2, TPointD p3, double tolerance,
                  std::vector<TPointD>& out);

// A solid from closed contours in design units (y up, em units to 1.0): caps filled with the
// nonzero winding rule, walls along every edge that borders the filled region, facing away
// from it.
TGlyphGeometry ExtrudeOutline(const std::vector<std::vector<TPointD>>& contours, double em,
                              double extrusion);

// Maps a code page 1250 byte to its Unicode character; 0 for a code with no character.
char32_t Cp1250ToUnicode(unsigned char code);

// The solid glyph of one character code (code page 1250). A control code (0 to 31), a code with
// no character in the code page, or a font that did not load gives no polygons and zero metrics.
TGlyphGeometry BuildGlyph(const TFontHandle& font, unsigned char code, float extrusion);

// Compiles one display list per character code first .. first + count - 1 into the lists
// listBase + 0 .. count - 1 and fills one metrics record per glyph. Each list draws its glyph
// and then translates by the glyph's advance. Needs a current OpenGL context. True only when the
// font loaded and every list was made.
bool UseFontOutlines(const TFontHandle& font, unsigned first, unsigned count, GLuint listBase,
                     float deviation, float extrusion, int format, TGlyphMetricsFloat* metrics);

}  // namespace platform

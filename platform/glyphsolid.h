#pragma once
// Solid glyphs as plain geometry: a glyph's flattened outline extruded in depth, its caps
// tessellated with the nonzero winding rule (so holes and overlapping contours come out right),
// with normals and counter-clockwise front faces, and its measures. Nothing here needs an
// OpenGL context: the caps are cut into triangles by GLU's tessellator, which draws nothing.
//
// Units: the em square measures 1.0; the front cap lies at z = 0 facing +z, the back cap at
// z = -extrusion facing -z, the side walls face outward.

#include "platform/outlineface.h"
#include "platform/outlineflattening.h"

#include <GL/gl.h>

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

// A solid from closed contours in design units (y up, em units to 1.0): caps filled with the
// nonzero winding rule, walls along every edge that borders the filled region, facing away
// from it.
TGlyphGeometry ExtrudeOutline(const std::vector<TContour>& contours, double em, double extrusion);

// The solid glyph of one character code (code page 1250), curves flattened to within one design
// unit of the face. A control code (0 to 31), a code with no character in the code page, or a
// font that did not load gives no polygons and zero metrics.
TGlyphGeometry BuildGlyph(const TFontHandle& font, unsigned char code, float extrusion);

}  // namespace platform

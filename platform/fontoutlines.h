#pragma once
// Solid 3D glyphs from an outline font compiled into OpenGL display lists: the stand-in for
// turning a selected font's outlines into lists. The rest of the way lives beside it, one job a
// file: the code page (codepage1250.h), finding the face and reading its outlines
// (outlineface.h), flattening curves (outlineflattening.h), and the glyph solids as plain
// geometry (glyphsolid.h).

#include "platform/codepage1250.h"
#include "platform/glyphsolid.h"
#include "platform/outlineface.h"
#include "platform/outlineflattening.h"

#include <GL/gl.h>

namespace platform {

// Windows names the formats too, as macros of the same values: the program's own names stand.
#ifdef WGL_FONT_POLYGONS
#undef WGL_FONT_LINES
#undef WGL_FONT_POLYGONS
#endif
constexpr int WGL_FONT_LINES = 0;
constexpr int WGL_FONT_POLYGONS = 1;

// Compiles one display list per character code first .. first + count - 1 into the lists
// listBase + 0 .. count - 1 and fills one metrics record per glyph. Each list draws its glyph
// and then translates by the glyph's advance. Needs a current OpenGL context. True only when the
// font loaded and every list was made.
bool UseFontOutlines(const TFontHandle& font, unsigned first, unsigned count, GLuint listBase,
                     float deviation, float extrusion, int format, TGlyphMetricsFloat* metrics);

}  // namespace platform

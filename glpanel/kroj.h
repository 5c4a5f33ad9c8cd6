#pragma once
// Solid 3D text for the OpenGL scene. The glyphs of an outline font are built once, when the
// object is made, as one display list per character code (0 to 254); drawing a text then runs
// the lists of its bytes, optionally shifted so that the text is centred on the current origin.
// The glyphs lie in the x-y plane, the em square measuring 1.0, and reach from z = 0 to -0.1.

#include "glpanel/contextobjects.h"
#include "glpanel/oglpanel.h"
#include "platform/fontoutlines.h"

#include <GL/gl.h>

#include <array>
#include <string>
#include <string_view>

class TKroj {
public:
    // Builds the glyphs of FaceName with the style read from Style: "B" bold, "I" italic,
    // "U" underlined (capital letters, anywhere, in any order; other characters are ignored).
    // The glyphs are built in the panel's rendering context, which must be current; otherwise
    // nothing is built and the font is not ready.
    TKroj(const std::string& FaceName, const TPanelDC& DC, const std::string& Style);
    // The 255 glyph lists belong to the panel's context: they are deleted with it current, when
    // the font goes, or go with the context when it ends first. Not copyable.
    ~TKroj() = default;

    // Draws Text (bytes are code page 1250 character codes) on the current matrix, centred on
    // the origin along x unless LeftAligned. Without built glyphs it does nothing at all. A
    // byte with no glyph (255) draws nothing and takes no room.
    void Draw(std::string_view Text, bool LeftAligned);

    TPanelDC DC;
    std::array<platform::TGlyphMetricsFloat, 513> Metrics{};  // codes 0 to 254 filled
    GLuint ListBase = 0;
    bool Ready = false;
    platform::TFontHandle Font;

    TContextObjects Lists;  // ties the glyph lists to DC's context

    static constexpr unsigned GlyphCount = 255;
    static constexpr int FontHeight = 32;
    static constexpr float Extrusion = 0.1f;
    static constexpr float Deviation = 0.0f;
};

#pragma once
// Finding and loading the outline face a font request asks for, and reading its glyphs'
// outlines: the stand-in for creating a font and selecting it.
//
// A face is found by name through the system's font configuration; a face that is not installed
// falls back to the closest installed match (a sans face for a sans request). Outlines come in
// the face's design units (the face is loaded at one pixel per design unit, unhinted).

#include <QPainterPath>

#include <memory>
#include <string>

namespace platform {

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

// One character's outline as the face draws it, in design units (y down, as Qt's paths go).
// A character the face lacks gets the face's missing-glyph shape.
struct TGlyphOutline {
    QPainterPath Path;
    double Em = 0;       // design units per em
    double Advance = 0;  // horizontal advance
    // The face's underline: its top below the baseline, and its thickness (at least 1 unit).
    double UnderlineTop = 0, UnderlineThickness = 1;
};
// Empty (Em 0) for a font that did not load.
TGlyphOutline GlyphOutline(const TFontHandle& font, char32_t character);

}  // namespace platform

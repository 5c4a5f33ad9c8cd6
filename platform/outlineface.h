#pragma once
// Finding and loading the outline face a font request asks for, and reading its glyphs'
// outlines: the stand-in for creating a font and selecting it.
//
// The faces carried beside the program come first: the folder "fonts" beside the program file
// holds the face the labels are made of, so that they look the same on every desktop. Where it
// holds none, the desktop's font configuration finds the face by name, and a face that is not
// installed falls back to the closest installed match (a sans face for a sans request). A bold or
// italic request that the face found has no bold or italic design for gets its outlines
// emboldened or slanted. Outlines come unhinted, in the face's design units, y up.

#include "platform/outlineflattening.h"

#include <memory>
#include <string>

namespace platform {

// What a font is asked for.
struct TLogFont {
    int Height = 0;        // cell height in pixels; the outlines are scaled to the em anyway
    int Weight = 0;        // 0: the face's default; 600 and more: bold
    bool Italic = false;
    bool Underline = false;
    std::string FaceName;  // in code page 1250
};

// A font made from a request: the face that matched it, loaded.
class TOutlineFont;
using TFontHandle = std::shared_ptr<const TOutlineFont>;

// The folder of faces carried beside the running program ("<program's folder>/fonts").
std::string CarriedFontFolder();

// Finds and loads the face for the request: from the faces in `carriedFolder` when it holds any,
// else the closest installed face. Never null; a font that could not be loaded reports so through
// FontLoaded, and building its glyphs then fails.
TFontHandle CreateOutlineFont(const TLogFont& request, const std::string& carriedFolder = CarriedFontFolder());
bool FontLoaded(const TFontHandle& font);
// The family name of the face that was matched (empty when nothing loaded).
std::string FontFamily(const TFontHandle& font);
// The file the face was loaded from (empty when nothing loaded).
std::string FontFile(const TFontHandle& font);
// The style the glyphs are drawn in: the face's own, or made from it.
bool FontBold(const TFontHandle& font);
bool FontItalic(const TFontHandle& font);
bool FontUnderline(const TFontHandle& font);

// One character's outline as the face draws it, in design units, y up. A character the face
// lacks gets the face's missing-glyph shape.
struct TGlyphOutline {
    TOutlinePath Path;
    double Em = 0;       // design units per em
    double Advance = 0;  // horizontal advance
    // The face's underline: the height of its top edge (negative: below the baseline), and its
    // thickness (at least 1 unit).
    double UnderlineTop = 0, UnderlineThickness = 1;
};
// Empty (Em 0) for a font that did not load.
TGlyphOutline GlyphOutline(const TFontHandle& font, char32_t character);

}  // namespace platform

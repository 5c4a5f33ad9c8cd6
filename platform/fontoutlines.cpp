#include "platform/fontoutlines.h"

namespace platform {

class TOutlineFont {
public:
    TLogFont Request;
};

TFontHandle CreateOutlineFont(const TLogFont& request)
{
    auto font = std::make_shared<TOutlineFont>();
    font->Request = request;
    return font;
}

bool FontLoaded(const TFontHandle&) { return false; }
std::string FontFamily(const TFontHandle&) { return {}; }
bool FontBold(const TFontHandle&) { return false; }
bool FontItalic(const TFontHandle&) { return false; }
char32_t Cp1250ToUnicode(unsigned char) { return 0; }
TGlyphGeometry BuildGlyph(const TFontHandle&, unsigned char, float) { return {}; }

bool UseFontOutlines(const TFontHandle&, unsigned, unsigned, GLuint, float, float, int,
                     TGlyphMetricsFloat*)
{
    return false;
}

}  // namespace platform

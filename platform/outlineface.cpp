// Finding the face for a font request through Qt's font system (fontconfig underneath), and
// reading glyph outlines and advances from it.
#include "platform/outlineface.h"

#include "platform/codepage1250.h"

#include <QFont>
#include <QRawFont>

#include <algorithm>

namespace platform {

class TOutlineFont {
public:
    QRawFont Raw;  // sized so that one pixel is one design unit
    bool Underline = false;
};

namespace {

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

}  // namespace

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

TGlyphOutline GlyphOutline(const TFontHandle& font, char32_t character)
{
    TGlyphOutline outline;
    if (!FontLoaded(font))
        return outline;
    const QRawFont& raw = font->Raw;
    const QList<quint32> glyphs = raw.glyphIndexesForString(QString::fromUcs4(&character, 1));
    // A character the face lacks shows the face's missing-glyph shape (glyph 0).
    const quint32 glyph = glyphs.size() == 1 ? glyphs[0] : 0;
    const QList<QPointF> advances = raw.advancesForGlyphIndexes({glyph}, QRawFont::UseDesignMetrics);
    outline.Path = raw.pathForGlyph(glyph);
    outline.Em = raw.unitsPerEm();
    outline.Advance = advances.isEmpty() ? 0 : advances[0].x();
    outline.UnderlineTop = -raw.underlinePosition();
    outline.UnderlineThickness = std::max(raw.lineThickness(), 1.0);
    return outline;
}

}  // namespace platform

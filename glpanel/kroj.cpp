#include "glpanel/kroj.h"

#include "platform/renderingcontext.h"

TKroj::TKroj(const std::string& FaceName, const TPanelDC& dc, const std::string& Style) : DC(dc)
{
    platform::TLogFont request;
    request.Height = FontHeight;
    request.Weight = Style.find('B') != std::string::npos ? 700 : 0;
    request.Italic = Style.find('I') != std::string::npos;
    request.Underline = Style.find('U') != std::string::npos;
    request.FaceName = FaceName;
    Font = platform::CreateOutlineFont(request);
    // The glyphs go into the panel's context only, and only while it is current.
    if (!DC.Context || !DC.Context->IsCurrent())
        return;
    const bool tied = Lists.Tie(DC, [this](bool Current) {
        if (Current && ListBase != 0)
            glDeleteLists(ListBase, GlyphCount);
        ListBase = 0;
        Ready = false;
    });
    if (!tied)
        return;
    ListBase = glGenLists(GlyphCount);
    Ready = platform::UseFontOutlines(Font, 0, GlyphCount, ListBase, Deviation, Extrusion,
                                      platform::WGL_FONT_POLYGONS, Metrics.data());
}

void TKroj::Draw(std::string_view Text, bool LeftAligned)
{
    if (!Ready)
        return;
    // Only the codes that have a list: any other would call a list that is not the font's.
    std::string codes;
    codes.reserve(Text.size());
    float width = 0;
    for (const char c : Text) {
        const unsigned char code = static_cast<unsigned char>(c);
        if (code >= GlyphCount)
            continue;
        codes.push_back(c);
        width += Metrics[code].gmfCellIncX;
    }
    glPushMatrix();
    if (!LeftAligned)
        glTranslatef(-0.5f * width, 0, 0);
    glListBase(ListBase);
    glCallLists(static_cast<GLsizei>(codes.size()), GL_UNSIGNED_BYTE, codes.data());
    glListBase(0);
    glPopMatrix();
}

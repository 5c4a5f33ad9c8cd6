#include "glpanel/kroj.h"

TKroj::TKroj(const std::string& FaceName, const TPanelDC& dc, const std::string& Style) : DC(dc)
{
    platform::TLogFont request;
    request.Height = FontHeight;
    request.Weight = Style.find('B') != std::string::npos ? 700 : 0;
    request.Italic = Style.find('I') != std::string::npos;
    request.Underline = Style.find('U') != std::string::npos;
    request.FaceName = FaceName;
    Font = platform::CreateOutlineFont(request);
    ListBase = glGenLists(GlyphCount);
    Ready = platform::UseFontOutlines(Font, 0, GlyphCount, ListBase, Deviation, Extrusion,
                                      platform::WGL_FONT_POLYGONS, Metrics.data());
}

TKroj::~TKroj()
{
    glDeleteLists(ListBase, GlyphCount);
}

void TKroj::Draw(std::string_view Text, bool LeftAligned)
{
    if (!Ready)
        return;
    float width = 0;
    for (const char c : Text)
        width += Metrics[static_cast<unsigned char>(c)].gmfCellIncX;
    glPushMatrix();
    if (!LeftAligned)
        glTranslatef(-0.5f * width, 0, 0);
    glListBase(ListBase);
    glCallLists(static_cast<GLsizei>(Text.size()), GL_UNSIGNED_BYTE, Text.data());
    glListBase(0);
    glPopMatrix();
}

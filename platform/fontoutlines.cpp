// Compiling solid glyphs into display lists, one list per character code.
#include "platform/fontoutlines.h"


namespace platform {

bool UseFontOutlines(const TFontHandle& font, unsigned first, unsigned count, GLuint listBase,
                     float, float extrusion, int format, TGlyphMetricsFloat* metrics)
{
    // Lists need a current context (without one, OpenGL answers no version); only filled
    // polygons are made; curves are always flattened to within one design unit.
    if (!FontLoaded(font) || !glGetString(GL_VERSION) || listBase == 0 ||
        format != WGL_FONT_POLYGONS)
        return false;
    while (glGetError() != GL_NO_ERROR) {
    }
    for (unsigned i = 0; i < count; ++i) {
        const unsigned code = first + i;
        const TGlyphGeometry g =
            code < 256 ? BuildGlyph(font, static_cast<unsigned char>(code), extrusion) : TGlyphGeometry{};
        glNewList(listBase + i, GL_COMPILE);
        for (const TGlyphFace& face : g.Faces) {
            const size_t corners = face.Mode == GL_QUADS ? 4 : 3;
            glBegin(face.Mode);
            for (size_t k = 0; k < face.Normals.size(); ++k) {
                // A normal is sent only when it differs from the polygon before (caps share one).
                const TVec3f& n = face.Normals[k];
                if (k == 0 || n.x != face.Normals[k - 1].x || n.y != face.Normals[k - 1].y ||
                    n.z != face.Normals[k - 1].z)
                    glNormal3f(n.x, n.y, n.z);
                for (size_t j = k * corners; j < (k + 1) * corners; ++j)
                    glVertex3f(face.Vertices[j].x, face.Vertices[j].y, face.Vertices[j].z);
            }
            glEnd();
        }
        glTranslatef(g.Metrics.gmfCellIncX, 0, 0);
        glEndList();
        if (metrics)
            metrics[i] = g.Metrics;
    }
    return glGetError() == GL_NO_ERROR && (count == 0 || (glIsList(listBase) && glIsList(listBase + count - 1)));
}

}  // namespace platform

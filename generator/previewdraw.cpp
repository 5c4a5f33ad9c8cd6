#include "generator/previewdraw.h"

#include "generator/previewpositions.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Steps are turned into points a chunk at a time, so that a scan of any length is drawn with
// little memory.
constexpr std::size_t ChunkSteps = 8192;

// Draws the scan's points as one primitive of `mode`, a chunk at a time. A line strip carries
// the last point of a chunk over to the next one, so the strip stays unbroken.
void DrawWalk(const TLicz& scan, GLenum mode)
{
    static float chunk[2 * (ChunkSteps + 1)];
    glVertexPointer(2, GL_FLOAT, 0, chunk);
    TPolarWalk walk;
    std::size_t filled = 0;
    for (std::size_t k = 0; k < scan.size(); ++k) {
        const auto [x, y] = walk.Next(scan[k]);
        chunk[2 * filled] = x;
        chunk[2 * filled + 1] = y;
        if (++filled == ChunkSteps + 1 || k + 1 == scan.size()) {
            glDrawArrays(mode, 0, static_cast<GLsizei>(filled));
            if (mode == GL_LINE_STRIP) {
                chunk[0] = chunk[2 * filled - 2];
                chunk[1] = chunk[2 * filled - 1];
                filled = 1;
            } else {
                filled = 0;
            }
        }
    }
}

}  // namespace

void TPreview::Draw(const TLicz& Scan, std::uint64_t Version, int Width, int Height)
{
    const Key key{&Scan, Version, Width, Height};
    const bool keepable = !Scan.empty() && Width > 0 && Height > 0;
    if (keepable && key == kept) {
        glClear(GL_COLOR_BUFFER_BIT);
        glWindowPos2i(0, 0);
        glDrawPixels(Width, Height, GL_RGBA, GL_UNSIGNED_BYTE, keptPixels.data());
        return;
    }
    DrawScene(Scan, Width, Height);
    if (keepable) {
        keptPixels.resize(std::size_t(Width) * std::size_t(Height) * 4);
        glReadPixels(0, 0, Width, Height, GL_RGBA, GL_UNSIGNED_BYTE, keptPixels.data());
        kept = key;
    }
}

void TPreview::DrawScene(const TLicz& Scan, int Width, int Height)
{
    glClear(GL_COLOR_BUFFER_BIT);

    // A camera 2.5 units in front of the plot; the disc of radius 1 nearly fills the height.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(45, static_cast<double>(Width) / static_cast<double>(Height), 0.1, 20);
    glTranslatef(0, 0, -2.5f);
    glMatrixMode(GL_MODELVIEW);

    glColor3f(0.95f, 0.95f, 1.0f);
    glBegin(GL_TRIANGLE_FAN);
    glVertex2f(0, 0);
    for (int i = 0; i <= 100; ++i) {
        const double angle = i * 2 * std::numbers::pi / 100;
        glVertex2f(static_cast<float>(std::cos(angle)), static_cast<float>(std::sin(angle)));
    }
    glEnd();

    glLineWidth(2);
    glColor3f(0.5f, 0.2f, 0.2f);
    glBegin(GL_LINES);
    glVertex2f(0, 0);
    glVertex2f(0, -1);
    glEnd();
    glLineWidth(1);

    glEnableClientState(GL_VERTEX_ARRAY);
    glColor3f(0.6f, 0.4f, 0.4f);
    DrawWalk(Scan, GL_LINE_STRIP);
    glColor3f(0, 0, 0);
    DrawWalk(Scan, GL_POINTS);
    glDisableClientState(GL_VERTEX_ARRAY);
}

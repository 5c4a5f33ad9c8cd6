#include "generator/previewdraw.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

using Clock = std::chrono::steady_clock;

// A point closer than this to a pixel's edge or centre (in half pixels) is always drawn: its
// pixels are not known exactly in advance, the rasteriser snapping its centre to 2^-bits of a
// pixel. Two and a half of those steps, from the context's own sub-pixel precision (at least 4
// bits, the least OpenGL allows; 8 bits give 0.02 half pixels).
double CellMargin()
{
    GLint bits = 0;
    glGetIntegerv(GL_SUBPIXEL_BITS, &bits);
    return 2.5 * 2.0 / double(1 << std::clamp(bits, 4, 16));
}

}  // namespace

void SetPreviewProjection(int Width, int Height)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(preview::FieldOfView, static_cast<double>(Width) / static_cast<double>(Height),
                   preview::Near, preview::Far);
    glTranslatef(0, 0, -static_cast<float>(preview::Distance));
    glMatrixMode(GL_MODELVIEW);
}

void DrawPreviewPlot(int Width, int Height)
{
    glClear(GL_COLOR_BUFFER_BIT);
    SetPreviewProjection(Width, Height);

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
}

std::array<double, 2> PreviewPixelScale(int Width, int Height)
{
    // The projection's scale at the plot's distance, then the viewport's half size.
    const double focal = 1 / std::tan(preview::FieldOfView / 2 * std::numbers::pi / 180);
    return {focal * Height / Width / preview::Distance * Width / 2, focal / preview::Distance * Height / 2};
}

void TPreviewPicture::Draw(const TLicz& Scan, std::uint64_t Version, int Width, int Height, int DrawnWidth,
                           int DrawnHeight)
{
    DrawnWidth = DrawnWidth > 0 ? std::min(DrawnWidth, Width) : Width;
    DrawnHeight = DrawnHeight > 0 ? std::min(DrawnHeight, Height) : Height;
    if (Width <= 0 || Height <= 0) {
        // Nothing of the plot is visible without an area.
        glClear(GL_COLOR_BUFFER_BIT);
        SetPreviewProjection(Width, Height);
        key = {&Scan, Version, Width, Height, DrawnWidth, DrawnHeight};
        phase = TPhase::Done;
        return;
    }

    const Key wanted{&Scan, Version, Width, Height, DrawnWidth, DrawnHeight};
    if (!(wanted == key)) {
        key = wanted;
        Start(Width, Height, DrawnWidth, DrawnHeight);
    }
    SetPreviewProjection(Width, Height);
    if (!picture.Ready()) {
        // Without a picture of its own the preview is drawn whole on every frame.
        Start(Width, Height, DrawnWidth, DrawnHeight);
        const auto pieceTime = PieceTime;
        PieceTime = {};
        AddPieces(Scan);
        PieceTime = pieceTime;
        return;
    }

    glBindFramebuffer(GL_FRAMEBUFFER, picture.Framebuffer());
    if (phase != TPhase::Done)
        AddPieces(Scan);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    picture.CopyTo(0);
}

void TPreviewPicture::Start(int Width, int Height, int DrawnWidth, int DrawnHeight)
{
    // Without a picture of its own (no framebuffer objects) the preview draws on the frame.
    picture.Resize(DrawnWidth, DrawnHeight);
    glBindFramebuffer(GL_FRAMEBUFFER, picture.Framebuffer());

    DrawPreviewPlot(Width, Height);

    phase = TPhase::Trace;
    next = 0;
    walk = {};

    // Window position of a plot point.
    const auto [scaleX, scaleY] = PreviewPixelScale(Width, Height);
    toPixelX = scaleX;
    toPixelY = scaleY;
    cellMargin = CellMargin();
    // The viewport covers the whole panel; the drawn part is its top left.
    centreX = Width;
    centreY = Height - 2.0 * (Height - DrawnHeight);
    cellsX = 2 * DrawnWidth;
    cellsY = 2 * DrawnHeight;
    pointCells.assign(std::size_t(cellsX) * std::size_t(cellsY), 0);
}

bool TPreviewPicture::PointAdds(float x, float y)
{
    // Points are all black and drawn over the trace only, so a point whose pixels an earlier
    // point has covered already adds nothing. Two points in the same half-pixel cell cover the
    // same pixels, however the rasteriser rounds a point's centre, unless one of them lies too
    // close to a cell's edge to tell; points near the picture's border are drawn too.
    const double cx = x * toPixelX * 2 + centreX;
    const double cy = y * toPixelY * 2 + centreY;
    if (!(cx >= 8 && cx < cellsX - 8 && cy >= 8 && cy < cellsY - 8))
        return true;
    const double fx = cx - std::floor(cx), fy = cy - std::floor(cy);
    if (fx < cellMargin || fx > 1 - cellMargin || fy < cellMargin || fy > 1 - cellMargin)
        return true;
    const std::size_t cell = std::size_t(cy) * std::size_t(cellsX) + std::size_t(cx);
    if (pointCells[cell])
        return false;
    pointCells[cell] = 1;
    return true;
}

void TPreviewPicture::AddPieces(const TLicz& Scan)
{
    const Clock::time_point began = Clock::now();
    const auto timeIsUp = [&] { return PieceTime.count() > 0 && Clock::now() - began >= PieceTime; };
    // Steps are turned into vertices a chunk at a time, so that a scan of any length is drawn
    // with little memory; a frame's time is checked after each chunk.
    static float chunk[2 * (ChunkSteps + 1)];
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(2, GL_FLOAT, 0, chunk);

    // The trace: a line strip through every position. Each piece starts at the vertex where the
    // last one ended, so the strip stays unbroken.
    if (phase == TPhase::Trace) {
        glColor3fv(preview::TraceColour);
        while (next < Scan.size()) {
            std::size_t filled = 0;
            if (next > 0) {
                chunk[0] = last[0];
                chunk[1] = last[1];
                filled = 1;
            }
            const std::size_t end = std::min(Scan.size(), next + ChunkSteps);
            for (; next < end; ++next, ++filled) {
                const auto [x, y] = walk.Next(Scan[next]);
                chunk[2 * filled] = x;
                chunk[2 * filled + 1] = y;
            }
            glDrawArrays(GL_LINE_STRIP, 0, static_cast<GLsizei>(filled));
            last[0] = chunk[2 * filled - 2];
            last[1] = chunk[2 * filled - 1];
            if (next < Scan.size() && timeIsUp()) {
                glDisableClientState(GL_VERTEX_ARRAY);
                return;
            }
        }
        phase = TPhase::Points;
        next = 0;
        walk = {};
    }

    // The points, at the same positions computed again from the start.
    glColor3fv(preview::PointColour);
    while (next < Scan.size()) {
        std::size_t filled = 0;
        const std::size_t end = std::min(Scan.size(), next + ChunkSteps);
        for (; next < end; ++next) {
            const auto [x, y] = walk.Next(Scan[next]);
            if (PointAdds(x, y)) {
                chunk[2 * filled] = x;
                chunk[2 * filled + 1] = y;
                ++filled;
            }
        }
        if (filled > 0)
            glDrawArrays(GL_POINTS, 0, static_cast<GLsizei>(filled));
        if (next < Scan.size() && timeIsUp()) {
            glDisableClientState(GL_VERTEX_ARRAY);
            return;
        }
    }
    phase = TPhase::Done;
    glDisableClientState(GL_VERTEX_ARRAY);
}

void TPreview::Draw(const TLicz& Scan, std::uint64_t Version, int Width, int Height, int DrawnWidth,
                    int DrawnHeight)
{
    // The scan's own picture if it has one, else the one shown less recently.
    if (pictures[current].Scan() != &Scan)
        current = 1 - current;
    pictures[current].PieceTime = PieceTime;
    pictures[current].Draw(Scan, Version, Width, Height, DrawnWidth, DrawnHeight);
}

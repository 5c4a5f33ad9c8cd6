#pragma once
// The polar preview of the generator window, drawn with OpenGL.

#include "generator/previewpositions.h"
#include "generator/scan.h"
#include "glpanel/keptpicture.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <vector>

// The preview's camera: looking at the plot (the unit disc in the x-y plane) from `Distance`
// units in front of it, with a vertical field of view of `FieldOfView` degrees, so that the
// disc nearly fills the height.
namespace preview {
inline constexpr double FieldOfView = 45, Distance = 2.5, Near = 0.1, Far = 20;
// The scan's trace, a line strip through its positions, and its points, one at each position.
inline constexpr float TraceColour[3] = {0.6f, 0.4f, 0.4f}, PointColour[3] = {0, 0, 0};
}

// Sets the projection of a Width x Height picture from the preview's camera (model-view mode
// afterwards).
void SetPreviewProjection(int Width, int Height);
// Draws the plot without a scan into the current frame buffer, whose viewport covers Width x
// Height pixels: the white background, the pale disc of the arm's reach and the dark red mark
// from the centre down, from the preview's camera (model-view mode afterwards).
void DrawPreviewPlot(int Width, int Height);
// Pixels per plot unit along x and y on a Width x Height picture, whose centre is the plot's
// centre: a plot point (x, y) lands at (Width / 2 + x * scale[0], Height / 2 + y * scale[1])
// pixels from the lower left corner.
std::array<double, 2> PreviewPixelScale(int Width, int Height);

// One scan's picture of the preview, drawn into an off-screen buffer of its own.
class TPreviewPicture {
public:
    // Draws one frame into the current context's back buffer, whose viewport covers the panel's
    // Width x Height pixels: white background, the pale disc of the arm's reach, the dark red
    // mark from the centre down, then the scan's trace and its points. `Version` must change
    // whenever the scan's contents change.
    //
    // The picture is drawn into a picture of its own and kept: as long as the scan, its version
    // and the size stay the same, a frame only puts the kept picture on the screen. A new
    // picture (another scan or version, a new size) grows over several frames, each adding what
    // it can in PieceTime: first the trace, then the points, so that the window answers input
    // while a long scan is drawn. The finished picture is the same however it was divided.
    //
    // DrawnWidth x DrawnHeight (0: the panel's size) is the part of the panel that has pixels,
    // its top left: the kept picture is that large, and what lies beyond it is not drawn.
    void Draw(const TLicz& Scan, std::uint64_t Version, int Width, int Height, int DrawnWidth = 0,
              int DrawnHeight = 0);

    // Whether the last frame drawn shows the whole scan.
    bool Complete() const { return phase == TPhase::Done; }
    // Whether the last frame drawn shows the whole of this scan at this size.
    bool Complete(const TLicz& Scan, std::uint64_t Version, int Width, int Height) const
    {
        return Complete() && (Width <= 0 || Height <= 0 ||
                              (key.scan == &Scan && key.version == Version && key.width == Width &&
                               key.height == Height));
    }

    // Steps turned into vertices and drawn with one call; the trace's strip carries its last
    // vertex over to the next call. Where lines and points leave the picture, where a primitive
    // is divided can change a few pixels, so every picture is divided the same way.
    static constexpr std::size_t ChunkSteps = 8192;

    // How long one frame may spend adding to a picture that is not finished; zero draws a
    // picture whole in its first frame.
    std::chrono::nanoseconds PieceTime = std::chrono::milliseconds(30);

    // The scan this picture was last drawn for.
    const TLicz* Scan() const { return key.scan; }

private:
    enum class TPhase { Trace, Points, Done };

    void Start(int Width, int Height, int DrawnWidth, int DrawnHeight);
    void AddPieces(const TLicz& Scan);
    bool PointAdds(float x, float y);

    struct Key {
        const TLicz* scan = nullptr;
        std::uint64_t version = 0;
        int width = 0, height = 0;
        int drawnWidth = 0, drawnHeight = 0;
        bool operator==(const Key&) const = default;
    };
    Key key;
    TPhase phase = TPhase::Done;
    std::size_t next = 0;       // the next step to draw in this phase
    TPolarWalk walk;            // positions up to `next`
    float last[2] = {0, 0};     // the trace's last vertex, where its next piece starts

    // Where a point lands on the picture: a grid of half pixels, and which of its cells already
    // hold a point.
    double toPixelX = 0, toPixelY = 0;
    double centreX = 0, centreY = 0;  // the plot's centre, in half pixels of the drawn part
    double cellMargin = 0;
    int cellsX = 0, cellsY = 0;
    std::vector<std::uint8_t> pointCells;

    TKeptPicture picture;
};

// The polar preview: a picture for each of the last two scans shown, so that switching between
// the two tabs shows a finished picture again at once.
class TPreview {
public:
    // Draws one frame of Scan's picture (see TPreviewPicture::Draw).
    void Draw(const TLicz& Scan, std::uint64_t Version, int Width, int Height, int DrawnWidth = 0,
              int DrawnHeight = 0);

    // Whether the last frame drawn shows the whole scan (of this scan, version and size).
    bool Complete() const { return pictures[current].Complete(); }
    bool Complete(const TLicz& Scan, std::uint64_t Version, int Width, int Height) const
    {
        return pictures[current].Complete(Scan, Version, Width, Height);
    }

    static constexpr std::size_t ChunkSteps = TPreviewPicture::ChunkSteps;

    // How long one frame may spend adding to a picture that is not finished; zero draws a
    // picture whole in its first frame.
    std::chrono::nanoseconds PieceTime = std::chrono::milliseconds(30);

private:
    TPreviewPicture pictures[2];
    int current = 0;
};

#pragma once
// The polar preview of the generator window, drawn with OpenGL.

#include "generator/scan.h"

#include <cstdint>
#include <vector>

class TPreview {
public:
    // Draws one frame into the current context's back buffer, whose viewport covers the panel's
    // Width x Height pixels: white background, the pale disc of the arm's reach, the dark red
    // mark from the centre down, then the scan's trace and its points. `Version` must change
    // whenever the scan's contents change.
    //
    // A frame with a scan is drawn once and kept: as long as the scan, its version and the size
    // stay the same, later frames put the kept pixels back instead of drawing every step again.
    void Draw(const TLicz& Scan, std::uint64_t Version, int Width, int Height);

    // Whether the last frame drawn shows the whole scan.
    bool Complete() const { return complete; }

private:
    void DrawScene(const TLicz& Scan, int Width, int Height);

    struct Key {
        const TLicz* scan = nullptr;
        std::uint64_t version = 0;
        int width = 0, height = 0;
        bool operator==(const Key&) const = default;
    };
    Key kept;
    std::vector<std::uint8_t> keptPixels;  // RGBA rows, bottom row first
    bool complete = true;
};

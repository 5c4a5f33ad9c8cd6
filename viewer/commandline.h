#pragma once
// Zoraridaradav's command line. Without arguments the program opens its window; with
// --snapshot it draws the view without a window and writes it as a picture file.

#include "viewer/camera.h"

#include "platform/commandline.h"

#include <array>
#include <string>
#include <vector>

// What the picture shows and where it goes.
struct TSnapshotRequest {
    // The picture file, ".bmp" appended to a name without an extension as the window's dialog
    // does; "-" is standard output.
    std::string File;
    int Width = 672, Height = 594;      // the panel's designed size
    std::array<int, 4> Sliders{0, 0, 40, 0};  // TrackBar1..TrackBar4 at start
    float Distance = camera::StartDistance, AngleZ = camera::StartAngleZ, AngleX = camera::StartAngleX;
};

struct TCommandLine {
    enum class TKind { Window, Help, Snapshot } Kind = TKind::Window;
    TSnapshotRequest Snapshot;
};

using platform::EUsageError;

// The file name that stands for standard output.
inline constexpr const char* StandardOutput = "-";

// The usage text printed by --help and after a wrong command line.
extern const char* const Usage;

// Reads the arguments after the program name; EUsageError for a wrong command line. Sliders and camera values are limited to the
// ranges the window keeps them in; a size must be 1..16384 on each side.
TCommandLine ReadCommandLine(const std::vector<std::string>& Args);

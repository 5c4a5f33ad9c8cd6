#pragma once
// The directions an arm can point to within a region of tilts and turns, cut into cells of equal
// solid angle.
//
// An arm at tilt t and turn phi points along (sin t cos phi, sin t sin phi, cos t): the angle
// from the vertical is |t|, and a negative tilt points to the far side, so tilt -t at turn phi is
// the direction of tilt t at turn phi + 180 degrees. A direction is described here by its angle
// from the vertical, theta (0 to pi/2), and its azimuth psi (radians); the region is the set of
// directions it reaches, each counted once however many arm positions reach it.

#include <cstdint>
#include <vector>

// Tilts between TiltFrom and TiltTo, turns between TurnFrom and TurnTo, in degrees, each pair in
// either order. Tilts lie within -90 to 90.
struct TArmRegion {
    double TiltFrom, TiltTo, TurnFrom, TurnTo;
};

// An arm position in degrees.
struct TArmPosition {
    double Tilt, Turn;
};

// How a cell's directions are reached: with positive tilts (turn = psi), with negative tilts
// (turn = psi - pi), or, on a band that runs all the way round, positive tilts on the part of the
// band the region's turns cover and negative tilts on the rest.
enum class TArmSide : std::uint8_t { Positive, Negative, ByTurn };

// The directions with theta from ThetaFrom to ThetaTo and psi from PsiFrom to PsiFrom + PsiWidth
// (radians). PsiWidth is 2 pi for a cell that runs all the way round (the cap about the vertical).
struct TSkyCell {
    double ThetaFrom, ThetaTo, PsiFrom, PsiWidth;
    TArmSide Side;
};

// Solid angle of a cell, in steradians.
double SolidAngle(const TSkyCell& Cell);

// A region's directions as a few disjoint bands (TSkyCell used as a band), with what they need to
// be turned back into arm positions.
class TRegionSky {
public:
    // The region must lie within the tilts -90 to 90 and have an area (see RegionFault).
    explicit TRegionSky(const TArmRegion& Region);

    const std::vector<TSkyCell>& Bands() const { return bands; }
    // Solid angle of the whole region, in steradians.
    double SolidAngle() const;

    // N cells of equal solid angle (within each band; the bands share the cells in proportion
    // to their solid angle), each about as tall as wide: a cap about the vertical where a band
    // runs all the way round it, then collars, each cut into equal pieces of azimuth. Cells
    // come band by band, collar by collar from the vertical outwards, and by azimuth within a
    // collar.
    std::vector<TSkyCell> Cells(std::uint64_t N) const;

    // The arm position within the region that points at (theta, psi), a direction of `Cell`.
    TArmPosition ArmPosition(const TSkyCell& Cell, double Theta, double Psi) const;

    // The centre of the region's directions: the arm position of the region that points nearest
    // to their mean (the mean itself where the region reaches it), the one position that leaves
    // no direction of the region farther from it than need be.
    TArmPosition Centre() const;

private:
    TArmRegion region;         // tilts and turns in ascending order
    double turnFrom, turnSpan;  // radians; the span is capped at 2 pi
    std::vector<TSkyCell> bands;
};

// What is wrong with a region for a random scheme, or nullptr when nothing is.
const char* RegionFault(const TArmRegion& Region);

// The least difference of "od" and "do", on either axis, that a region of a random scheme has, in
// degrees: room for a position between edges that the file's 32-bit steps can keep apart.
inline constexpr double LeastRegionSpan = 0.001;

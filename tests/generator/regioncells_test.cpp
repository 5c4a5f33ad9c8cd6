#include "generator/regioncells.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

namespace {

constexpr double Pi = std::numbers::pi;
constexpr double Degree = Pi / 180;

// The solid angle of a band of directions: `width` degrees of azimuth between two angles from the
// vertical.
double Band(double width, double thetaFrom, double thetaTo)
{
    return width * Degree * (std::cos(thetaFrom * Degree) - std::cos(thetaTo * Degree));
}

struct RegionCase {
    const char* what;
    TArmRegion region;
    double solidAngle;  // worked out by hand
};

const RegionCase Regions[] = {
    {"hemisphere as the arm reaches it", {-90, 90, 0, 180}, 2 * Pi},
    {"starting grid's region", {-80, 80, 0, 180}, Band(360, 0, 80)},
    {"reversed ranges", {80, -80, 180, 0}, Band(360, 0, 80)},
    {"positive tilts only", {20, 70, 0, 90}, Band(90, 20, 70)},
    {"negative tilts only", {-70, -20, 0, 90}, Band(90, 20, 70)},
    {"both sides, less than half a turn", {-60, 30, 0, 90}, Band(90, 0, 30) + Band(90, 0, 60)},
    {"both sides, more than half a turn", {-60, 30, 0, 270}, Band(360, 0, 30) + Band(270, 30, 60)},
    {"longer positive side", {-30, 60, 10, 200}, Band(360, 0, 30) + Band(190, 30, 60)},
    // Every direction counted once, however many arm positions reach it.
    {"both sides all the way round", {-90, 90, 0, 360}, 2 * Pi},
    {"two turns", {0, 45, -360, 360}, Band(360, 0, 45)},
    {"cap about the vertical", {0, 45, 0, 360}, Band(360, 0, 45)},
};

TEST(RegionSky, SolidAngleCountsEachDirectionOnce)
{
    for (const RegionCase& c : Regions) {
        SCOPED_TRACE(c.what);
        EXPECT_NEAR(TRegionSky(c.region).SolidAngle(), c.solidAngle, 1e-12);
    }
}

// Whether direction (theta, psi) lies in the cell (psi taken round the circle).
bool Contains(const TSkyCell& cell, double theta, double psi, double slack)
{
    const double offset = psi - cell.PsiFrom - 2 * Pi * std::floor((psi - cell.PsiFrom) / (2 * Pi));
    const bool inPsi = cell.PsiWidth >= 2 * Pi || offset <= cell.PsiWidth + slack || offset >= 2 * Pi - slack;
    return theta >= cell.ThetaFrom - slack && theta <= cell.ThetaTo + slack && inPsi;
}

TEST(RegionSky, CellsShareTheRegionEqually)
{
    for (const RegionCase& c : Regions) {
        for (const std::uint64_t n : {1, 2, 7, 50, 200, 1000}) {
            SCOPED_TRACE(std::string(c.what) + ", N = " + std::to_string(n));
            const TRegionSky sky(c.region);
            const std::vector<TSkyCell> cells = sky.Cells(n);
            ASSERT_EQ(cells.size(), n);
            double sum = 0;
            for (const TSkyCell& cell : cells) {
                EXPECT_GT(SolidAngle(cell), 0);
                sum += SolidAngle(cell);
            }
            // A band whose share is less than a cell may go without one; beyond that, the cells
            // cover the region.
            EXPECT_LE(sum, c.solidAngle + 1e-9);
            EXPECT_LT(c.solidAngle - sum, n < 50 ? c.solidAngle / double(n) : 1e-9);
            // Where the region is one band, every cell has the same solid angle; where it has
            // more, each band's cells do, and no cell is more than half a cell off the mean.
            for (const TSkyCell& cell : cells)
                EXPECT_NEAR(SolidAngle(cell), c.solidAngle / double(n),
                            sky.Bands().size() == 1 ? 1e-9 : 0.5 * c.solidAngle / double(n));
        }
    }
}

TEST(RegionSky, CellsDoNotOverlap)
{
    // Directions spread over the whole hemisphere: each lies in at most one cell, and in exactly
    // one when the region reaches it.
    for (const RegionCase& c : Regions) {
        SCOPED_TRACE(c.what);
        const TRegionSky sky(c.region);
        const std::vector<TSkyCell> cells = sky.Cells(200);
        double covered = 0;
        const int side = 60;
        for (int i = 0; i < side; ++i)
            for (int j = 0; j < 4 * side; ++j) {
                const double theta = (i + 0.5) / side * Pi / 2, psi = (j + 0.5) / (4 * side) * 2 * Pi;
                const auto in = std::count_if(cells.begin(), cells.end(),
                                              [&](const TSkyCell& cell) { return Contains(cell, theta, psi, -1e-12); });
                ASSERT_LE(in, 1) << theta << " " << psi;
                covered += in * std::sin(theta);
            }
        // The share of the sampled directions that lie in a cell is the region's solid angle.
        const double step = (Pi / 2 / side) * (2 * Pi / (4 * side));
        EXPECT_NEAR(covered * step, c.solidAngle, 0.04 * c.solidAngle + 0.01);
    }
}

TEST(RegionSky, CellsAreAboutSquare)
{
    // Away from the vertical (where cells are pieces of a cap or of a wedge's tip), a cell's
    // height and its width across its middle differ by less than a factor of two.
    for (const RegionCase& c : {Regions[0], Regions[3], Regions[6], Regions[10]}) {
        for (const std::uint64_t n : {50, 200, 1000}) {
            SCOPED_TRACE(std::string(c.what) + ", N = " + std::to_string(n));
            for (const TSkyCell& cell : TRegionSky(c.region).Cells(n)) {
                if (cell.ThetaFrom == 0)
                    continue;
                const double height = cell.ThetaTo - cell.ThetaFrom;
                const double width = cell.PsiWidth * std::sin((cell.ThetaFrom + cell.ThetaTo) / 2);
                EXPECT_LT(std::max(height / width, width / height), 2.0)
                    << cell.ThetaFrom / Degree << ".." << cell.ThetaTo / Degree << " x " << cell.PsiWidth / Degree;
            }
        }
    }
}

TEST(RegionSky, ArmPositionsPointAtTheirDirectionFromWithinTheRegion)
{
    for (const RegionCase& c : Regions) {
        SCOPED_TRACE(c.what);
        const TRegionSky sky(c.region);
        const double tilt1 = std::min(c.region.TiltFrom, c.region.TiltTo), tilt2 = std::max(c.region.TiltFrom, c.region.TiltTo);
        const double turn1 = std::min(c.region.TurnFrom, c.region.TurnTo), turn2 = std::max(c.region.TurnFrom, c.region.TurnTo);
        for (const TSkyCell& cell : sky.Cells(100)) {
            // The cell's corners and middle.
            for (const double a : {0.0, 0.5, 1.0})
                for (const double b : {0.0, 0.5, 1.0}) {
                    const double theta = cell.ThetaFrom + a * (cell.ThetaTo - cell.ThetaFrom);
                    const double psi = cell.PsiFrom + b * cell.PsiWidth * (cell.PsiWidth >= 2 * Pi ? 0.999 : 1);
                    const TArmPosition arm = sky.ArmPosition(cell, theta, psi);
                    EXPECT_GE(arm.Tilt, tilt1);
                    EXPECT_LE(arm.Tilt, tilt2);
                    EXPECT_GE(arm.Turn, turn1);
                    EXPECT_LE(arm.Turn, turn2);
                    // Tilt -t at turn f points where tilt t at turn f + 180 does.
                    const double t = arm.Tilt * Degree, f = arm.Turn * Degree;
                    EXPECT_NEAR(std::sin(t) * std::cos(f), std::sin(theta) * std::cos(psi), 1e-9);
                    EXPECT_NEAR(std::sin(t) * std::sin(f), std::sin(theta) * std::sin(psi), 1e-9);
                    EXPECT_NEAR(std::cos(t), std::cos(theta), 1e-9);
                }
        }
    }
}

TEST(RegionFault, RefusesRegionsThatCannotHoldRandomPositions)
{
    const char* const tilts = "The tilts of a random scheme ('od', 'do') must be from -90 to 90";
    const char* const turns = "The turns of a random scheme ('od', 'do') must be from -720 to 720";
    const char* const area = "A random scheme needs a region: 'od' and 'do' must differ by at least 0.001 degrees for the tilt "
                            "and for the turn";
    struct Case {
        TArmRegion region;
        const char* fault;
    } cases[] = {
        {{-90, 90, -720, 720}, nullptr},
        {{-90.5, 90, 0, 180}, tilts},
        {{0, INFINITY, 0, 180}, tilts},
        {{NAN, 10, 0, 180}, tilts},
        {{0, 10, 0, 721}, turns},
        {{0, 10, -INFINITY, 0}, turns},
        {{0, 10, 0, NAN}, turns},
        {{10, 10, 0, 180}, area},
        {{0, 0, 0, 180}, area},
        {{0, 10, 45, 45}, area},
        // Room for one position that the file's numbers keep within the edges.
        {{30, 30.0008, 40, 40.5}, area},
        {{30, 30.5, 40, 40.0008}, area},
        {{30, 30.001, 40, 40.001}, nullptr},
        {{-90, -89.999, 719.999, 720}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.region.TiltFrom << " " << c.region.TiltTo << " " << c.region.TurnFrom
                                        << " " << c.region.TurnTo);
        const char* fault = RegionFault(c.region);
        EXPECT_STREQ(fault, c.fault);
    }
}

}  // namespace

#include "generator/previewpositions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

TEST(PreviewPositions, PolarPlotOfTheArmPositions)
{
    // Each case: one absolute position (tilt, turn in degrees) as a scan's start step.
    struct Case {
        const char* what;
        float tilt, turn;
        float x, y;
    } cases[] = {
        {"tilt 0 at the centre", 0, 37, 0, 0},
        {"positive tilt at turn 0 points up", 80, 0, 0, 80.0f / 90},
        {"negative tilt lies on the far side", -80, 0, 0, -80.0f / 90},
        {"turns grow counter-clockwise", 90, 90, -1, 0},
        {"turn 180 points down", 45, 180, 0, -0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto p = PreviewPositions({{(c.tilt + 90) / 180, c.turn / 360}});
        ASSERT_EQ(p.size(), 2u);
        EXPECT_NEAR(p[0], c.x, 1e-6);
        EXPECT_NEAR(p[1], c.y, 1e-6);
    }
}

TEST(PreviewPositions, RunningSumsOfTheSteps)
{
    TLicz scan;
    GenerateScan(scan, {"20", "-80", "80", "10", "0", "180"}, '.');
    const auto p = PreviewPositions(scan);
    ASSERT_EQ(p.size(), 400u);
    EXPECT_NEAR(p[1], -80.0f / 90, 1e-6);   // step 0: tilt -80, turn 0
    EXPECT_NEAR(p[39], 80.0f / 90, 1e-6);   // step 19: tilt 80, turn 0
    const double turn = 20.0 * std::numbers::pi / 180 + std::numbers::pi / 2;  // step 20: second turn position
    EXPECT_NEAR(p[40], std::cos(turn) * 80 / 90, 1e-5);
    EXPECT_NEAR(p[41], std::sin(turn) * 80 / 90, 1e-5);
}

TEST(PreviewPositions, EveryPointAsIfItsDirectionWereWorkedOutAnew)
{
    // A tilt run keeps its turn and reuses the run's direction; turns that change, come back,
    // change by a negative zero or become NaN must still give each step its own direction.
    TLicz scan;
    GenerateScan(scan, {"7", "-90", "90", "5", "-30", "400"}, '.');
    scan.push_back({0.01f, -0.0f});
    scan.push_back({0.0f, -scan[7].Horizontal});
    scan.push_back({-0.3f, 0.25f});
    scan.push_back({0.1f, NAN});
    scan.push_back({0.1f, 0.0f});
    const auto p = PreviewPositions(scan);
    ASSERT_EQ(p.size(), 2 * scan.size());
    float turn = 0, tilt = 0;
    for (size_t k = 0; k < scan.size(); ++k) {
        turn += scan[k].Horizontal;
        tilt += scan[k].Vertical;
        const double angle = 2 * std::numbers::pi * turn + std::numbers::pi / 2;
        const double radius = 2.0 * tilt - 1.0;
        const float x = static_cast<float>(std::cos(angle) * radius);
        const float y = static_cast<float>(std::sin(angle) * radius);
        if (std::isnan(x)) {
            EXPECT_TRUE(std::isnan(p[2 * k]) && std::isnan(p[2 * k + 1])) << "step " << k;
            continue;
        }
        EXPECT_EQ(p[2 * k], x) << "step " << k;
        EXPECT_EQ(p[2 * k + 1], y) << "step " << k;
    }
}

TEST(PreviewPositions, AnglesBeyondTheSineRangeGiveZero)
{
    // A turn sum of 2e18 makes an angle above 2^63: sine and cosine count as 0.
    const auto p = PreviewPositions({{1.0f, 2e18f}});
    EXPECT_EQ(p[0], 0.0f);
    EXPECT_EQ(p[1], 0.0f);
    const auto n = PreviewPositions({{1.0f, NAN}});
    EXPECT_TRUE(std::isnan(n[0]) && std::isnan(n[1]));
}

}  // namespace

// The camera arithmetic of the viewer window, without a display.

#include "viewer/camera.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

using namespace camera;

TEST(DragAngle, TurnsByThreeTenthsOfADegreePerPixelWithinLimits)
{
    struct Case {
        float angle;
        int last, now;
        float expected;
    } const cases[] = {
        {-45, 100, 100, -45},              // a press without movement changes nothing
        {-45, 100, 101, -44.7f},           // one pixel right: +0.3
        {-45, 100, 99, -45.3f},            // one pixel left: -0.3
        {-45, 0, -10, -48},                // coordinates left of the panel count too
        {170, 0, 100, 180},                // stops at exactly 180
        {-170, 100, 0, -180},              // and at exactly -180
        {180, 0, 1000, 180},               // further movement at the limit has no effect
        {180, 1000, 999, 179.7f},          // moving back turns back at once
        {0, INT_MAX, INT_MIN, -180},       // extreme coordinates do not overflow
        {0, INT_MIN, INT_MAX, 180},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(DragAngle(c.angle, c.last, c.now), c.expected)
            << c.angle << " from " << c.last << " to " << c.now;
}

TEST(DragAngle, ComputesInDoubleAndRoundsOnceToFloat)
{
    // -45 - (-1) * 0.3 in double, then rounded: not the float sum of -45 and 0.3f.
    EXPECT_EQ(DragAngle(-45, 0, 1), static_cast<float>(-45.0 + 0.3));
    float angle = -45;
    for (int x = 1; x <= 10; ++x)
        angle = DragAngle(angle, x - 1, x);
    EXPECT_NEAR(angle, -42, 1e-5);
}

TEST(WheelDistance, MovesByWholeStepsOfThirtyWithinLimits)
{
    struct Case {
        float distance;
        int delta;
        float expected;
    } const cases[] = {
        {20, 29, 20},  {20, -29, 20},   // below 30: nothing
        {20, 30, 21},  {20, -30, 19},
        {20, 59, 21},  {20, -59, 19},   // truncated toward zero
        {20, 120, 24}, {20, -120, 16},  // one notch is 4
        {28, 120, 30}, {8, -120, 5},    // limits 30 and 5
        {20, INT_MAX, 30}, {20, INT_MIN, 5},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WheelDistance(c.distance, c.delta), c.expected) << c.distance << " by " << c.delta;
}

TEST(WheelDistance, NotchSequencesReachTheLimitsAndStay)
{
    const float away[] = {24, 28, 30, 30};
    float distance = 20;
    for (float expected : away)
        EXPECT_EQ(distance = WheelDistance(distance, 120), expected);
    const float toward[] = {16, 12, 8, 5, 5};
    distance = 20;
    for (float expected : toward)
        EXPECT_EQ(distance = WheelDistance(distance, -120), expected);
}

TEST(Limits, SlidersAndCameraValuesFromOutside)
{
    EXPECT_EQ(LimitTilt(-1000), -90);
    EXPECT_EQ(LimitTilt(45), 45);
    EXPECT_EQ(LimitTilt(LLONG_MAX), 90);
    EXPECT_EQ(LimitTurn(-361), -360);
    EXPECT_EQ(LimitTurn(360), 360);
    EXPECT_EQ(LimitDistance(1), 5);
    EXPECT_EQ(LimitDistance(1e300), 30);
    EXPECT_EQ(LimitAngle(-200), -180);
    EXPECT_EQ(LimitAngle(12.5), 12.5f);
}

}  // namespace

/*
 * Checks how six numbers, or six texts, become a scan. Element 0 of a scan is the starting
 * position and each later element is a move: tilt in units of 180 degrees, turn in units of 360.
 * The tilt runs up in one pass and down in the next, with a single turn step between passes.
 * BuildScan is tested with numbers for layout, rounding and refused counts, GenerateScan for
 * reading the texts first; after a refusal the caller's scan must be as it was.
 */
#include "generator/scan.h"

#include "platform/errors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Order of the texts: tilt count, first and last tilt, then turn count, first and last turn.
const TScanTexts StartingTexts{"20", "-80", "80", "10", "0", "180"};

bool Same(float a, float b)  // bit for bit: +0 and -0 differ, NaN equals NaN
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

TLicz Build(float vc, float vf, float vt, float hc, float hf, float ht)
{
    TLicz scan;
    BuildScan(scan, vc, vf, vt, hc, hf, ht);
    return scan;
}

TEST(BuildScan, StartingTextsGiveTheKnownScan)
{
    TLicz scan;
    GenerateScan(scan, StartingTexts, '.');
    ASSERT_EQ(scan.size(), 200u);

    // Start: (-80 + 90) / 180 = 0.0556. Tilt step: 160 / 180 spread over 19 moves = 0.0468. Turn
    // step: 180 / 360 over 9 moves = 0.0556, equal to the start by coincidence.
    const float StartV = 0.0555555559694767f, StepV = 0.046783626079559326f;
    const float StepH = 0.0555555559694767f;
    EXPECT_EQ(scan[0].Vertical, StartV);
    EXPECT_TRUE(Same(scan[0].Horizontal, 0.0f));
    for (size_t k = 1; k < scan.size(); ++k) {
        // k = 19 ends pass 1; k = 20 gives pass 2 with inPass 0, the turn step; k = 21 to 39 then
        // tilt downwards.
        const size_t pass = k / 20 + 1, inPass = k % 20;
        SCOPED_TRACE(k);
        if (inPass == 0) {
            EXPECT_TRUE(Same(scan[k].Vertical, 0.0f));
            EXPECT_EQ(scan[k].Horizontal, StepH);
        } else {
            EXPECT_EQ(scan[k].Vertical, pass % 2 ? StepV : -StepV);
            EXPECT_TRUE(Same(scan[k].Horizontal, 0.0f));
        }
    }
    // The tilt climbs to the last position and back: the running sum ends near the start.
    float tilt = 0;
    for (size_t k = 0; k < 20; ++k)
        tilt += scan[k].Vertical;
    // 0.0556 + 19 * 0.0468 = 0.9444, which is (80 + 90) / 180.
    EXPECT_NEAR(tilt, 0.9444444179534912, 1e-6);
}

TEST(BuildScan, GridShapes)
{
    // The length is the product of the truncated counts, a tilt count below 1 being taken as one
    // position: 20.9 by 3.7 gives 20 * 3 = 60, and -7 by 4 gives 4.
    struct Case {
        const char* what;
        float vc, hc;
        size_t length, tiltStepsPerPass;
    } cases[] = {
        {"one tilt position", 1, 10, 10, 0},
        {"one turn position", 20, 1, 20, 19},
        {"one position", 1, 1, 1, 0},
        {"no tilt positions", 0, 4, 4, 0},
        {"negative tilt count", -7, 4, 4, 0},
        {"fractional counts are truncated", 20.9f, 3.7f, 60, 19},
        {"tilt count just under 2", 1.99f, 5, 5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TLicz scan = Build(c.vc, -80, 80, c.hc, 0, 180);
        ASSERT_EQ(scan.size(), c.length);
        EXPECT_EQ(ScanLength(c.vc, c.hc), c.length);
        size_t tiltSteps = 0;
        for (size_t k = 1; k < scan.size(); ++k) {
            // With a single position, count - 1 is zero; a division by it would show up here as an
            // infinity or NaN.
            EXPECT_TRUE(std::isfinite(scan[k].Vertical) && std::isfinite(scan[k].Horizontal));
            tiltSteps += scan[k].Vertical != 0;
        }
        // For 20.9 by 3.7 that is 19 * 3 = 57 tilt moves; the start and two turn steps make up the
        // 60.
        EXPECT_EQ(tiltSteps, c.tiltStepsPerPass * static_cast<size_t>(c.hc));
    }
}

TEST(BuildScan, FractionalCountDividesByItsExactValue)
{
    const TLicz scan = Build(20.9f, -80, 80, 2.5f, 0, 180);
    const float StartV = scan[0].Vertical;
    const float EndV = static_cast<float>((80.0 + 90.0) / 180.0);
    // The pass has 20 positions, but the range is divided by 19.9, not 19. The 19 moves of about
    // 8.04 degrees therefore end near 72.8 and not at 80.
    EXPECT_EQ(scan[1].Vertical, static_cast<float>((double(EndV) - StartV) / (20.9f - 1.0)));
    EXPECT_EQ(scan[20].Horizontal, static_cast<float>(0.5 / 1.5));
}

TEST(BuildScan, DirectionOfTiltRuns)
{
    // Equal first and last tilt: zero steps, +0 on odd passes and -0 on even ones.
    TLicz flat = Build(3, 10, 10, 2, 0, 90);
    // Index 0 is the start, 1 and 2 belong to pass one, 3 is the turn, 4 and 5 belong to pass two.
    ASSERT_EQ(flat.size(), 6u);
    EXPECT_TRUE(Same(flat[1].Vertical, 0.0f) && Same(flat[2].Vertical, 0.0f));
    EXPECT_TRUE(Same(flat[4].Vertical, -0.0f) && Same(flat[5].Vertical, -0.0f));

    // First tilt above the last: the first pass goes down.
    TLicz reversed = Build(3, 80, -80, 2, 0, 90);
    // From 80 to -80 in two moves: each is -80 / 180 = -0.444 in pass one and +0.444 in pass two.
    EXPECT_LT(reversed[1].Vertical, 0);
    EXPECT_GT(reversed[4].Vertical, 0);
}

TEST(BuildScan, OutOfRangeValuesAreStoredAsInfinities)
{
    const float huge = std::numeric_limits<float>::infinity();
    const TLicz scan = Build(3, huge, 80, 2, 0, 90);
    EXPECT_EQ(scan[0].Vertical, huge);
    EXPECT_EQ(scan[1].Vertical, -huge);  // odd pass: (EndV - inf) / 2
    // Pass two negates the tilt step, so minus infinity becomes plus infinity.
    EXPECT_EQ(scan[4].Vertical, huge);
}

TEST(BuildScan, RefusedCountsLeaveTheScanAsItWas)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // A turn count below 1 is refused, although such a tilt count is accepted as one position.
    // 2147483648 is 2^31, one more than a signed 32-bit integer holds.
    struct Case {
        float vc, hc;
    } cases[] = {
        {20, 0.99f}, {20, 0}, {20, -3}, {20, nan}, {20, inf}, {20, -inf},
        {20, 2147483648.0f}, {nan, 10}, {inf, 10}, {2147483648.0f, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.vc << " x " << c.hc);
        // One known step beforehand, so that clearing or partly filling the scan would be noticed.
        TLicz scan{{0.25f, 0.5f}};
        EXPECT_THROW(BuildScan(scan, c.vc, 0, 1, c.hc, 0, 1), platform::Exception);
        ASSERT_EQ(scan.size(), 1u);
        EXPECT_EQ(scan[0].Vertical, 0.25f);
    }
}

TEST(BuildScan, ScanBeyondMemoryIsRefusedBeforeAllocating)
{
    TLicz scan = Build(2, 0, 1, 2, 0, 1);
    try {
        // 2147483520 is the largest float below 2^31, so each count passes by itself. At two
        // floats a step, the size in bytes would no longer fit 64 bits.
        BuildScan(scan, 2147483520.0f, 0, 1, 2147483520.0f, 0, 1);  // 4.6e18 steps
        FAIL() << "no error";
    } catch (const platform::EOutOfMemory& error) {
        EXPECT_STREQ(error.what(), "Out of memory");
    }
    EXPECT_EQ(scan.size(), 4u);
}

TEST(GenerateScan, StopsAtTheFirstUnreadableText)
{
    TLicz scan = Build(2, 0, 1, 2, 0, 1);
    const TLicz before = scan;
    try {
        // The fourth text holds the letter O, and the fifth is unreadable too. The message must
        // name the fourth, as the texts are read in order.
        GenerateScan(scan, {"20", "-80", "80", "1O", "x", "180"}, ',');
        FAIL() << "no error";
    } catch (const platform::EConvertError& error) {
        EXPECT_STREQ(error.what(), "'1O' is not a valid floating point value");
    }
    ASSERT_EQ(scan.size(), before.size());
    EXPECT_EQ(scan[0].Vertical, before[0].Vertical);
}

TEST(GenerateScan, ReadsWithTheGivenSeparator)
{
    TLicz comma, point;
    // The count 2.5 is cut to 2 tilts, times 3 turns: 6 steps.
    GenerateScan(comma, {"2,5", "-80", "80,5", "3", "0", "180"}, ',');
    GenerateScan(point, {"2.5", "-80", "80.5", "3", "0", "180"}, '.');
    ASSERT_EQ(comma.size(), 6u);
    ASSERT_EQ(point.size(), 6u);
    EXPECT_EQ(comma[1].Vertical, point[1].Vertical);
    EXPECT_THROW(GenerateScan(comma, {"2.5", "-80", "80", "3", "0", "180"}, ','),
                 platform::EConvertError);
}

}  // namespace

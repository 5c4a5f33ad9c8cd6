/*
 * Checks the way back from a scan to the six texts that could have made it. A scan is first
 * written as directive text and read again, so ScanGrid works on steps rounded to the file's nine
 * decimals. A recovered grid counts as right when generating from it gives the same file text,
 * even where its texts differ from those first typed. Scans that no grid produces must give no
 * result, and ScanCover must report ranges and travel in degrees.
 */
#include "generator/scangrid.h"

#include "generator/directive.h"
#include "generator/directiveread.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The light scan of a grid as a file carries it.
TScheme Carried(const TScanTexts& grid, char separator)
{
    // The same scan fills both the light and the sensor part, as the tests look at the light part
    // alone.
    TLicz scan;
    GenerateScan(scan, grid, separator);
    return DirectiveFromText("a.dyr", DirectiveText(scan, scan, separator), separator);
}

std::string Joined(const TScanTexts& texts)
{
    std::string joined;
    // Spaces go between the texts, so one string comparison covers all six and a failure shows the
    // whole grid.
    for (const std::string& text : texts)
        joined += (joined.empty() ? "" : " ") + text;
    return joined;
}

TEST(ScanGrid, RecoveredGridsMakeTheSameFile)
{
    // What leaves no trace in the steps cannot come back. A tilt count of 0 gives one tilt
    // position, so the 80 is lost and the texts return as "1 -80 -80"; a single turn position
    // likewise repeats its first turn.
    struct Case {
        TScanTexts grid;
        const char* recovered;  // the shortest texts, where they are known; nullptr: any that fit
    } cases[] = {
        {{"20", "-80", "80", "10", "0", "180"}, "20 -80 80 10 0 180"},
        {{"0", "-80", "80", "10", "0", "180"}, "1 -80 -80 10 0 180"},   // no tilt steps
        {{"1", "35", "80", "10", "0", "180"}, "1 35 35 10 0 180"},
        {{"2", "-80", "80", "2", "0", "180"}, "2 -80 80 2 0 180"},
        {{"20", "-80", "80", "1", "45", "90"}, "20 -80 80 1 45 45"},     // a single turn position
        {{"1", "12,5", "80", "1", "45", "90"}, "1 12,5 12,5 1 45 45"},   // a single step
        {{"20", "80", "-80", "10", "180", "0"}, "20 80 -80 10 180 0"},   // reversed ranges
        {{"7", "-12,5", "33,25", "4", "10,5", "-20,75"}, "7 -12,5 33,25 4 10,5 -20,75"},
        {{"3", "10", "10", "5", "0", "90"}, "3 10 10 5 0 90"},           // tilt steps of zero
        {{"2000", "-89,9", "89,9", "700", "-360", "360"}, "2000 -89,9 89,9 700 -360 360"},
        {{"5", "10", "10", "4", "30", "30"}, nullptr},                   // nothing moves
        {{"20,9", "-80", "80", "10", "0", "180"}, nullptr},              // a fractional count
        {{"3", "1e39", "80", "2", "0", "90"}, nullptr},                  // infinite tilts
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Joined(c.grid));
        const TScheme carried = Carried(c.grid, ',');
        // Made from the steps as read back, so that the comparison below is with what a file
        // really holds.
        const std::string file = DirectiveText(carried.SunScan, carried.SunScan, ',');
        const auto grid = ScanGrid(carried.SunScan, ',', carried.SunWrittenBack);
        // Has to stop the test on failure, because the grid is dereferenced below.
        ASSERT_TRUE(grid.has_value());
        if (c.recovered) {
            EXPECT_EQ(Joined(*grid), c.recovered);
        }
        TLicz again;
        GenerateScan(again, *grid, ',');
        // Texts are compared, not floats: steps that differ beyond the ninth decimal still make
        // the same file.
        EXPECT_EQ(DirectiveText(again, again, ','), file);
    }
}

TEST(ScanGrid, TextsFollowTheSeparator)
{
    // The numbers match a comma case of the table above; here both reading and the recovered texts
    // use the point.
    const TScheme carried = Carried({"7", "-12.5", "33.25", "4", "10.5", "-20.75"}, '.');
    EXPECT_EQ(Joined(*ScanGrid(carried.SunScan, '.')), "7 -12.5 33.25 4 10.5 -20.75");
}

TEST(ScanGrid, NoGridBehindOtherScans)
{
    // The sensor part is a fixed valid step, so the cases differ in the light steps alone.
    const std::string head = "[Sun]\r\n";
    const std::string tail = "[Sensor]\r\n0,500000000 0,000000000\r\n";
    // Each case breaks one rule of a grid. The short pass has 5 steps where passes are 2 positions
    // long, so the third lacks one. The edited step differs by 1 in the ninth decimal. A second
    // pass must tilt the other way, and one step may not tilt and turn together.
    struct Case {
        const char* what;
        std::string steps;
    } cases[] = {
        {"one tilt step edited", "0,055555556 0,000000000\r\n0,046783626 0,000000000\r\n0,046783627 0,000000000\r\n"},
        {"a pass too short", "0,055555556 0,000000000\r\n0,046783626 0,000000000\r\n0,000000000 0,055555556\r\n"
                             "-0,046783626 0,000000000\r\n0,000000000 0,055555556\r\n"},
        {"turn steps, then a step that moves nothing", "0,055555556 0,000000000\r\n0,000000000 0,055555556\r\n0,000000000 0,055555556\r\n"
                                    "0,000000000 0,055555556\r\n0,000000000 0,055555556\r\n0,000000000 0,055555556\r\n"
                                    "0,000000000 0,000000000\r\n"},
        {"the second pass going up again", "0,055555556 0,000000000\r\n0,046783626 0,000000000\r\n"
                                           "0,000000000 0,055555556\r\n0,046783626 0,000000000\r\n"},
        {"a diagonal move", "0,055555556 0,000000000\r\n0,046783626 0,010000000\r\n"},
        {"a number not in the writer's form", "0,055555556 0,000000000\r\n0,046783626 -0,000000000\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // These texts are well formed for the reader, which must take them without an error; it is
        // ScanGrid that has to turn the steps down.
        const TScheme scheme = DirectiveFromText("a.dyr", head + c.steps + tail, ',');
        EXPECT_FALSE(ScanGrid(scheme.SunScan, ',', scheme.SunWrittenBack).has_value());
    }
}

TEST(ScanGrid, RangesAndTravel)
{
    const TScheme carried = Carried({"20", "-80", "80", "10", "0", "180"}, ',');
    // The steps are fractions of 180 and 360 degrees, rounded for the file, and the cover is in
    // degrees. Hence the comparisons with a tolerance, wider for the tilt travel, which adds up
    // 190 moves.
    const TScanCover cover = ScanCover(carried.SunScan);
    EXPECT_NEAR(cover.TiltFrom, -80, 1e-4);
    EXPECT_NEAR(cover.TiltTo, 80, 1e-4);
    EXPECT_NEAR(cover.TurnFrom, 0, 1e-4);
    EXPECT_NEAR(cover.TurnTo, 180, 1e-4);
    EXPECT_NEAR(cover.TiltTravel, 1600, 1e-3);  // ten passes of 160 degrees
    // Nine turn steps of 20 degrees.
    EXPECT_NEAR(cover.TurnTravel, 180, 1e-4);
}

}  // namespace

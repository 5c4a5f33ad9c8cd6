/*
 * Builds scans from six-text grids with GenerateScan, turns a pair of them into text with
 * DirectiveText and compares lines of it with known ones. The text is a [Sun] header and its
 * steps, then a [Sensor] header and its steps. One test pins the size and layout for the starting
 * grid; the other looks at single lines from grids that give ties, zeros, infinities and
 * exponents.
 */
#include "generator/directive.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

const TScanTexts StartingTexts{"20", "-80", "80", "10", "0", "180"};

// A text that ends in CR LF leaves start at its end, so no empty last line is added. Anything
// after the last line end is reported here but not returned.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    EXPECT_EQ(start, text.size()) << "text after the last CR LF";
    return lines;
}

TEST(DirectiveText, StartingGridsGiveTheKnownFile)
{
    for (char separator : {',', '.'}) {
        SCOPED_TRACE(separator);
        TLicz sun, sensor;
        GenerateScan(sun, StartingTexts, separator);
        GenerateScan(sensor, StartingTexts, separator);
        const std::string text = DirectiveText(sun, sensor, separator);
        // 17 bytes of headers, 400 steps of 25 bytes and 190 minus signs (19 in each of 5 passes,
        // in 2 sections) make 10207.
        EXPECT_EQ(text.size(), 10207u);
        const auto lines = Lines(text);
        ASSERT_EQ(lines.size(), 402u);

        auto withSeparator = [&](std::string line) {
            for (char& c : line)
                if (c == ',')
                    c = separator;
            return line;
        };
        EXPECT_EQ(lines[0], "[Sun]");
        EXPECT_EQ(lines[201], "[Sensor]");
        for (size_t section : {0u, 201u}) {
            const auto at = [&](size_t line) { return lines[section + line - 1]; };
            // The first step is (-80 + 90) / 180; the ones after it are 160 / 19 / 180.
            EXPECT_EQ(at(2), withSeparator("0,055555556 0,000000000"));
            for (size_t line = 3; line <= 21; ++line)
                EXPECT_EQ(at(line), withSeparator("0,046783626 0,000000000"));
            // The turn between passes is 180 / 9 = 20 degrees, divided by 360. The pass after it
            // tilts back, hence the minus signs.
            EXPECT_EQ(at(22), withSeparator("0,000000000 0,055555556"));
            for (size_t line = 23; line <= 41; ++line)
                EXPECT_EQ(at(line), withSeparator("-0,046783626 0,000000000"));
            EXPECT_EQ(at(182), withSeparator("0,000000000 0,055555556"));
            EXPECT_EQ(at(201), withSeparator("-0,046783626 0,000000000"));
        }
    }
}

TEST(DirectiveText, LinesForUnusualGrids)
{
    // In the first case 0,17578125 / 180 + 0,5 is exactly 0,5009765625, a tie at the ninth
    // decimal.
    struct Case {
        const char* what;
        TScanTexts light;
        size_t line;  // 1-based line of the file
        const char* text;
    } cases[] = {
        {"tie rounds half away from zero", {"2", "0,17578125", "1", "1", "0", "0"}, 2,
         "0,500976563 0,000000000"},
        {"zero tilt steps, odd pass", {"3", "10", "10", "2", "0", "90"}, 3, "0,000000000 0,000000000"},
        {"zero tilt steps, even pass", {"3", "10", "10", "2", "0", "90"}, 6, "0,000000000 0,000000000"},
        {"tilt beyond the float range", {"3", "1e39", "80", "2", "0", "90"}, 2, "INF 0,000000000"},
        {"infinite step, odd pass", {"3", "1e39", "80", "2", "0", "90"}, 3, "-INF 0,000000000"},
        {"infinite step, even pass", {"3", "1e39", "80", "2", "0", "90"}, 6, "INF 0,000000000"},
        {"exponent form", {"1", "1000000000000", "0", "1", "0", "0"}, 2, "5,55555533E9 0,000000000"},
    };
    TLicz sensor{{0.5f, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TLicz sun;
        GenerateScan(sun, c.light, ',');
        const auto lines = Lines(DirectiveText(sun, sensor, ','));
        ASSERT_GT(lines.size(), c.line);
        EXPECT_EQ(lines[c.line - 1], c.text);
    }
}

}  // namespace

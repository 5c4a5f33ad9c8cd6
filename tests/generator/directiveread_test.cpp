/*
 * Checks that a directive survives reading and writing, and that a malformed one is refused with
 * the right message. The tests hand text to DirectiveFromText, or pieces of it to ReadDirective,
 * and mostly send the two scans of the resulting TScheme back through DirectiveText to compare
 * texts. Faults arrive as EDirectiveError, whose message holds the file name, the line and the
 * cause. The last two tests load files from a temporary folder instead.
 */
#include "generator/directiveread.h"

#include "generator/directive.h"
#include "platform/errors.h"

#include "files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <utility>

namespace fs = std::filesystem;
using namespace testsupport;

namespace {

const TScanTexts StartingTexts{"20", "-80", "80", "10", "0", "180"};

// In a written directive commas stand only between whole part and decimals, so replacing them
// gives the same file as written under another separator.
std::string WithSeparator(std::string text, char separator)
{
    std::replace(text.begin(), text.end(), ',', separator);
    return text;
}

// For grid texts made by std::to_string, which writes a point in the C locale, while the grids
// here are read with a comma.
std::string WithComma(std::string text)
{
    std::replace(text.begin(), text.end(), '.', ',');
    return text;
}

// The text the writer gives again for what was read.
std::string Rewritten(const std::string& text, char readWith, char writeWith)
{
    // "a.dyr" is no file on disk; it is the name that error messages begin with.
    const TScheme scheme = DirectiveFromText("a.dyr", text, readWith);
    return DirectiveText(scheme.SunScan, scheme.SensorScan, writeWith);
}

std::string Message(const std::string& text, char separator = ',')
{
    // An accepted text gives "read", which matches no expected message, so a fault that goes
    // unnoticed fails the comparison. An exception of another type is not caught here and fails
    // the test as well.
    try {
        DirectiveFromText("a.dyr", text, separator);
    } catch (const EDirectiveError& error) {
        return error.what();
    }
    return "read";
}

TEST(DirectiveReading, AcceptsWhatEditorsAndOtherSystemsDoToTheFile)
{
    // Already in the writer's own form, with the exponent form, INF and NAN among its numbers, so
    // each variant below has to come back as exactly these bytes.
    const std::string written = "[Sun]\r\n0,055555556 0,000000000\r\n0,046783626 0,000000000\r\n"
                                "[Sensor]\r\n1,000000000 -0,250000000\r\n5,55555533E9 INF\r\n-INF NAN\r\n";
    auto lf = written;
    lf.erase(std::remove(lf.begin(), lf.end(), '\r'), lf.end());
    struct Case {
        const char* what;
        std::string text;
        char separator;  // the locale's
    } cases[] = {
        {"as written", written, ','},
        {"LF endings", lf, ','},
        {"last line without ending, CR LF", written.substr(0, written.size() - 2), ','},
        {"last line without ending, LF", lf.substr(0, lf.size() - 1), ','},
        {"points under a comma locale", WithSeparator(written, '.'), ','},
        {"commas under a point locale", written, '.'},
        {"the locale's own separator", WithSeparator(written, ';'), ';'},
        {"mixed endings", "[Sun]\n0,055555556 0,000000000\r\n0,046783626 0,000000000\n[Sensor]\r\n"
                          "1,000000000 -0,250000000\n5,55555533E9 INF\r\n-INF NAN",
         ','},
    };
    // The separator used for reading changes with the case, but the result is written with a
    // comma, so one expected text serves for them all.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Rewritten(c.text, c.separator, ','), written);
    }
}

TEST(DirectiveReading, ErrorsNameTheFileTheLineAndWhatIsWrong)
{
    const std::string step = "0,500000000 0,000000000\r\n";
    const std::string sun = "[Sun]\r\n" + step;
    // The messages also fix which fault is named first. The split into two numbers comes before
    // their form: "0,5 0,5 0,5" is reported for having three numbers, not for its decimals.
    // Likewise "0,5x" is not a number, rather than one with too few decimals. Quoted text is cut
    // after 200 characters, and control characters appear as escapes.
    struct Case {
        const char* what;
        std::string text;
        std::string message;
    } cases[] = {
        {"empty file", "", "a.dyr, line 1: expected \"[Sun]\""},
        {"no [Sun]", "[Sensor]\r\n" + step, "a.dyr, line 1: expected \"[Sun]\""},
        {"a byte order mark", "\xEF\xBB\xBF" + sun + "[Sensor]\r\n" + step,
         "a.dyr, line 1: expected \"[Sun]\" without a byte order mark before it"},
        {"empty light section", "[Sun]\r\n[Sensor]\r\n" + step, "a.dyr, line 1: section \"[Sun]\" is empty"},
        {"empty sensor section", sun + "[Sensor]\r\n", "a.dyr, line 3: section \"[Sensor]\" is empty"},
        {"no [Sensor]", sun + step, "a.dyr, line 4: the file ends before \"[Sensor]\""},
        {"another section", sun + "[Sun]\r\n" + step, "a.dyr, line 3: expected \"[Sensor]\""},
        {"a section after [Sensor]", sun + "[Sensor]\r\n" + step + "[Extra]\r\n",
         "a.dyr, line 5: expected a step, not \"[Extra]\""},
        {"one number", sun + "0,500000000\r\n[Sensor]\r\n" + step,
         "a.dyr, line 3: a step needs two numbers separated by one space"},
        {"two spaces", sun + "0,500000000  0,000000000\r\n",
         "a.dyr, line 3: a step needs two numbers separated by one space"},
        {"three numbers", sun + step + "[Sensor]\r\n0,5 0,5 0,5\r\n",
         "a.dyr, line 5: a step needs two numbers separated by one space"},
        {"empty line", sun + "\r\n[Sensor]\r\n" + step, "a.dyr, line 3: an empty line"},
        {"empty line at the end", sun + "[Sensor]\r\n" + step + "\r\n", "a.dyr, line 5: an empty line"},
        {"not a number", sun + "0,5x 0,000000000\r\n", "a.dyr, line 3: not a number: \"0,5x\""},
        {"thousands separator", sun + "1.000,000000000 0,000000000\r\n",
         "a.dyr, line 3: not a number: \"1.000,000000000\""},
        {"plus sign", sun + "+0,500000000 0,000000000\r\n", "a.dyr, line 3: not a number: \"+0,500000000\""},
        {"lower-case inf", sun + "0,500000000 inf\r\n", "a.dyr, line 3: not a number: \"inf\""},
        {"other decimals", sun + "0,5 0,000000000\r\n", "a.dyr, line 3: a number needs nine decimals: \"0,5\""},
        {"out of range", sun + "9E99 0,000000000\r\n", "a.dyr, line 3: number out of range: \"9E99\""},
        {"control characters escaped", sun + "\x1b[2J 0,000000000\r\n",
         "a.dyr, line 3: not a number: \"\\x1b[2J\""},
        {"long text shortened", sun + std::string(300, '7') + " 0,000000000\r\n",
         "a.dyr, line 3: not a number: \"" + std::string(200, '7') + "…\""},
        {"a CR alone ends no line", sun + "0,500000000 0,000000000\r0,500000000\r\n",
         "a.dyr, line 3: not a number: \"0,000000000\\x0d0,500000000\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Message(c.text), c.message);
    }
}

TEST(DirectiveReading, ALineIsTheStepBeforeOnlyWhenItIsTheWholeLineAgain)
{
    // 89 bytes: longer than the reader keeps of the line before.
    const std::string number = "1," + std::string(40, '0') + "E9";
    // Each number has 2 + 40 + 2 = 44 bytes, which with the space between them gives the 89.
    const std::string step = number + " " + number;
    const std::string head = "[Sun]\n" + step + "\n";
    const std::string tail = "\n[Sensor]\n0,500000000 0,000000000\n";
    // Line 3 is line 2's first 64 bytes and one more; whichever byte that is, it is read.
    const std::string cut = step.substr(0, 64);
    for (const char last : {'A', 'B'}) {
        SCOPED_TRACE(last);
        // The first number and the space take 45 of the 64 bytes, which leaves 19 for the second:
        // "1," and 17 zeros, followed by the added letter.
        EXPECT_EQ(Message(head + cut + last + tail),
                  "a.dyr, line 3: not a number: \"1," + std::string(17, '0') + last + "\"");
    }

    // The same long line again is the same step again, and a short line like the one before is too.
    const TScheme scheme = DirectiveFromText(
        "a.dyr", head + step + "\n[Sensor]\n0,500000000 0,000000000\n0,500000000 0,000000000\n", ',');
    ASSERT_EQ(scheme.SunScan.size(), 2u);
    // The forty zeros add length but no value, so the repeated line must give 1 times 10^9 for
    // both members again.
    EXPECT_EQ(scheme.SunScan[1].Vertical, 1e9f);
    EXPECT_EQ(scheme.SunScan[1].Horizontal, 1e9f);
    ASSERT_EQ(scheme.SensorScan.size(), 2u);
    EXPECT_EQ(scheme.SensorScan[1].Vertical, 0.5f);
}

TEST(DirectiveReading, LinesOfAnyLengthComeInPiecesOfAnySize)
{
    TLicz sun, sensor;
    // 7 x 40 = 280 light steps against 200 sensor steps, from different grids, so steps that end
    // up in the wrong section change the text.
    GenerateScan(sun, {"7", "-12,5", "33,25", "40", "10", "-20"}, ',');
    GenerateScan(sensor, StartingTexts, ',');
    const std::string text = DirectiveText(sun, sensor, ',');
    std::mt19937 random(7);
    for (int round = 0; round < 20; ++round) {
        std::string_view rest = text;
        // The first two rounds hand over single bytes, because random() % 1 is 0. Later rounds
        // draw a limit of 1 to 64 bytes, so headers, numbers and CR LF pairs are split in changing
        // places.
        const size_t most = round < 2 ? 1 : 1 + random() % 64;
        const TScheme scheme = ReadDirective(
            "a.dyr",
            [&](char* buffer, size_t size) {
                // The returned count tells the reader how much of the buffer was filled. While
                // text remains, a buffer with room gets at least one byte; once rest is empty,
                // copy returns 0, which is the end of the input.
                const size_t count = rest.copy(buffer, std::min<size_t>(size, 1 + random() % most));
                rest.remove_prefix(count);
                return count;
            },
            ',');
        ASSERT_EQ(DirectiveText(scheme.SunScan, scheme.SensorScan, ','), text) << "round " << round;
    }

    // A line longer than the reader's buffer is no line of the file, whatever it holds and
    // wherever it stands.
    const std::string huge(300 << 10, '0');
    // A step line of `length` bytes before its CR LF, its first number too long to be one.
    const auto longStep = [](size_t length) { return std::string(length - 12, '1') + " 0,000000000\r\n"; };
    // Getting this message instead of "a line too long" shows that the line fitted and its numbers
    // were looked at.
    const std::string notANumber = "not a number: \"" + std::string(200, '1') + "…\"";
    // 256 << 10 is 262144 bytes. A line of 262142 bytes and its CR LF fill exactly that and are
    // read; one byte more makes 262145 and is refused. huge has 307200 bytes, so it is refused
    // even where no line end follows it.
    struct Case {
        const char* what;
        std::string text;
        std::string message;
    } cases[] = {
        {"first line", huge + "\r\n", "a.dyr, line 1: a line too long"},
        {"one number", "[Sun]\r\n" + huge, "a.dyr, line 2: a line too long"},
        {"two numbers", "[Sun]\r\n0,500000000 0,500000000\r\n" + huge + " " + huge + "\r\n",
         "a.dyr, line 3: a line too long"},
        {"the longest line read", "[Sun]\r\n" + longStep((256 << 10) - 2), "a.dyr, line 2: " + notANumber},
        {"one byte longer", "[Sun]\r\n" + longStep((256 << 10) - 1), "a.dyr, line 2: a line too long"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Message(c.text), c.message);
    }
}

TEST(DirectiveReading, FilesWrittenAndReadUnderEitherSeparator)
{
    // Written under pl_PL (","), read and written under C ("."), read and written under pl_PL.
    TLicz sun, sensor;
    GenerateScan(sun, {"15", "-12,5", "33,25", "9", "10", "-20"}, ',');
    GenerateScan(sensor, StartingTexts, ',');
    const std::string polish = DirectiveText(sun, sensor, ',');
    // The text is read with a separator it does not contain, here and again in the other direction
    // below, as when a file moves between locales.
    const std::string point = Rewritten(polish, '.', '.');
    EXPECT_EQ(point, WithSeparator(polish, '.'));
    EXPECT_EQ(Rewritten(point, ',', ','), polish);
}

TEST(DirectiveReading, WrittenFilesComeBackByteForByte)
{
    std::vector<TScanTexts> grids = {
        StartingTexts,
        {"2", "0,17578125", "1", "1", "0", "0"},          // a tie at the ninth decimal
        {"3", "10", "10", "2", "0", "90"},                // zero tilt steps, +0 and -0
        {"3", "1e39", "80", "2", "0", "90"},              // infinities
        {"3", "1e39", "1e39", "2", "0", "90"},            // not a number
        {"1", "1000000000000", "0", "1", "0", "0"},       // the exponent form
        {"20,9", "-80", "80", "10", "0", "180"},          // a fractional count
        {"1000", "-0,001", "0,0013", "3", "0", "1e-6"},   // tiny steps: many floats per text
        {"4", "-90", "90", "5", "-720", "1440"},          // turns beyond one revolution
    };
    // And grids of every kind of size.
    std::mt19937 random(2024);
    // Exponents from -7 to 4 give sizes from 1e-7 to 1e4. std::to_string keeps six decimals, so
    // the smallest of them become zero.
    std::uniform_real_distribution<double> angle(-400, 400), exponent(-7, 4);
    for (int i = 0; i < 300; ++i) {
        auto text = [&](double value) { return WithComma(std::to_string(value)); };
        auto tiny = [&] { return text(std::pow(10.0, exponent(random)) * (random() % 2 ? 1 : -1)); };
        // 2 to 7 tilts and 1 to 4 turns keep a scan to at most 28 steps. Odd i gets a tiny last
        // tilt and i not divisible by 3 a tiny last turn: both for i = 1, only the turn for i = 2,
        // only the tilt for i = 3, neither for i = 0.
        grids.push_back({std::to_string(2 + random() % 6), text(angle(random)), i % 2 ? tiny() : text(angle(random)),
                         std::to_string(1 + random() % 4), text(angle(random)), i % 3 ? tiny() : text(angle(random))});
    }
    for (const TScanTexts& grid : grids) {
        // The six texts are enough to build a failing grid again without the random numbers before
        // it.
        SCOPED_TRACE(grid[0] + " " + grid[1] + " " + grid[2] + " " + grid[3] + " " + grid[4] + " " + grid[5]);
        TLicz sun;
        GenerateScan(sun, grid, ',');
        for (const char separator : {',', '.'}) {
            const std::string text = DirectiveText(sun, sun, separator);
            const TScheme scheme = DirectiveFromText("a.dyr", text, separator);
            EXPECT_TRUE(scheme.SunWrittenBack && scheme.SensorWrittenBack);
            // Texts are compared, not floats. In the grid of 1000 tilts a step is 0,0023 / 999 /
            // 180, about 1,28e-8, and is written 0,000000013; several floats share that text, so
            // the one read back may differ from the one generated.
            EXPECT_EQ(DirectiveText(scheme.SunScan, scheme.SensorScan, separator), text);
        }
    }
}

TEST(DirectiveReading, NumbersInAnotherFormAreWrittenAsTheWriterWritesTheirFloat)
{
    // What "Zapisz" writes for a number of an opened file that is not in the writer's own form:
    // the 32-bit float nearest to it, as the writer writes that float.
    const struct {
        const char* read;
        const char* written;
    } cases[] = {
        {"0,500000001", "0,500000000"},          // nearer to 0.5 than to any other float
        {"0,055555555", "0,055555556"},          // the float nearest to it writes otherwise
        {"-0,000000000", "0,000000000"},         // zero has no sign
        {"00,500000000", "0,500000000"},
        {"0,5E0", "0,500000000"},
        {"5E1", "50,000000000"},
        {"16777,218812345", "16777,218800000"},  // nine significant digits
        {"1000000000,000000000", "1E9"},         // the exponent form from 10^9
        {"5555555328,000000000", "5,55555533E9"},
        {"0.500000000", "0,500000000"},          // the locale's separator
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.read);
        // The number stands first in a step of both sections, so both scans have to carry it
        // through.
        const std::string line = std::string(c.read) + " 0,000000000\r\n";
        // For example, 16777,218812345 is nearest to the float 16777,21875. Nine significant
        // digits of that are 16777,2188, and zeros fill it up to nine decimals.
        EXPECT_EQ(Rewritten("[Sun]\r\n" + line + "[Sensor]\r\n" + line, ',', ','),
                  "[Sun]\r\n" + std::string(c.written) + " 0,000000000\r\n[Sensor]\r\n" + c.written +
                      " 0,000000000\r\n");
    }
}

TEST(DirectiveReading, NumbersTheWriterWouldWriteOtherwiseAreNotWrittenBack)
{
    // These read without a fault, yet their float is written differently: floats just above 0,5
    // lie about 6e-8 apart, so 0,500000001 becomes 0,5 and would be written 0,500000000.
    for (const char* text : {"-0,000000000", "00,500000000", "0,500000001", "0,5E0", "16777,218812345"}) {
        SCOPED_TRACE(text);
        float value;
        // Starts as true, so the call itself has to clear it.
        bool back = true;
        EXPECT_EQ(ReadStepNumber(text, ',', value, back), TNumberFault::None);
        EXPECT_FALSE(back);
    }
    // One such number is enough to clear the flag of its whole section.
    const TScheme edited = DirectiveFromText("a.dyr", "[Sun]\n0,500000001 0,000000000\n[Sensor]\n0,500000000 0,000000000\n", ',');
    EXPECT_FALSE(edited.SunWrittenBack);
}

TEST(DirectiveFile, AFileLargerThanTheMemoryIsRefusedBeforeItIsRead)
{
    // A sparse file, holding nothing: refused before its first line is read.
    TempFolder folder;
    const std::string huge = PathText(folder / "huge.dyr");
    WriteFile(folder / "huge.dyr", "[Sun]\r\n");
    // 2^42 bytes are 4 TiB. Growing the file after writing it keeps a valid first line, so the
    // refusal cannot come from a wrong header.
    ResizeFile(folder / "huge.dyr", std::uint64_t(1) << 42);
    try {
        LoadDirectiveFile(huge, ',');
        ADD_FAILURE() << "a file larger than the memory read";
    } catch (const platform::EOutOfMemory& error) {
        // Running out of memory has its own exception type, apart from EDirectiveError, and its
        // message gives the path but no line.
        EXPECT_EQ(error.what(), "Out of memory reading " + huge);
    }
}

TEST(DirectiveFile, ReadsWhatItWrote)
{
    TempFolder folder;
    const std::string good = PathText(folder / "good.dyr");
    TLicz scan;
    GenerateScan(scan, StartingTexts, ',');
    SaveDirectiveFile(good, scan, scan, ',');
    // The file was saved with commas and is loaded with a point as separator; the 20 x 10 steps
    // must still come back.
    const TScheme scheme = LoadDirectiveFile(good, '.');
    EXPECT_EQ(scheme.SunScan.size(), 200u);
    EXPECT_EQ(DirectiveText(scheme.SunScan, scheme.SensorScan, ','), ReadFile(good));
}

}  // namespace

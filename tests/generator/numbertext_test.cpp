#include "generator/numbertext.h"

#include "platform/errors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace {

TEST(ReadNumber, AcceptedTexts)
{
    struct Case {
        const char* text;
        long double value;
    } cases[] = {
        {"20", 20},         {" 12,5  ", 12.5L},  {"+3", 3},          {"-80", -80},
        {",", 0},           {"5,", 5},           {",5", 0.5L},       {"-,5e1", -5},
        {"1E3", 1000},      {"2e-1", 0.2L},      {"1e", 1},          {"1e+", 1},
        {"7,E", 7},         {"007", 7},          {"1e-5000", 0},     {"0e99999999999", 0},
        {"1e4000", 1e4000L},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ReadNumber(c.text, ','), c.value);
    }
    EXPECT_TRUE(std::signbit(ReadNumber("-0", ',')));
    EXPECT_EQ(ReadNumber("12.5", '.'), 12.5L);
}

TEST(ReadNumber, RefusedTexts)
{
    const char* cases[] = {
        "",      "   ",   "+",      "-",    "E5",    "+e1",  "12.5",  "1,5,",  "1 000",
        "1\t",   "\t1",   "0x10",   "inf",  "nan",   "--1",  "1e++2", "1e5e",  "1,2e3,4",
        "1e5000", "-1e99999", "٣",  "1\n",
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        try {
            ReadNumber(text, ',');
            ADD_FAILURE() << "accepted";
        } catch (const platform::EConvertError& error) {
            EXPECT_EQ(error.what(), "'" + std::string(text) + "' is not a valid floating point value");
        }
    }
}

TEST(ReadFloat, RoundsToSinglePrecision)
{
    EXPECT_EQ(ReadFloat("0,1", ','), 0.1f);
    EXPECT_EQ(ReadFloat("1e39", ','), std::numeric_limits<float>::infinity());
    EXPECT_EQ(ReadFloat("-1e39", ','), -std::numeric_limits<float>::infinity());
    EXPECT_EQ(ReadFloat("1e-50", ','), 0.0f);
}

TEST(FormatNumber, KnownValuesGiveTheirTexts)
{
    struct Case {
        float value;
        const char* text;
    } cases[] = {
        {0.0555555559694767f, "0,055555556"},
        {-0.046783626079559326f, "-0,046783626"},
        {0.0f, "0,000000000"},
        {-0.0f, "0,000000000"},
        {0.5f, "0,500000000"},
        {1.0f, "1,000000000"},
        {0.3333333432674408f, "0,333333343"},
        {0.0009765625f, "0,000976563"},
        {-0.0000000004f, "0,000000000"},
        {-0.0000000006f, "-0,000000001"},
        {16777.21875f, "16777,218800000"},
        {5555555328.0f, "5,55555533E9"},
        {0.5009765625f, "0,500976563"},
        {0.99999994f, "0,999999940"},
        {999999999.0f, "1E9"},
        {123456792.0f, "123456792,000000000"},
        {1e10f, "1E10"},
        {-3.40282347e38f, "-3,40282347E38"},
        {1e-45f, "0,000000000"},
        {std::numeric_limits<float>::infinity(), "INF"},
        {-std::numeric_limits<float>::infinity(), "-INF"},
        {std::numeric_limits<float>::quiet_NaN(), "NAN"},
        {-std::numeric_limits<float>::quiet_NaN(), "NAN"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(NumberText(c.value, ','), c.text);
    }
    EXPECT_EQ(NumberText(0.5f, '.'), "0.500000000");
}

// The same rounding done on the exact decimal expansion that printf writes for a float.
std::string Reference(float value, char separator)
{
    if (std::isnan(value))
        return "NAN";
    if (std::isinf(value))
        return value < 0 ? "-INF" : "INF";
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, "%.160f", std::fabs(double(value)));
    std::string all(buffer);
    const size_t point = all.find('.');
    std::string intPart = all.substr(0, point);
    all = intPart + all.substr(point + 1);
    size_t intDigits = intPart.size();
    const size_t keep = intPart == "0" ? intDigits + 9 : 9;
    std::string kept = all.substr(0, keep);
    if (all[keep] >= '5') {
        size_t i = kept.size();
        while (i > 0 && kept[i - 1] == '9')
            kept[--i] = '0';
        if (i == 0) {
            kept.insert(kept.begin(), '1');
            ++intDigits;
        } else {
            ++kept[i - 1];
        }
    }
    if (kept.find_first_not_of('0') == std::string::npos)
        return std::string("0") + separator + "000000000";
    const std::string sign = value < 0 ? "-" : "";
    if (intDigits <= 9) {
        std::string whole = kept.substr(0, intDigits);
        whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size() - 1));
        std::string decimals = kept.substr(intDigits);
        decimals.resize(9, '0');
        return sign + whole + separator + decimals;
    }
    std::string digits = kept.substr(0, 9);
    digits.erase(digits.find_last_not_of('0') + 1);
    std::string text = sign + digits[0];
    if (digits.size() > 1)
        text += separator + digits.substr(1);
    return text + "E" + std::to_string(intDigits - 1);
}

TEST(FormatNumber, AgreesWithExactDecimalRounding)
{
    std::mt19937 random(2026);
    std::uniform_int_distribution<std::uint32_t> anyBits;
    std::uniform_real_distribution<float> small(-2000.0f, 2000.0f);
    for (int i = 0; i < 200000; ++i) {
        std::uint32_t bits = anyBits(random);
        float values[2];
        std::memcpy(&values[0], &bits, sizeof bits);
        values[1] = small(random);
        for (float value : values) {
            char text[NumberTextCapacity];
            const std::string got(text, FormatNumber(value, ',', text));
            ASSERT_EQ(got, Reference(value, ',')) << "bits " << std::hex << bits;
        }
    }
}

TEST(FormatNumber, RoundTripsThroughReading)
{
    // Nine significant digits identify a float, so what is written reads back as the same
    // value wherever nine decimals hold nine significant digits (magnitudes from 0.1 up).
    std::mt19937 random(7);
    std::uniform_real_distribution<float> range(0.1f, 1e30f);
    for (int i = 0; i < 20000; ++i) {
        const float value = range(random);
        ASSERT_EQ(ReadFloat(NumberText(value, ','), ','), value);
    }
}

}  // namespace

#include "generator/numbertext.h"

#include "platform/errors.h"

#include <gtest/gtest.h>

#include <locale.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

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

// The extended float's bits, sign and exponent first, as hexadecimal.
std::string Bits(long double value)
{
    unsigned char bytes[sizeof value] = {};
    std::memcpy(bytes, &value, 10);
    char text[21];
    for (int i = 0; i < 10; ++i)
        std::snprintf(text + 2 * i, 3, "%02x", bytes[9 - i]);
    return text;
}

TEST(ReadNumber, RoundsTheExactValueToTheNearestExtendedFloat)
{
    // Texts right beside a rounding boundary of the extended floats, beside a boundary of the
    // floats where the extended float lies on it (read through both), subnormal extended floats
    // and the ends of the range: the bits as the C library of Linux gives them.
    struct Case {
        const char* text;
        const char* bits;
    } cases[] = {
        {"0,1", "3ffbcccccccccccccccd"},
        // Halfway between 1 and the extended float after it: to the even one; a hair above: up.
        {"1,0000000000000000000542101086242752217003726400434970855712890625", "3fff8000000000000000"},
        {"1,00000000000000000005421010862427522170037264004349708557128906251", "3fff8000000000000001"},
        // Halfway between the next two: the even one is above; a hair below: down.
        {"1,0000000000000000001626303258728256651011179201304912567138671875", "3fff8000000000000002"},
        {"1,00000000000000000016263032587282566510111792013049125671386718749", "3fff8000000000000001"},
        {"16777217,000000000000000001", "40178000008000000000"},
        // The largest finite one, and past it by more than half its step.
        {"1,18973149535723176502e4932", "7ffeffffffffffffffff"},
        // The least normal one, the least subnormal one, and half of it on either side.
        {"3,36210314311209350626e-4932", "00018000000000000000"},
        {"3,6451995318824746025e-4951", "00000000000000000001"},
        {"1,8225997659412373012e-4951", "00000000000000000000"},
        {"1,8225997659412373013e-4951", "00000000000000000001"},
        {"-1e-5000", "80000000000000000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Bits(ReadNumber(c.text, ',')), c.bits);
    }
}

#if defined(__GLIBC__)
TEST(ReadNumber, AgreesWithTheCLibrary)
{
    // Texts of up to 40 digits over the whole range, and texts within a hair of the boundaries
    // where a float's rounding goes one way or the other: bit for bit as strtold in the C locale.
    const locale_t classic = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    std::mt19937_64 random(26);
    std::vector<std::string> texts;
    for (int i = 0; i < 20000; ++i) {
        std::string text = random() % 2 ? "-" : "";
        const int digits = 1 + int(random() % 40), point = int(random() % (digits + 1));
        for (int d = 0; d < digits; ++d)
            text += (d == point ? "." : "") + std::to_string(random() % 10);
        texts.push_back(text + "e" + std::to_string(int(random() % 10000) - 5000));
    }
    std::uniform_int_distribution<std::uint32_t> anyFinite(0, 0x7F7FFFFE);
    for (int i = 0; i < 20000; ++i) {
        const std::uint32_t bits = anyFinite(random);
        float low, high;
        std::memcpy(&low, &bits, sizeof bits);
        high = std::nextafter(low, std::numeric_limits<float>::infinity());
        char exact[200];
        std::snprintf(exact, sizeof exact, "%.120Le", (static_cast<long double>(low) + high) / 2);
        std::string text = exact;
        const size_t e = text.find('e');
        const std::string mantissa = text.substr(0, e), power = text.substr(e);
        texts.push_back(mantissa + power);
        texts.push_back(mantissa + "1" + power);
        // Just below: the last nonzero digit one less, nines after it.
        std::string below = mantissa;
        const size_t last = below.find_last_not_of('0');
        if (below[last] != '.') {
            below[last] = static_cast<char>(below[last] - 1);
            texts.push_back(below.substr(0, last + 1) + std::string(30, '9') + power);
        }
    }
    for (const std::string& text : texts) {
        const long double expected = strtold_l(text.c_str(), nullptr, classic);
        if (std::isinf(expected))
            continue;
        ASSERT_EQ(Bits(ReadNumber(text, '.')), Bits(expected)) << text;
        ASSERT_EQ(ReadFloat(text, '.'), static_cast<float>(expected)) << text;
    }
    freelocale(classic);
}
#endif

TEST(ReadFloat, RoundsToSinglePrecision)
{
    // Through the extended float: these lie a hair above a float's halfway point, which their
    // extended float is, so they round to the even float below it.
    EXPECT_EQ(ReadFloat("1,0000000596046447753914720329472543003390683225006796419620513916015625", ','), 1.0f);
    EXPECT_EQ(ReadFloat("16777217,000000000000000001", ','), 16777216.0f);
    EXPECT_EQ(ReadFloat("0,1", ','), 0.1f);
    EXPECT_EQ(ReadFloat("1e39", ','), std::numeric_limits<float>::infinity());
    EXPECT_THROW(ReadFloat("1,18973149535723176508e4932", ','), platform::EConvertError);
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

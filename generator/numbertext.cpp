#include "generator/numbertext.h"

#include "platform/errors.h"

#include <locale.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

[[noreturn]] void NotANumber(std::string_view text)
{
    throw platform::EConvertError("'" + std::string(text) + "' is not a valid floating point value");
}

// The C locale, for converting the normalised text independently of the user's locale.
locale_t ClassicLocale()
{
    static const locale_t classic = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return classic;
}

}  // namespace

long double ReadNumber(std::string_view Text, char Separator)
{
    std::string_view s = Text;
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);

    // The number in C syntax: "-123.45e-6", with missing digits filled in.
    std::string normal;
    normal.reserve(s.size() + 4);
    size_t i = 0;
    auto sign = [&] {
        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            normal += s[i++];
    };
    // Copies a run of digits; tells whether there was one.
    auto digits = [&] {
        const size_t start = i;
        while (i < s.size() && IsDigit(s[i]))
            normal += s[i++];
        return i != start;
    };
    sign();
    normal += '0';  // "." reads as 0, ".5" as 0.5
    bool mantissa = digits();
    if (i < s.size() && s[i] == Separator) {
        ++i;
        normal += '.';
        digits();
        mantissa = true;
    }
    if (!mantissa)
        NotANumber(Text);
    if (i < s.size() && (s[i] == 'E' || s[i] == 'e')) {
        ++i;
        normal += 'e';
        sign();
        if (!digits())
            normal += '0';
    }
    if (i != s.size())
        NotANumber(Text);

    const long double value = strtold_l(normal.c_str(), nullptr, ClassicLocale());
    if (std::isinf(value))
        NotANumber(Text);
    return value;
}

float ReadFloat(std::string_view Text, char Separator)
{
    return static_cast<float>(ReadNumber(Text, Separator));
}

namespace {

constexpr std::uint64_t Pow10[] = {
    1ull, 10ull, 100ull, 1000ull, 10000ull, 100000ull, 1000000ull, 10000000ull, 100000000ull,
    1000000000ull, 10000000000ull, 100000000000ull, 1000000000000ull, 10000000000000ull,
    100000000000000ull, 1000000000000000ull, 10000000000000000ull, 100000000000000000ull,
    1000000000000000000ull, 10000000000000000000ull};

using u128 = unsigned __int128;

u128 Pow10Wide(int n)
{
    u128 p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

constexpr char DigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Writes `value` as exactly `width` digits, with leading zeros.
char* WriteDigits(char* out, std::uint64_t value, int width)
{
    char* p = out + width;
    while (p - out >= 2) {
        p -= 2;
        std::memcpy(p, DigitPairs + 2 * (value % 100), 2);
        value /= 100;
    }
    if (p != out)
        *--p = static_cast<char>('0' + value % 10);
    return out + width;
}

int DigitCount(std::uint64_t value)
{
    int n = 1;
    while (n < 20 && value >= Pow10[n])
        ++n;
    return n;
}

int DigitCount(u128 value)
{
    int n = 0;
    for (; value >= Pow10[19]; value /= Pow10[19])
        n += 19;
    return n + DigitCount(static_cast<std::uint64_t>(value));
}

// (n + 2^(shift-1)) >> shift: n / 2^shift rounded half up.
std::uint64_t RoundShift(u128 n, int shift)
{
    if (shift == 0)
        return static_cast<std::uint64_t>(n);
    if (shift > 100)
        return 0;
    return static_cast<std::uint64_t>((n + (u128(1) << (shift - 1))) >> shift);
}

}  // namespace

std::size_t FormatNumber(float Value, char Separator, char* out)
{
    std::uint32_t bits;
    std::memcpy(&bits, &Value, sizeof bits);
    const bool negative = bits >> 31;
    const std::uint32_t biased = (bits >> 23) & 0xFF;
    const std::uint32_t fraction = bits & 0x7FFFFF;
    char* p = out;

    if (biased == 0xFF) {
        if (fraction != 0) {
            std::memcpy(p, "NAN", 3);
            return 3;
        }
        if (negative)
            *p++ = '-';
        std::memcpy(p, "INF", 3);
        return static_cast<std::size_t>(p + 3 - out);
    }

    // The value is exactly mantissa * 2^exponent.
    const std::uint64_t mantissa = biased ? (fraction | 0x800000u) : fraction;
    const int exponent = biased ? static_cast<int>(biased) - 150 : -149;
    const int shift = exponent < 0 ? -exponent : 0;
    const u128 integerPart = exponent >= 0 ? u128(mantissa) << exponent
                                           : (shift >= 24 ? 0 : mantissa >> shift);

    if (integerPart == 0) {
        // Below 1: nine decimal places.
        const std::uint64_t scaled = RoundShift(u128(mantissa) * Pow10[9], shift);
        if (scaled != 0 && negative)
            *p++ = '-';
        *p++ = scaled == Pow10[9] ? '1' : '0';
        *p++ = Separator;
        p = WriteDigits(p, scaled % Pow10[9], 9);
        return static_cast<std::size_t>(p - out);
    }

    // 1 or more: nine significant digits, `power` being the power of ten of the first one.
    int power = DigitCount(integerPart) - 1;
    std::uint64_t digits;
    if (power <= 8) {
        digits = RoundShift(u128(mantissa) * Pow10[8 - power] << (exponent > 0 ? exponent : 0),
                            shift);
    } else {
        const u128 unit = Pow10Wide(power - 8);
        digits = static_cast<std::uint64_t>((integerPart + unit / 2) / unit);
    }
    if (digits == Pow10[9]) {
        digits = Pow10[8];
        ++power;
    }

    if (negative)
        *p++ = '-';
    if (power <= 8) {
        const int decimals = 8 - power;
        p = WriteDigits(p, digits / Pow10[decimals], power + 1);
        *p++ = Separator;
        p = WriteDigits(p, digits % Pow10[decimals], decimals);
        std::memset(p, '0', static_cast<std::size_t>(9 - decimals));
        p += 9 - decimals;
        return static_cast<std::size_t>(p - out);
    }

    int significant = 9;
    while (digits % 10 == 0) {
        digits /= 10;
        --significant;
    }
    const std::uint64_t rest = digits % Pow10[significant - 1];
    *p++ = static_cast<char>('0' + digits / Pow10[significant - 1]);
    if (significant > 1) {
        *p++ = Separator;
        p = WriteDigits(p, rest, significant - 1);
    }
    *p++ = 'E';
    p = WriteDigits(p, static_cast<std::uint64_t>(power), DigitCount(static_cast<std::uint64_t>(power)));
    return static_cast<std::size_t>(p - out);
}

std::string NumberText(float Value, char Separator)
{
    char buffer[NumberTextCapacity];
    return std::string(buffer, FormatNumber(Value, Separator, buffer));
}

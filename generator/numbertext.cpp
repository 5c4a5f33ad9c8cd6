#include "generator/numbertext.h"

#include "platform/errors.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace {

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

[[noreturn]] void NotANumber(std::string_view text)
{
    throw platform::EConvertError("'" + std::string(text) + "' is not a valid floating point value");
}

// The 80-bit extended float of the x86 processors: a 64-bit mantissa with its leading bit, a
// 15-bit biased exponent and the sign. Both systems the program is built for have it.
static_assert(std::numeric_limits<long double>::digits == 64 && std::numeric_limits<long double>::is_iec559);
constexpr int ExtendedBias = 16383;
constexpr int ExtendedLowestPower = -16445;  // the power of two of the least subnormal

// An unsigned integer of any size, 32 bits a word, lowest first, without leading zero words:
// just what the exact reading of a decimal number needs.
class TBigNumber {
public:
    explicit TBigNumber(std::uint32_t value = 0)
    {
        if (value)
            words.push_back(value);
    }

    void MultiplyAdd(std::uint32_t factor, std::uint32_t addend)
    {
        std::uint64_t carry = addend;
        for (std::uint32_t& word : words) {
            carry += std::uint64_t(word) * factor;
            word = static_cast<std::uint32_t>(carry);
            carry >>= 32;
        }
        if (carry)
            words.push_back(static_cast<std::uint32_t>(carry));
    }

    void MultiplyByPowerOfTen(std::int64_t power)
    {
        for (; power >= 9; power -= 9)
            MultiplyAdd(1000000000u, 0);
        std::uint32_t rest = 1;
        while (power-- > 0)
            rest *= 10;
        MultiplyAdd(rest, 0);
    }

    void ShiftLeft(std::int64_t bits)
    {
        if (words.empty() || bits <= 0)
            return;
        const std::size_t whole = static_cast<std::size_t>(bits / 32);
        const int part = static_cast<int>(bits % 32);
        if (part) {
            std::uint32_t carry = 0;
            for (std::uint32_t& word : words) {
                const std::uint32_t next = word >> (32 - part);
                word = word << part | carry;
                carry = next;
            }
            if (carry)
                words.push_back(carry);
        }
        words.insert(words.begin(), whole, 0);
    }

    void ShiftRightOne()
    {
        for (std::size_t i = 0; i < words.size(); ++i)
            words[i] = words[i] >> 1 | (i + 1 < words.size() ? words[i + 1] << 31 : 0);
        Trim();
    }

    // *this - other, where other is not larger.
    void Subtract(const TBigNumber& other)
    {
        std::int64_t borrow = 0;
        for (std::size_t i = 0; i < words.size(); ++i) {
            std::int64_t difference = std::int64_t(words[i]) - borrow - (i < other.words.size() ? other.words[i] : 0);
            borrow = difference < 0;
            words[i] = static_cast<std::uint32_t>(difference + (borrow << 32));
        }
        Trim();
    }

    std::int64_t BitLength() const
    {
        if (words.empty())
            return 0;
        return std::int64_t(words.size() - 1) * 32 + (32 - __builtin_clz(words.back()));
    }

    friend int Compare(const TBigNumber& a, const TBigNumber& b)
    {
        if (a.words.size() != b.words.size())
            return a.words.size() < b.words.size() ? -1 : 1;
        for (std::size_t i = a.words.size(); i-- > 0;)
            if (a.words[i] != b.words[i])
                return a.words[i] < b.words[i] ? -1 : 1;
        return 0;
    }

    bool Odd() const { return !words.empty() && (words[0] & 1); }

private:
    void Trim()
    {
        while (!words.empty() && words.back() == 0)
            words.pop_back();
    }

    std::vector<std::uint32_t> words;
};

// A decimal number's significant digits are its meaning up to this many; beyond them, a 1 in
// their place keeps the side of every rounding boundary the number lies on (the boundaries
// between two extended floats, subnormal ones too, have fewer significant digits).
constexpr std::size_t MostSignificantDigits = 12000;

// The extended float nearest to Digits * 10^Exponent (ties to the even mantissa), as the C
// library's strtold reads it: infinite beyond the largest finite one, zero below half the
// least subnormal one. `Digits` are decimal digits without leading or trailing zeros.
long double NearestExtended(std::string_view Digits, std::int64_t Exponent, bool Negative)
{
    std::uint64_t mantissa = 0;
    int biased = 0;
    const std::int64_t order = std::int64_t(Digits.size()) - 1 + Exponent;  // of the first digit
    if (order > 4932) {
        biased = 0x7FFF;
        mantissa = std::uint64_t(1) << 63;
    } else if (order >= -4952) {
        std::string kept;
        if (Digits.size() > MostSignificantDigits) {
            kept.assign(Digits.substr(0, MostSignificantDigits)).push_back('1');
            Exponent += std::int64_t(Digits.size()) - std::int64_t(kept.size());
            Digits = kept;
        }
        // The value is Numerator / Denominator.
        TBigNumber numerator, denominator(1);
        for (const char digit : Digits)
            numerator.MultiplyAdd(10, static_cast<std::uint32_t>(digit - '0'));
        (Exponent >= 0 ? numerator : denominator).MultiplyByPowerOfTen(Exponent >= 0 ? Exponent : -Exponent);

        // The power of two of the leading bit, and of the mantissa's last bit.
        std::int64_t leading = numerator.BitLength() - denominator.BitLength();
        {
            TBigNumber a = numerator, b = denominator;
            a.ShiftLeft(-leading);
            b.ShiftLeft(leading);
            if (Compare(a, b) < 0)
                --leading;
        }
        const std::int64_t last = std::max<std::int64_t>(leading - 63, ExtendedLowestPower);

        // The mantissa, Numerator / Denominator / 2^last, a bit at a time; then rounded.
        numerator.ShiftLeft(-last);
        denominator.ShiftLeft(std::max<std::int64_t>(last, 0) + 63);
        for (int bit = 63; bit >= 0; --bit) {
            if (Compare(numerator, denominator) >= 0) {
                numerator.Subtract(denominator);
                mantissa |= std::uint64_t(1) << bit;
            }
            denominator.ShiftRightOne();
        }
        // The remainder against half the divisor (which is now Denominator / 2).
        numerator.ShiftLeft(1);
        denominator.ShiftLeft(1);
        const int half = Compare(numerator, denominator);
        std::int64_t power = last;
        if (half > 0 || (half == 0 && (mantissa & 1))) {
            if (++mantissa == 0) {
                mantissa = std::uint64_t(1) << 63;
                ++power;
            }
        }
        if (mantissa >> 63) {
            biased = static_cast<int>(std::min<std::int64_t>(power + 63 + ExtendedBias, 0x7FFF));
            if (biased == 0x7FFF)
                mantissa = std::uint64_t(1) << 63;
        }
    }
    unsigned char bytes[sizeof(long double)] = {};
    std::memcpy(bytes, &mantissa, 8);
    const std::uint16_t top = static_cast<std::uint16_t>(biased | (Negative ? 0x8000 : 0));
    std::memcpy(bytes + 8, &top, 2);
    long double value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

}  // namespace

long double ReadNumber(std::string_view Text, char Separator)
{
    std::string_view s = Text;
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);

    size_t i = 0;
    auto sign = [&] {
        const bool negative = i < s.size() && s[i] == '-';
        i += i < s.size() && (s[i] == '+' || s[i] == '-');
        return negative;
    };
    // Passes over a run of digits; tells whether there was one.
    auto digits = [&] {
        const size_t start = i;
        while (i < s.size() && IsDigit(s[i]))
            ++i;
        return i != start;
    };
    const bool negative = sign();
    const size_t integerStart = i;
    bool mantissa = digits();  // "." reads as 0, ".5" as 0.5
    std::string mantissaDigits(s.substr(integerStart, i - integerStart));
    size_t fractionDigits = 0;
    if (i < s.size() && s[i] == Separator) {
        const size_t fractionStart = ++i;
        digits();
        fractionDigits = i - fractionStart;
        mantissaDigits.append(s.substr(fractionStart, fractionDigits));
        mantissa = true;
    }
    if (!mantissa)
        NotANumber(Text);
    std::int64_t exponent = 0;  // held within a range that keeps the arithmetic exact
    if (i < s.size() && (s[i] == 'E' || s[i] == 'e')) {
        ++i;
        const bool below = sign();
        const size_t start = i;
        digits();
        for (const char digit : s.substr(start, i - start))
            exponent = std::min<std::int64_t>(exponent * 10 + (digit - '0'), std::int64_t(1) << 40);
        if (below)
            exponent = -exponent;
    }
    if (i != s.size())
        NotANumber(Text);

    // The significant digits: the decimal point moves into the exponent.
    std::string_view significant = mantissaDigits;
    exponent -= std::int64_t(fractionDigits);
    const size_t first = significant.find_first_not_of('0');
    if (first == std::string_view::npos)
        return negative ? -0.0L : 0.0L;
    significant.remove_prefix(first);
    const size_t lastDigit = significant.find_last_not_of('0');
    exponent += std::int64_t(significant.size() - lastDigit - 1);
    significant.remove_suffix(significant.size() - lastDigit - 1);

    const long double value = NearestExtended(significant, exponent, negative);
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

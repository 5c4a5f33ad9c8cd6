#include "generator/scangrid.h"

#include "generator/directiveread.h"
#include "generator/numbertext.h"
#include "platform/errors.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::uint32_t Bits(float value)
{
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// The value a scan holds for `value` once the file has carried it: the reading of its text.
float Carried(float value)
{
    char text[NumberTextCapacity];
    const size_t length = FormatNumber(value, '.', text);
    float read = 0;
    bool writtenBack;
    ReadStepNumber({text, length}, '.', read, writtenBack);
    return read;
}

// Whether the file writes `made` as it wrote the step that was read as `read`.
bool Same(float read, float made)
{
    return Bits(read) == Bits(Carried(made));
}

bool IsZero(float read)
{
    return Bits(read) == 0;  // "0,000000000" reads as +0
}

// A count the fields can give exactly: a 32-bit float below 2^31.
bool Countable(std::uint64_t count)
{
    return count < (std::uint64_t(1) << 31) && static_cast<std::uint64_t>(static_cast<float>(count)) == count;
}

// `value` / 10^decimals as the fields show it: "-80", "0,25", "1500".
std::string DecimalText(long long value, int decimals, char separator)
{
    const bool negative = value < 0;
    std::string text = std::to_string(negative ? 0ull - static_cast<unsigned long long>(value)
                                               : static_cast<unsigned long long>(value));
    if (decimals <= 0) {
        if (text != "0")
            text.append(static_cast<size_t>(-decimals), '0');
    } else {
        const size_t places = static_cast<size_t>(decimals);
        if (text.size() <= places)
            text.insert(0, places + 1 - text.size(), '0');
        text.insert(text.size() - places, 1, separator);
        while (text.back() == '0')
            text.pop_back();
        if (text.back() == separator)
            text.pop_back();
    }
    if (negative && text != "0")
        text.insert(0, 1, '-');
    return text;
}

// Texts for a field near `target`, shortest first: with 1, 2, ... 17 significant digits, the
// target rounded and its neighbours; then the texts that read as the infinities.
std::vector<std::string> Candidates(double target, char separator)
{
    std::vector<std::string> texts{"0"};
    if (std::isfinite(target) && target != 0) {
        const int magnitude = static_cast<int>(std::floor(std::log10(std::fabs(target))));
        for (int digits = 1; digits <= 17; ++digits) {
            const int decimals = digits - 1 - magnitude;
            const long long nearest = std::llround(target * std::pow(10.0, decimals));
            for (const long long offset : {0, -1, 1, -2, 2})
                texts.push_back(DecimalText(nearest + offset, decimals, separator));
        }
    }
    texts.push_back("1E39");
    texts.push_back("-1E39");
    return texts;
}

// The three texts of one axis of the grid.
struct TAxisTexts {
    std::string count, from, to;
};

enum class TAxis { Tilt, Turn };

// The start and the step that BuildScan makes of one axis's count, first and last angle.
std::pair<float, float> AxisSteps(TAxis axis, float count, float from, float to)
{
    if (axis == TAxis::Tilt) {
        const TGridSteps steps = GridSteps(count, from, to, 1, 0, 0);
        return {steps.StartV, steps.StepV};
    }
    const TGridSteps steps = GridSteps(1, 0, 0, count, from, to);
    return {steps.StartH, steps.StepH};
}

// The shortest texts for one axis with `count` positions that start where `start` was read and
// move by what `step` was read as (the step is not used with a single position).
std::optional<TAxisTexts> AxisTexts(TAxis axis, std::uint64_t count, float start, float step, char separator)
{
    const double scale = axis == TAxis::Tilt ? 180.0 : 360.0;
    const double offset = axis == TAxis::Tilt ? 90.0 : 0.0;
    const float countValue = static_cast<float>(count);
    const std::string countText = std::to_string(count);

    // A few first angles that give the start, shortest first; the last angle depends on which.
    std::vector<std::string> froms;
    for (const std::string& text : Candidates(double(start) * scale - offset, separator)) {
        const float from = ReadFloat(text, separator);
        if (Same(start, AxisSteps(axis, countValue, from, from).first) &&
            std::find(froms.begin(), froms.end(), text) == froms.end())
            froms.push_back(text);
        if (froms.size() == 3)
            break;
    }
    if (froms.empty())
        return std::nullopt;
    if (count == 1)
        return TAxisTexts{countText, froms[0], froms[0]};

    for (const std::string& fromText : froms) {
        const float from = ReadFloat(fromText, separator);
        const float made = AxisSteps(axis, countValue, from, from).first;
        const double end = double(made) + double(step) * double(count - 1);
        std::vector<std::string> tos = Candidates(end * scale - offset, separator);
        tos.push_back(fromText);
        for (const std::string& toText : tos)
            if (Same(step, AxisSteps(axis, countValue, from, ReadFloat(toText, separator)).second))
                return TAxisTexts{countText, fromText, toText};
    }
    return std::nullopt;
}

}  // namespace

std::optional<TScanTexts> ScanGrid(const TLicz& Scan, char Separator, bool WrittenBack)
{
    const std::uint64_t n = Scan.size();
    if (!WrittenBack || n == 0)
        return std::nullopt;

    // The first pass: its tilt steps run up to the first turn step. Steps that move nothing are
    // tilt steps of a grid whose first and last tilt are equal.
    std::uint64_t first = 1;
    while (first < n && IsZero(Scan[first].Vertical) && IsZero(Scan[first].Horizontal))
        ++first;
    std::uint64_t tiltSteps;  // in each pass
    if (first == n) {
        tiltSteps = n - 1;  // one pass; (n, 1) is as good as any other split of n
    } else if (IsZero(Scan[first].Vertical)) {
        tiltSteps = first - 1;
    } else {
        if (first != 1 || !IsZero(Scan[first].Horizontal))
            return std::nullopt;
        tiltSteps = 1;
        while (tiltSteps + 1 < n && Bits(Scan[tiltSteps + 1].Vertical) == Bits(Scan[1].Vertical) &&
               IsZero(Scan[tiltSteps + 1].Horizontal))
            ++tiltSteps;
    }
    const std::uint64_t period = tiltSteps + 1;
    if (n % period != 0)
        return std::nullopt;
    const std::uint64_t passes = n / period;
    if (!Countable(period) || !Countable(passes))
        return std::nullopt;

    // Every pass: its tilt steps, up on odd passes and down on even ones, then one turn step.
    const float up = tiltSteps > 0 ? Scan[1].Vertical : 0.0f;
    const float down = Carried(-up);
    const float turn = passes > 1 ? Scan[period].Horizontal : 0.0f;
    for (std::uint64_t k = 1; k < n; ++k) {
        const std::uint64_t pass = k / period;
        const bool turnStep = k % period == 0;
        const TScanStep& step = Scan[k];
        if (turnStep ? !IsZero(step.Vertical) || Bits(step.Horizontal) != Bits(turn)
                     : Bits(step.Vertical) != Bits(pass % 2 == 0 ? up : down) || !IsZero(step.Horizontal))
            return std::nullopt;
    }

    const auto tilt = AxisTexts(TAxis::Tilt, period, Scan[0].Vertical, up, Separator);
    if (!tilt)
        return std::nullopt;
    const auto turns = AxisTexts(TAxis::Turn, passes, Scan[0].Horizontal, turn, Separator);
    if (!turns)
        return std::nullopt;
    return TScanTexts{tilt->count, tilt->from, tilt->to, turns->count, turns->from, turns->to};
}

namespace {

// The least and greatest of a run of values; a NaN among them makes both NaN.
struct TSpan {
    double low = INFINITY, high = -INFINITY;
    void Add(double value)
    {
        if (std::isnan(value) || std::isnan(low)) {
            low = high = NAN;
            return;
        }
        low = std::min(low, value);
        high = std::max(high, value);
    }
};

}  // namespace

TScanCover ScanCover(const TLicz& Scan)
{
    TSpan tilt, turn;
    double v = 0, h = 0, tiltTravel = 0, turnTravel = 0;
    for (size_t k = 0; k < Scan.size(); ++k) {
        v += Scan[k].Vertical;
        h += Scan[k].Horizontal;
        tilt.Add(v * 180.0 - 90.0);
        turn.Add(h * 360.0);
        if (k > 0) {
            tiltTravel += std::fabs(double(Scan[k].Vertical)) * 180.0;
            turnTravel += std::fabs(double(Scan[k].Horizontal)) * 360.0;
        }
    }
    return {tilt.low, tilt.high, turn.low, turn.high, tiltTravel, turnTravel};
}

#include "generator/directiveread.h"

#include "generator/numbertext.h"
#include "platform/filereading.h"
#include "platform/memory.h"
#include "platform/terminaltext.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace {

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool IsSeparator(char c, char separator)
{
    return c == ',' || c == '.' || c == separator;
}

// No float has more than 39 digits before its decimal point; longer runs of digits are not
// numbers of the file (and a line can never grow without bound while still reading).
constexpr size_t MostDigits = 40;

// The longest step line the writer makes: "-999999999,000000000 -999999999,000000000" and CR LF.
constexpr std::uint64_t LongestStepLine = 2 * 20 + 1 + 2;

// Whether the writer writes `value` as exactly `text` (with text's own decimal separator).
bool WrittenAs(float value, std::string_view text, char separator)
{
    char buffer[NumberTextCapacity];
    const size_t length = FormatNumber(value, separator, buffer);
    return std::string_view(buffer, length) == text;
}

// Settles on the float the writer writes as `text`: `value` itself, or one of its neighbours
// when rounding the text's exact value went past it. Tells whether there is such a float.
bool WrittenBack(float& value, std::string_view text, char separator)
{
    if (WrittenAs(value, text, separator))
        return true;
    for (const float toward : {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()}) {
        const float neighbour = std::nextafter(value, toward);
        if (WrittenAs(neighbour, text, separator)) {
            value = neighbour;
            return true;
        }
    }
    return false;
}

// The nine decimals the writer writes for a float's magnitude below 1, as an integer: the exact
// value times 10^9, rounded half up (the same rounding FormatNumber makes, without the text).
std::uint64_t NineDecimals(float value)
{
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    const std::uint32_t biased = (bits >> 23) & 0xFF;
    const std::uint64_t mantissa = biased ? ((bits & 0x7FFFFF) | 0x800000u) : (bits & 0x7FFFFF);
    const int shift = biased ? 150 - static_cast<int>(biased) : 149;  // at least 24 below 1
    if (shift > 55)
        return 0;  // mantissa * 10^9 is below 2^54: less than half a unit
    return (mantissa * 1000000000u + (std::uint64_t(1) << (shift - 1))) >> shift;
}

// Settles on the float the writer writes as "0,<nine decimals>" with the given sign, `scaled`
// being the decimals as an integer: the magnitude `value` itself or one of its neighbours.
bool WrittenBackBelowOne(float& value, std::uint64_t scaled, bool negative)
{
    if (negative && scaled == 0)
        return false;  // zero is written without a sign
    if (value < 1 && NineDecimals(value) == scaled)
        return true;
    for (const float candidate : {std::nextafter(value, 2.0f), std::nextafter(value, -2.0f)}) {
        if (candidate >= 0 && candidate < 1 && NineDecimals(candidate) == scaled) {
            value = candidate;
            return true;
        }
    }
    return false;
}

}  // namespace

TNumberFault ReadStepNumber(std::string_view Text, char Separator, float& Value, bool& WrittenBackAsRead)
{
    WrittenBackAsRead = false;
    if (Text == "INF" || Text == "-INF") {
        Value = Text[0] == '-' ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
        WrittenBackAsRead = true;
        return TNumberFault::None;
    }
    if (Text == "NAN") {
        Value = std::numeric_limits<float>::quiet_NaN();
        WrittenBackAsRead = true;
        return TNumberFault::None;
    }

    // [-] digits [separator digits] [E digits]
    const size_t n = Text.size();
    size_t i = 0;
    const bool negative = n > 0 && Text[0] == '-';
    i += negative;
    const size_t integerStart = i;
    std::uint64_t integer = 0;
    for (; i < n && IsDigit(Text[i]); ++i)
        integer = integer * 10 + static_cast<unsigned>(Text[i] - '0');  // only used up to 9 digits
    const size_t integerDigits = i - integerStart;
    size_t separatorAt = std::string_view::npos, fractionDigits = 0;
    std::uint64_t fraction = 0;
    if (i < n && IsSeparator(Text[i], Separator)) {
        separatorAt = i++;
        const size_t start = i;
        for (; i < n && IsDigit(Text[i]); ++i)
            fraction = fraction * 10 + static_cast<unsigned>(Text[i] - '0');
        fractionDigits = i - start;
        if (fractionDigits == 0)
            return TNumberFault::NotANumber;
    }
    size_t exponentAt = std::string_view::npos, exponentDigits = 0;
    if (i < n && Text[i] == 'E') {
        exponentAt = i++;
        const size_t start = i;
        while (i < n && IsDigit(Text[i]))
            ++i;
        exponentDigits = i - start;
        if (exponentDigits == 0)
            return TNumberFault::NotANumber;
    }
    if (i != n || integerDigits == 0 || integerDigits > MostDigits || fractionDigits > MostDigits)
        return TNumberFault::NotANumber;
    const bool exponentForm = exponentAt != std::string_view::npos;
    if (!exponentForm && fractionDigits != 9)
        return TNumberFault::NineDecimals;
    if (exponentDigits > 3)
        return TNumberFault::OutOfRange;
    const char separator = separatorAt != std::string_view::npos ? Text[separatorAt] : Separator;

    float value;
    if (!exponentForm && integerDigits <= 9) {
        // The usual line: the text is N / 10^9 with N below 10^18, converted through a double.
        const std::uint64_t scaled = integer * 1000000000u + fraction;
        value = scaled == 0 ? 0.0f : static_cast<float>(static_cast<double>(scaled) / 1e9);
        if (integer == 0 && integerDigits == 1) {
            // Below 1, the usual number of a step: checked without writing the text.
            WrittenBackAsRead = WrittenBackBelowOne(value, scaled, negative);
            Value = negative ? -value : value;
            return TNumberFault::None;
        }
    } else {
        // Long integer parts and the exponent form: the magnitude converted from the text with
        // a point for its separator (the exponent has no sign: nothing is too small).
        std::string normal(Text.substr(negative));
        if (separatorAt != std::string_view::npos)
            normal[separatorAt - negative] = '.';
        double exact = 0;
        const auto result = std::from_chars(normal.data(), normal.data() + normal.size(), exact);
        value = static_cast<float>(exact);
        if (result.ec != std::errc() || std::isinf(value))
            return TNumberFault::OutOfRange;
    }
    if (negative)
        value = -value;
    WrittenBackAsRead = WrittenBack(value, Text, separator);
    Value = value;
    return TNumberFault::None;
}

namespace {

// The steps of a section while it is read. Where their number is known beforehand they go
// straight into a scan of that size; otherwise into blocks of 1 MiB taken from the system and
// given back one by one as the steps move into the scan, so that reading needs hardly more
// memory than the scan itself (a growing array would need up to three times as much).
class TStepStore {
public:
    TStepStore() = default;
    TStepStore(const TStepStore&) = delete;
    TStepStore& operator=(const TStepStore&) = delete;
    ~TStepStore()
    {
        for (TScanStep* block : blocks)
            if (block)
                platform::ReturnMemoryBlock(block, BlockBytes);
    }

    // The section is expected to hold `count` steps.
    void Expect(std::uint64_t count)
    {
        if (count > platform::AvailableMemory() / sizeof(TScanStep))
            throw platform::EOutOfMemory();
        Reserve(direct, count);
    }

    void Add(const TScanStep& step)
    {
        if (direct.size() < direct.capacity()) {
            direct.push_back(step);
            return;
        }
        if (used == BlockSteps)
            Grow();
        blocks.back()[used++] = step;
    }

    std::uint64_t Size() const
    {
        return direct.size() + (blocks.empty() ? 0 : (blocks.size() - 1) * BlockSteps + used);
    }

    TLicz Take()
    {
        TLicz steps;
        steps.swap(direct);
        if (blocks.empty())
            return steps;
        Reserve(steps, Size() + steps.size());
        for (size_t b = 0; b < blocks.size(); ++b) {
            const size_t count = b + 1 == blocks.size() ? used : BlockSteps;
            steps.insert(steps.end(), blocks[b], blocks[b] + count);
            platform::ReturnMemoryBlock(std::exchange(blocks[b], nullptr), BlockBytes);
        }
        blocks.clear();
        used = BlockSteps;
        return steps;
    }

private:
    static void Reserve(TLicz& steps, std::uint64_t count)
    {
        try {
            steps.reserve(count);
        } catch (const std::bad_alloc&) {
            throw platform::EOutOfMemory();
        } catch (const std::length_error&) {
            throw platform::EOutOfMemory();
        }
    }

    static constexpr size_t BlockSteps = size_t(1) << 17;
    static constexpr size_t BlockBytes = BlockSteps * sizeof(TScanStep);

    void Grow()
    {
        // Memory is checked block by block as it is taken: a scan too large for the memory is
        // refused instead of driving the system into its out-of-memory killer.
        if (platform::AvailableMemory() < 4 * BlockBytes)
            throw platform::EOutOfMemory();
        blocks.reserve(blocks.size() + 1);
        void* block = platform::TakeMemoryBlock(BlockBytes);
        if (!block)
            throw platform::EOutOfMemory();
        blocks.push_back(static_cast<TScanStep*>(block));
        used = 0;
    }

    TLicz direct;
    std::vector<TScanStep*> blocks;
    size_t used = BlockSteps;
};

std::string Quoted(std::string_view text)
{
    return '"' + platform::TerminalText(text) + '"';
}

class TDirectiveReader {
public:
    TDirectiveReader(std::string_view name, char separator, const TStepCounts* expected)
        : name(name), separator(separator), expected(expected)
    {
        if (expected)
            store.Expect(expected->Sun);
    }

    // One line, without its ending.
    void Line(std::string_view text)
    {
        ++line;
        switch (section) {
        case TSection::None:
            // An editor's byte order mark is invisible to the one reading the message.
            if (text == "\xEF\xBB\xBF[Sun]")
                Fail(line, "expected \"[Sun]\" without a byte order mark before it");
            if (text != "[Sun]")
                Fail(line, "expected \"[Sun]\"");
            section = TSection::Sun;
            sectionLine = line;
            return;
        case TSection::Sun:
            if (text == "[Sensor]") {
                if (store.Size() == 0)
                    Fail(sectionLine, "section \"[Sun]\" is empty");
                scheme.SunScan = store.Take();
                scheme.SunWrittenBack = writtenBack;
                writtenBack = true;
                if (expected)
                    store.Expect(expected->Sensor);
                section = TSection::Sensor;
                sectionLine = line;
                return;
            }
            if (!text.empty() && text[0] == '[')
                Fail(line, "expected \"[Sensor]\"");
            Step(text);
            return;
        case TSection::Sensor:
            if (!text.empty() && text[0] == '[')
                Fail(line, "expected a step, not " + Quoted(text));
            Step(text);
            return;
        }
    }

    TScheme Finish()
    {
        if (section == TSection::None)
            Fail(1, "expected \"[Sun]\"");
        if (section == TSection::Sun)
            Fail(line + 1, "the file ends before \"[Sensor]\"");
        if (store.Size() == 0)
            Fail(sectionLine, "section \"[Sensor]\" is empty");
        scheme.SensorScan = store.Take();
        scheme.SensorWrittenBack = writtenBack;
        return std::move(scheme);
    }

    [[noreturn]] void Fail(std::uint64_t at, const std::string& what) const
    {
        throw EDirectiveError(platform::TerminalText(name) + ", line " + std::to_string(at) + ": " + what);
    }

    std::uint64_t LineNumber() const { return line; }

private:
    enum class TSection { None, Sun, Sensor };

    void Step(std::string_view text)
    {
        if (text.empty())
            Fail(line, "an empty line");
        // A grid's steps come in runs of equal lines: the whole line again is its step again.
        if (text == last) {
            store.Add(lastStep);
            return;
        }
        const size_t space = text.find(' ');
        if (space == std::string_view::npos || space == 0 || space + 1 == text.size() ||
            text.find(' ', space + 1) != std::string_view::npos)
            Fail(line, "a step needs two numbers separated by one space");
        TScanStep step;
        Number(text.substr(0, space), step.Vertical);
        Number(text.substr(space + 1), step.Horizontal);
        store.Add(step);
        last.assign(text);
        lastStep = step;
    }

    void Number(std::string_view text, float& value)
    {
        bool back;
        switch (ReadStepNumber(text, separator, value, back)) {
        case TNumberFault::None:
            writtenBack = writtenBack && back;
            return;
        case TNumberFault::NotANumber:
            Fail(line, "not a number: " + Quoted(text));
        case TNumberFault::NineDecimals:
            Fail(line, "a number needs nine decimals: " + Quoted(text));
        case TNumberFault::OutOfRange:
            Fail(line, "number out of range: " + Quoted(text));
        }
    }

    std::string_view name;
    char separator;
    const TStepCounts* expected;
    std::string last;  // the last step line read, whole, and its step
    TScanStep lastStep{};
    std::uint64_t line = 0;
    TSection section = TSection::None;
    std::uint64_t sectionLine = 0;
    TStepStore store;
    bool writtenBack = true;
    TScheme scheme;
};

std::string_view WithoutCarriageReturn(std::string_view line)
{
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    return line;
}

constexpr size_t ChunkSize = 1 << 18;

// The steps of each section of a regular file, counted from its lines ("[Sensor]" being the
// first line after the first that starts with "["); the file is then read again from its start.
TStepCounts CountSteps(platform::TFileReader& file)
{
    const std::unique_ptr<char[]> buffer(new char[ChunkSize]);
    std::uint64_t lines = 0, sensorLine = 0;
    bool lineStart = true;
    char lastByte = '\n';
    while (const size_t got = file.Read(buffer.get(), ChunkSize)) {
        const char* p = buffer.get();
        const char* const end = p + got;
        while (p < end) {
            if (lineStart && *p == '[' && lines > 0 && sensorLine == 0)
                sensorLine = lines + 1;
            const void* found = std::memchr(p, '\n', static_cast<size_t>(end - p));
            lineStart = found != nullptr;
            if (!found)
                break;
            ++lines;
            p = static_cast<const char*>(found) + 1;
        }
        lastByte = end[-1];
    }
    file.Rewind();
    lines += lastByte != '\n';
    if (sensorLine == 0)
        return {lines > 1 ? lines - 1 : 0, 0};
    return {sensorLine - 2, lines - sensorLine};
}

}  // namespace

namespace {

platform::EOutOfMemory OutOfMemoryReading(std::string_view name)
{
    return platform::EOutOfMemory("Out of memory reading " + std::string(name));
}

TScheme ReadWhole(std::string_view Name, const TReadFunction& read, char Separator, const TStepCounts* Expected)
{
    TDirectiveReader reader(Name, Separator, Expected);
    const std::unique_ptr<char[]> buffer(new char[ChunkSize]);
    size_t kept = 0;  // bytes of an unfinished line at the start of the buffer
    for (;;) {
        const size_t got = read(buffer.get() + kept, ChunkSize - kept);
        if (got == 0)
            break;
        const size_t end = kept + got;
        size_t start = 0;
        while (const void* found = std::memchr(buffer.get() + start, '\n', end - start)) {
            const size_t stop = static_cast<size_t>(static_cast<const char*>(found) - buffer.get());
            reader.Line(WithoutCarriageReturn({buffer.get() + start, stop - start}));
            start = stop + 1;
        }
        if (start == 0 && end == ChunkSize) {
            // So many bytes without a line ending are no line of the file, whatever they hold.
            reader.Fail(reader.LineNumber() + 1, "a line too long");
        }
        std::memmove(buffer.get(), buffer.get() + start, end - start);
        kept = end - start;
    }
    if (kept > 0)
        reader.Line(WithoutCarriageReturn({buffer.get(), kept}));
    return reader.Finish();
}

}  // namespace

TScheme ReadDirective(std::string_view Name, const TReadFunction& read, char Separator, const TStepCounts* Expected)
{
    // The steps read so far are given back before the message is made.
    try {
        return ReadWhole(Name, read, Separator, Expected);
    } catch (const platform::EOutOfMemory&) {
        throw OutOfMemoryReading(Name);
    } catch (const std::bad_alloc&) {
        throw OutOfMemoryReading(Name);
    }
}

TScheme DirectiveFromText(std::string_view Name, std::string_view Text, char Separator)
{
    return ReadDirective(
        Name,
        [&](char* buffer, size_t size) {
            const size_t count = Text.copy(buffer, size);
            Text.remove_prefix(count);
            return count;
        },
        Separator);
}

TScheme LoadDirectiveFile(const std::string& Path, char Separator, bool RegularOnly)
{
    platform::TFileReader file(Path, RegularOnly);
    // Every line holds at most LongestStepLine bytes, so the file's size tells how many steps it
    // has at least: a file that cannot fit is refused before a step is read.
    if (file.Size() / LongestStepLine * sizeof(TScanStep) > platform::AvailableMemory())
        throw OutOfMemoryReading(Path);
    // A regular file is counted first, so that each scan is made at its size at once.
    TStepCounts counts;
    if (file.Regular()) {
        try {
            counts = CountSteps(file);
        } catch (const std::bad_alloc&) {
            throw OutOfMemoryReading(Path);
        }
    }
    return ReadDirective(
        Path, [&](char* buffer, size_t size) { return file.Read(buffer, size); }, Separator,
        file.Regular() ? &counts : nullptr);
}

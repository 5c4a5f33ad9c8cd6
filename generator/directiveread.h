#pragma once
// Reading a directive file back: the two scans of a scheme, as Trasownik writes them.
//
// The file is "[Sun]", a step line per light step, "[Sensor]", a step line per sensor step; a
// step line is two numbers joined by one space, each in a form the writer uses ("0,055555556",
// "16777,218800000", "5,55555533E9", "INF", "-INF", "NAN"). Lines may end in CR LF or LF, the
// last one may have no ending, and a number's decimal separator may be ",", "." or the locale's
// own. Anything else is refused with an EDirectiveError naming the file and the line.

#include "generator/scan.h"
#include "platform/errors.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// A directive file that does not read: "<file>, line <n>: <what is wrong>", the file's name and
// texts escaped and shortened as the command line shows texts of the user.
class EDirectiveError : public platform::Exception {
public:
    using platform::Exception::Exception;
};

// Both scans of a scheme as read.
struct TScheme {
    TLicz SunScan;
    TLicz SensorScan;
    // Whether every number of the section is in the very form the writer gives its value, so
    // that writing the scan again gives back the same text (up to the decimal separator).
    bool SunWrittenBack = true;
    bool SensorWrittenBack = true;
};

// Fills up to `size` bytes of `buffer` with the next bytes of the file and returns how many;
// 0 at the end of the file. Raises its own errors.
using TReadFunction = std::function<std::size_t(char* buffer, std::size_t size)>;

// How many steps each section holds, where this is known before reading (a regular file is
// counted once first): each scan is then made at its size at once.
struct TStepCounts {
    std::uint64_t Sun = 0, Sensor = 0;
};

// Reads a whole directive file as it streams in; `Name` is the file as messages name it. Memory
// grows with the steps only; when it runs short the reading stops with "Out of memory reading
// <name>" (platform::EOutOfMemory). A line of 256 KiB or more is "a line too long". `Expected`
// counts are a hint: wrong ones cost memory, not results.
TScheme ReadDirective(std::string_view Name, const TReadFunction& read, char Separator,
                      const TStepCounts* Expected = nullptr);

// The same for a text already in memory.
TScheme DirectiveFromText(std::string_view Name, std::string_view Text, char Separator);

// Reads the file at `Path`: "Cannot open file <path>: <why>" when it cannot be opened (no such
// file, permission denied, it is a folder...), "Cannot read file <path>: <why>" when reading
// fails, "<path> is a socket, not a file". A file too large for the memory is refused with "Out
// of memory reading <path>" before its steps are read. `RegularOnly` refuses pipes and devices
// before opening them, "<path> is a named pipe, not a file" (the window must not wait for a
// writer that never comes).
TScheme LoadDirectiveFile(const std::string& Path, char Separator, bool RegularOnly = false);

// What is wrong with one number of a step line.
enum class TNumberFault {
    None,
    NotANumber,    // not a number of any form the file uses
    NineDecimals,  // a number without an exponent must have exactly nine decimals
    OutOfRange,    // beyond the range of 32-bit floats
};

// Reads one number of a step line; ",", "." and `Separator` all serve as decimal separator.
// Where a float is written by the writer as exactly this text, Value is that float (the nearest
// one to the text, or its neighbour when rounding the text's exact value would miss it), and
// WrittenBack is set; otherwise Value is the float nearest to the text.
TNumberFault ReadStepNumber(std::string_view Text, char Separator, float& Value, bool& WrittenBack);

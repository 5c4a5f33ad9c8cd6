// Feeds arbitrary files to the directive file's reader. What must hold for every file:
// - it is read, or refused with a directive error naming the file ("a.dyr, line N: ...");
// - what was read, written and read again, is written the same (the writer's text is stable);
// - where every number was in the writer's own form, writing gives back the file itself, up
//   to line endings and decimal separators;
// - a grid found behind a scan makes a scan that is written exactly as the scan read.

#include "generator/directive.h"
#include "generator/directiveread.h"
#include "generator/scangrid.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

// The file as the writer would have written it: CR LF after every line, "," as separator.
std::string Normalised(std::string_view text)
{
    std::string normal;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        for (char c : line)
            normal += c == '.' || c == ';' ? ',' : c;
        normal += "\r\n";
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
    return normal;
}

void CheckGrid(const TLicz& scan, bool writtenBack)
{
    const auto grid = ScanGrid(scan, ',', writtenBack);
    if (!grid)
        return;
    TLicz again;
    GenerateScan(again, *grid, ',');
    if (DirectiveText(again, again, ',') != DirectiveText(scan, scan, ','))
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    TScheme scheme;
    try {
        // ";" stands for a locale's own separator.
        scheme = DirectiveFromText("a.dyr", text, ';');
    } catch (const EDirectiveError& error) {
        if (std::strncmp(error.what(), "a.dyr, line ", 12) != 0)
            std::abort();
        return 0;
    }
    if (scheme.SunScan.empty() || scheme.SensorScan.empty())
        std::abort();

    const std::string written = DirectiveText(scheme.SunScan, scheme.SensorScan, ',');
    const TScheme again = DirectiveFromText("b.dyr", written, ',');
    if (DirectiveText(again.SunScan, again.SensorScan, ',') != written)
        std::abort();
    if (scheme.SunWrittenBack && scheme.SensorWrittenBack && written != Normalised(text))
        std::abort();

    CheckGrid(scheme.SunScan, scheme.SunWrittenBack);
    CheckGrid(scheme.SensorScan, scheme.SensorWrittenBack);
    ScanCover(scheme.SunScan);
    return 0;
}

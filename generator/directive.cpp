/*
 * Lays out both scans as the directive file's text in one fixed buffer, so its own memory use does
 * not grow with the scans. WriteDirective alone decides the layout; DirectiveText gathers its
 * pieces into a string, and SaveDirectiveFile passes them on to the file being saved.
 */
#include "generator/directive.h"

#include "generator/numbertext.h"

#include <array>

namespace {

constexpr size_t PieceSize = 64 * 1024;
// Two numbers, the space between them, CR and LF.
constexpr size_t LongestLine = 2 * NumberTextCapacity + 3;  // also longer than "[Sensor]"

// Keeps a reference to `write`, which must outlive it. The buffer is reused after each piece, so a
// receiver has to use or copy the bytes during the call.
class TPieces {
public:
    explicit TPieces(const platform::TWriteFunction& write) : write(write) {}

    void Line(std::string_view text)
    {
        Room();
        used += text.copy(buffer.data() + used, text.size());
        used += std::string_view("\r\n").copy(buffer.data() + used, 2);
    }

    void Step(const TScanStep& step, char separator)
    {
        Room();
        char* p = buffer.data() + used;
        char* const start = p;
        p += FormatNumber(step.Vertical, separator, p);
        *p++ = ' ';
        p += FormatNumber(step.Horizontal, separator, p);
        *p++ = '\r';
        *p++ = '\n';
        used += static_cast<size_t>(p - start);
    }

    void Flush()
    {
        if (used > 0)
            write({buffer.data(), used});
        used = 0;
    }

private:
    // Hands the buffer over once it is full; a line always fits after it.
    void Room()
    {
        // At exactly PieceSize bytes there is still room for LongestLine more, so a piece may
        // slightly exceed 64 KiB but the buffer cannot overflow.
        if (used > PieceSize)
            Flush();
    }

    const platform::TWriteFunction& write;
    std::array<char, PieceSize + LongestLine> buffer;
    size_t used = 0;
};

}  // namespace

void WriteDirective(const TLicz& SunScan, const TLicz& SensorScan, char Separator,
                    const platform::TWriteFunction& write)
{
    TPieces pieces(write);
    pieces.Line("[Sun]");
    for (const TScanStep& step : SunScan)
        pieces.Step(step, Separator);
    pieces.Line("[Sensor]");
    for (const TScanStep& step : SensorScan)
        pieces.Step(step, Separator);
    // Hands over the last, partly filled piece; the destructor does not, so without this call the
    // file's end would be lost.
    pieces.Flush();
}

std::string DirectiveText(const TLicz& SunScan, const TLicz& SensorScan, char Separator)
{
    // The reservation is an estimate: its 32 extra bytes cover the two headings, 17 bytes with
    // their line endings, and longer step lines merely make the string grow.
    std::string text;
    // Typical lines are 25 bytes ("0,046783626 0,000000000" and CR LF).
    text.reserve((SunScan.size() + SensorScan.size()) * 26 + 32);
    WriteDirective(SunScan, SensorScan, Separator, [&](std::string_view piece) { text += piece; });
    return text;
}

void SaveDirectiveFile(const std::string& path, const TLicz& SunScan, const TLicz& SensorScan,
                       char Separator, platform::TPipeWait pipeWait)
{
    platform::SaveToFile(
        path,
        [&](const platform::TWriteFunction& write) { WriteDirective(SunScan, SensorScan, Separator, write); },
        pipeWait);
}

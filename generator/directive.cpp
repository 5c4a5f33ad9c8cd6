#include "generator/directive.h"

#include "generator/numbertext.h"
#include "platform/savefile.h"

namespace {

void AppendSection(std::string& text, const char* header, const TLicz& scan, char separator)
{
    text += header;
    text += "\r\n";
    char line[2 * NumberTextCapacity + 3];
    for (const TScanStep& step : scan) {
        char* p = line;
        p += FormatNumber(step.Vertical, separator, p);
        *p++ = ' ';
        p += FormatNumber(step.Horizontal, separator, p);
        *p++ = '\r';
        *p++ = '\n';
        text.append(line, p);
    }
}

}  // namespace

std::string DirectiveText(const TLicz& SunScan, const TLicz& SensorScan, char Separator)
{
    std::string text;
    // Typical lines are 25 bytes ("0,046783626 0,000000000" and CR LF).
    text.reserve((SunScan.size() + SensorScan.size()) * 26 + 32);
    AppendSection(text, "[Sun]", SunScan, Separator);
    AppendSection(text, "[Sensor]", SensorScan, Separator);
    return text;
}

void SaveDirectiveFile(const std::string& path, const TLicz& SunScan, const TLicz& SensorScan,
                       char Separator)
{
    platform::SaveToFile(path, DirectiveText(SunScan, SensorScan, Separator));
}

/*
 * Walks a dropped text line by line and turns each line into a path, giving up at the first that
 * yields none. DroppedFiles passes on only non-empty lines, as LocalPath reads the first character
 * unchecked, and takes an empty answer as refusal.
 */
#include "platform/filedrop.h"

namespace platform {

namespace {

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The path of one line, or an empty text when the line names no local file.
std::string LocalPath(std::string_view line)
{
    if (line.front() == '/')
        return std::string(line);
    constexpr std::string_view scheme = "file://";
    if (line.substr(0, scheme.size()) != scheme)
        return {};
    std::string_view rest = line.substr(scheme.size());
    const size_t slash = rest.find('/');
    if (slash == std::string_view::npos)
        return {};
    const std::string_view host = rest.substr(0, slash);
    if (!host.empty() && host != "localhost")
        return {};
    rest = rest.substr(slash);
    std::string path;
    for (size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] != '%') {
            path += rest[i];
            continue;
        }
        // Both digits must lie inside the text, so a "%" or "%2" at the end is refused. "%20"
        // gives 2 and 0, so 2 * 16 + 0 = 32, a space.
        const int high = i + 2 < rest.size() ? HexValue(rest[i + 1]) : -1;
        const int low = high >= 0 ? HexValue(rest[i + 2]) : -1;
        // "%00" is refused too: a zero byte would end the path early wherever it is read as a C
        // string.
        if (low < 0 || (high == 0 && low == 0))
            return {};
        path += char(high * 16 + low);
        i += 2;
    }
    return path;
}

}  // namespace

std::vector<std::string> DroppedFiles(std::string_view text)
{
    std::vector<std::string> paths;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // With no LF left, the line above took the whole rest, and emptying the text ends the
        // loop.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty() || line.front() == '#')
            continue;
        std::string path = LocalPath(line);
        if (path.empty())
            return {};
        paths.push_back(std::move(path));
    }
    return paths;
}

}  // namespace platform

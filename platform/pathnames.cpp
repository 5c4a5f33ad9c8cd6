/*
 * Splits, converts and completes path names as plain text; only OutputFileName asks the file
 * system anything. The extension helpers build on ExtractFileName, so a dot in a folder's name
 * never counts as an extension.
 */
#include "platform/pathnames.h"

#include <algorithm>
#include <filesystem>

namespace platform {

std::string ExtractFilePath(std::string_view path)
{
    // Without a separator rfind gives npos, and npos + 1 wraps to 0, so the folder part is empty.
    return std::string(path.substr(0, path.rfind(PathDelimiter) + 1));
}

std::string ExtractFileName(std::string_view path)
{
    return std::string(path.substr(path.rfind(PathDelimiter) + 1));
}

std::string SystemPath(std::string_view path)
{
    std::string result(path);
    std::replace(result.begin(), result.end(), '\\', PathDelimiter);
    return result;
}

std::string IncludeTrailingPathDelimiter(std::string folder)
{
    if (!folder.empty() && folder.back() != PathDelimiter)
        folder += PathDelimiter;
    return folder;
}

std::string WithDefaultExtension(std::string name, std::string_view extension)
{
    if (!extension.empty() && ExtractFileName(name).find('.') == std::string::npos)
        name.append(".").append(extension);
    return name;
}

std::string OutputFileName(std::string name, std::string_view extension)
{
    std::error_code error;
    // The error_code form does not throw; a missing file simply does not exist and gets the
    // extension.
    const auto status = std::filesystem::status(name, error);
    if (name == "-" || (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status) &&
                        !std::filesystem::is_directory(status)))
        return name;
    return WithDefaultExtension(std::move(name), extension);
}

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

}  // namespace

std::optional<std::string> PercentDecoded(std::string_view text, bool strict)
{
    std::string bytes;
    bytes.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // Both digits must lie within the text, so a final "%4" is no escape.
        const bool escape =
            text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0;
        if (!escape) {
            if (strict && text[i] == '%')
                return std::nullopt;
            bytes += text[i];
            continue;
        }
        // "%41" gives 4 * 16 + 1 = 65, the letter A.
        const char byte = char(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
        if (strict && byte == '\0')
            return std::nullopt;
        bytes += byte;
        // Skips the digits; decoded bytes are not decoded again, so "%2541" becomes "%41".
        i += 2;
    }
    return bytes;
}

}  // namespace platform

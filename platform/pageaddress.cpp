/*
 * Turns a link found in a page into a local path and fragment, sorts files by their first bytes,
 * and builds small HTML pages around a picture or a message. ResolveAddress trims the link,
 * refuses schemes and hosts it cannot follow, cuts off fragment and query, decodes what is left
 * and has NormalPath fold it. KindOfFile separates pages, pictures and files that are not shown;
 * the page builders return finished HTML, with the file's name escaped for the place it stands in.
 * Nothing here opens a file or keeps state between calls.
 */
#include "platform/pageaddress.h"

#include "platform/pathnames.h"
#include "platform/utf8.h"

#include <string_view>
#include <vector>

namespace platform {

namespace {

// The scheme an address starts with ("http", "file"), lower case; empty for a path.
std::string SchemeOf(std::string_view address)
{
    // A scheme has two letters at least: "C:" starts a drive's path, not an address.
    const size_t colon = address.find(':');
    if (colon == std::string_view::npos || colon < 2)
        return {};
    std::string scheme;
    for (size_t i = 0; i < colon; ++i) {
        const char c = address[i];
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        const bool other = (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
        if (!letter && !(other && i > 0))
            return {};  // a ":" inside a path, not a scheme
        // Lower case lets "FILE:" compare equal to "file"; the length stays the same, so the
        // caller can still cut the prefix by count.
        scheme += char(letter && c < 'a' ? c - 'A' + 'a' : c);
    }
    return scheme;
}

// The result is a view into the caller's text and must not outlive it; text of blanks alone gives
// an empty view.
std::string_view Trimmed(std::string_view text)
{
    const char* blanks = " \t\n\r\f";
    const size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// The text as HTML shows it literally: markup characters escaped, bytes that are not UTF-8 shown
// as the replacement character.
std::string HtmlText(std::string_view text)
{
    std::string out;
    for (size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80) {
            switch (byte) {
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '&': out += "&amp;"; break;
            case '"': out += "&quot;"; break;
            // Control characters, line breaks and tabs included, become "?".
            default: out += char(byte < 0x20 || byte == 0x7f ? '?' : byte);
            }
            ++i;
            continue;
        }
        const size_t length = SequenceLength(text.substr(i));
        if (length == 0) {
            // Only one byte is skipped, so a whole character right after a broken byte is still
            // shown.
            AppendUtf8(out, 0xfffd);
            ++i;
        } else {
            out.append(text.substr(i, length));
            i += length;
        }
    }
    return out;
}

bool StartsWithPolish(const char* locale)
{
    // The third character keeps out longer codes that merely begin with "pl". The checks run left
    // to right and stop at the terminator, so a shorter string is not read past its end.
    return locale[0] == 'p' && locale[1] == 'l' && (locale[2] == '\0' || locale[2] == '_' || locale[2] == '.' || locale[2] == '@');
}

}  // namespace

// Folds empty, "." and ".." parts by keeping a stack of names: "/a/./b/../c" becomes "/a/c". The
// result always starts with "/", even for a relative or empty path.
std::string NormalPath(const std::string& path)
{
    std::vector<std::string_view> parts;
    const std::string_view text(path);
    for (size_t start = 0; start <= text.size();) {
        size_t end = text.find('/', start);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view part = text.substr(start, end - start);
        if (part == "..") {
            // A ".." at the root is dropped, so "/../x" gives "/x".
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    std::string normal;
    for (const std::string_view part : parts) {
        normal += '/';
        normal += part;
    }
    // A path that ended in a folder ("/a/b/", "/a/.") keeps saying so.
    const bool folder = !text.empty() && (text.back() == '/' || text.ends_with("/.") || text.ends_with("/.."));
    // An empty stack means the root, which gets its single "/" here.
    if (normal.empty() || folder)
        normal += '/';
    return normal;
}

// Gives nothing for a blank link, another scheme or another computer.
std::optional<TPageAddress> ResolveAddress(const std::string& from, const std::string& address)
{
    std::string_view rest = Trimmed(address);
    if (rest.empty())
        return std::nullopt;
    const std::string scheme = SchemeOf(rest);
    if (scheme == "file") {
        rest.remove_prefix(5);
        if (rest.starts_with("//")) {
            // Only this computer: no host, or "localhost".
            rest.remove_prefix(2);
            // Nine characters are the host name alone, so the "/" that starts the path stays.
            if (rest.starts_with("localhost/"))
                rest.remove_prefix(9);
            else if (!rest.starts_with('/'))
                return std::nullopt;
        }
        if (!rest.starts_with('/'))
            return std::nullopt;
    } else if (!scheme.empty() || rest.starts_with("//")) {
        return std::nullopt;
    }

    TPageAddress target;
    // The fragment goes before the query, since a "?" after "#" belongs to the fragment. Decoding
    // waits until both are cut: "a%23b.html#top" names the file "a#b.html" and the place "top".
    if (const size_t hash = rest.find('#'); hash != std::string_view::npos) {
        target.fragment = *PercentDecoded(rest.substr(hash + 1));
        rest = rest.substr(0, hash);
    }
    rest = rest.substr(0, rest.find('?'));
    const std::string path = *PercentDecoded(rest);
    // A link such as "#top" stays in the current file, whose path is taken over unchanged.
    if (path.empty())
        target.file = from;
    else if (path.front() == '/')
        target.file = NormalPath(path);
    else
        target.file = NormalPath(ExtractFilePath(from) + path);
    return target;
}

// The first value that is set and not empty decides alone: "C" in lcAll gives false even when lang
// is "pl_PL".
bool ReadsPolish(const char* lcAll, const char* lcMessages, const char* lang)
{
    for (const char* locale : {lcAll, lcMessages, lang})
        if (locale && *locale)
            return StartsWithPolish(locale);
    return false;
}

namespace {

// Only the file name is escaped; title and why go in as they are and must already be valid HTML.
std::string PlainPage(const char* title, const char* why, const std::string& file)
{
    return std::string("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>") + title +
           "</title></head><body style=\"margin:12px;font-family:sans-serif;font-size:13px\"><h1 "
           "style=\"font-size:16px\">" +
           title + "</h1><p>" + why + "</p><p style=\"word-wrap:break-word\">" + HtmlText(file) + "</p></body></html>";
}

}  // namespace

TFileKind KindOfFile(std::string_view bytes)
{
    // This test has to come first: a PNG has zero bytes right after its signature and would
    // otherwise count as unshown.
    if (bytes.starts_with("\x89PNG\r\n\x1a\n"))
        return TFileKind::Picture;
    // JPEG and GIF pictures; any other binary file has a zero byte near its start (a text never has).
    if (bytes.starts_with("\xff\xd8\xff") || bytes.starts_with("GIF87a") || bytes.starts_with("GIF89a") ||
        bytes.substr(0, 4096).find('\0') != std::string_view::npos)
        return TFileKind::Unshown;
    // Empty input ends up here too.
    return TFileKind::Page;
}

std::string PicturePage(const std::string& file)
{
    // The picture's address as a "file:" URL, every byte but letters, digits and "/" escaped, so
    // that no name can end the attribute or be read as a query or a place.
    std::string address = "file://";
    for (const char c : file) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') || byte == '/' ||
            byte == '.' || byte == '-' || byte == '_') {
            address += c;
        } else {
            static const char digits[] = "0123456789ABCDEF";
            // The high half of the byte comes first: a space, 0x20, becomes "%20".
            address += '%';
            address += digits[byte >> 4];
            address += digits[byte & 15];
        }
    }
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + HtmlText(ExtractFileName(file)) +
           "</title></head><body style=\"margin:0\"><img src=\"" + address + "\"></body></html>";
}

std::string UnshownPage(const std::string& file, bool polish)
{
    return PlainPage(polish ? "Tego pliku nie można tu pokazać" : "This file cannot be shown here",
                     polish ? "To nie strona ani obraz PNG:" : "It is neither a page nor a PNG picture:", file);
}

std::string UnreadablePage(const std::string& file, bool polish)
{
    return PlainPage(polish ? "Nie można wczytać strony" : "The page cannot be read",
                     polish ? "Pliku nie ma albo nie da się go odczytać:" : "The file is missing or cannot be read:", file);
}

}  // namespace platform

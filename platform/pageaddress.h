#pragma once
// Where the pages of the HTML view may come from, and what it reads of them: one folder (the
// home, in normal use the disc's root) and the files below it, compared as the system resolves
// them; addresses written in the pages turned into files; the sizes the view reads at most; the
// plain page shown for a page that cannot be read. No toolkit here.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// What the view reads at most. A larger page, style sheet or picture is taken as unreadable, so
// that a damaged or foreign file on the disc cannot make the menu wait or run out of memory.
inline constexpr std::size_t MaxPageBytes = std::size_t(4) << 20;
inline constexpr std::size_t MaxStyleBytes = std::size_t(1) << 20;
inline constexpr std::size_t MaxPictureBytes = std::size_t(16) << 20;
inline constexpr long MaxPicturePixels = 4096L * 4096L;
// Style sheets one page may read (its links and their imports together): a sheet that imports
// itself stops here.
inline constexpr int MaxStyleSheets = 32;

// A file named by an address, and the place within it.
struct TPageAddress {
    std::string file;      // a full path, "." and ".." worked out as text
    std::string fragment;  // after "#", decoded; empty when there is none
};

// The path with doubled "/" made single and "." and ".." worked out as text ("/a/./b/../c" is
// "/a/c"); ".." at the root stays at the root. The path must be a full one.
std::string NormalPath(const std::string& path);

// An address written in a page (a link, a picture, a style sheet) as the file it names: a path
// relative to the folder of `from` (the file that holds the address), a full path, or a "file:"
// URL of this computer; "%" escapes decoded, a query ("?...") dropped, a bare "#name" naming a
// place in `from` itself. Nothing for an address of any other kind (another scheme such as
// "http:", "data:" or "javascript:", a host, an empty address).
std::optional<TPageAddress> ResolveAddress(const std::string& from, const std::string& address);

// Whether the path is a full one on this system: "/..." here, on Windows a drive's "C:\..." or
// a share's "\\host\share\...".
bool IsFullPath(const std::string& path);

// The home folder: the one folder whose files, and the files of its subfolders, the view may
// read. It is compared as the system resolves it (symbolic links followed), so a link inside it
// that leads out of it does not take the view along.
class TPageHome {
public:
    // No home: nothing may be read.
    TPageHome() = default;
    // The folder resolved now; a folder that cannot be resolved (missing, empty text) gives no home.
    explicit TPageHome(const std::string& folder);

    bool Set() const { return !m_folder.empty(); }
    // The resolved folder, ending in the system's separator; empty without a home.
    const std::string& Folder() const { return m_folder; }

    // The file to read for a full path of this system ("/a/b"; on Windows "C:\a\b" or
    // "\\host\share\b"), when the view may read it: the file resolved, when it exists and lies in
    // the home folder or below (on Windows compared without regard to case); the path with "."
    // and ".." worked out, when it does not exist but the nearest folder above it that does,
    // resolved, lies there (the view then says that the page cannot be read). Nothing for
    // anything else, and for everything without a home.
    std::optional<std::string> Admit(const std::string& path) const;

private:
    bool Inside(const std::string& resolved) const;

    std::string m_folder;
};

// The whole of a regular file of at most `limit` bytes; nothing when it cannot be read, is not a
// regular file, or is larger.
std::optional<std::string> ReadLimited(const std::string& file, std::size_t limit);

// Whether the user reads Polish: on Windows the user's language of the system's texts is Polish;
// elsewhere the first of LC_ALL, LC_MESSAGES and LANG that is set names a Polish locale ("pl",
// "pl_PL.UTF-8"...).
bool UserReadsPolish();
bool ReadsPolish(const char* lcAll, const char* lcMessages, const char* lang);

// What a file's bytes are to the view: a page (HTML, or any text), a PNG picture, which it
// shows alone, or something it cannot show (another kind of picture, a binary file).
enum class TFileKind { Page, Picture, Unshown };
TFileKind KindOfFile(std::string_view bytes);

// The page that shows the PNG picture `file` (a full path) alone, at its own size.
std::string PicturePage(const std::string& file);

// The plain page the view shows in place of `file` when that is not a page it can show: a
// heading and the file's path, in Polish or in English.
std::string UnshownPage(const std::string& file, bool polish);

// The plain page the view shows in place of `file` when that cannot be read: a heading and the
// file's path, in Polish or in English. The path is shown as text, whatever bytes it holds.
std::string UnreadablePage(const std::string& file, bool polish);

}  // namespace platform

#pragma once
// Files dropped on a window: the text a drag brings (a list of file URIs, one a line, as file
// managers send it, or plain paths) turned into the paths of the files.

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The local paths named by a dropped text, in order: "file:///tmp/a%20b.dyr" is "/tmp/a b.dyr"
// ("file://localhost/..." too), a line that is an absolute path is taken as it is. Lines end with
// CR LF or LF; empty lines and comments ("#...") are skipped. Anything else (a URI of another
// scheme or host, text that is no path) makes the whole list empty: it is no drop of local files.
std::vector<std::string> DroppedFiles(std::string_view text);

}  // namespace platform

#pragma once
// Writing a whole file at once, the way a document is saved.

#include <string>
#include <string_view>

namespace platform {

// Writes `data` as the whole content of the file `path`, replacing an existing file without a
// question. A regular file is replaced only once everything is written: the text goes to a
// temporary file in the same folder, which is renamed over the target at the end, so a failure
// (a full disk, say) leaves an existing file as it was and no temporary file behind. A target
// that is a device or a pipe is written directly.
//
// Raises EFCreateError ("Cannot create file <path>") when the file cannot be created (no such
// folder, no right to write, a folder of that name) and EWriteError ("Stream write error") when
// writing fails afterwards.
void SaveToFile(const std::string& path, std::string_view data);

}  // namespace platform

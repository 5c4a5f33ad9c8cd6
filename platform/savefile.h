#pragma once
// Writing a whole file at once, the way a document is saved.

#include <functional>
#include <string>
#include <string_view>

namespace platform {

// Takes the file's content a piece at a time, in order.
using TWriteFunction = std::function<void(std::string_view piece)>;
// Produces the file's content by calling the write function it is given.
using TContent = std::function<void(const TWriteFunction& write)>;

// Writes the content as the whole file `path`, replacing an existing file without a question.
// A regular file is replaced only once everything is written: the content goes to a temporary
// file in the same folder, which is renamed over the target at the end, so a failure (a full
// disk, say) leaves an existing file as it was and no temporary file behind. A target that is a
// device or a pipe, or an existing file in a folder where no new file can be made, is written
// in place.
//
// Raises EFCreateError ("Cannot create file <path>") when the file cannot be created (no such
// folder, no right to write, a folder of that name) and EWriteError ("Stream write error") when
// writing fails afterwards. An error raised by `content` itself ends the save the same way,
// with the old file kept.
void SaveToFile(const std::string& path, const TContent& content);
void SaveToFile(const std::string& path, std::string_view data);

}  // namespace platform

#pragma once
// Writing a whole file at once, the way a document is saved.

#include <functional>
#include <string>
#include <string_view>

namespace platform {

// Takes the file's content a piece at a time, in order.
using TWriteFunction = std::function<void(std::string_view piece)>;
// Produces the file's content by calling the write function it is given. It may be called more
// than once and must give the same content each time.
using TContent = std::function<void(const TWriteFunction& write)>;

// What a target that is not a regular file (a named pipe, a device) does when nobody reads it.
enum class TPipeWait {
    WaitForReader,      // opening waits until a reader comes (scripts pipe into readers)
    FailWithoutReader,  // no reader at the moment of saving: "Cannot create file" (windows)
};

// Writes the content as the whole file `path`, replacing an existing file without a question.
//
// A regular file is replaced only once everything is written: the content goes to a temporary
// file in the same folder, which is renamed over the target at the end, so a failure (a full
// disk, say) leaves an existing file as it was and no temporary file behind. The replacement
// keeps the old file's permissions, and its owner and group where the process may set them.
// An interrupt, terminate or hang-up signal during the save removes the temporary file and then
// ends the process as the signal would have.
//
// An existing file with more than one name (hard links), or in a folder where no new file can be
// made, is written in place so that every name sees the new content: the space for the whole
// new content is reserved first, so a full disk fails before a byte of the old content changes.
// A target that is a device or a pipe is written in place as it is; a pipe whose reader goes
// away meanwhile is a write error, not the end of the program.
//
// Through a symbolic link, the file the link names is written (and created when missing, as a
// write through the link would); a loop of links cannot be created.
//
// Raises EFCreateError ("Cannot create file <path>") when the file cannot be created (no such
// folder, no right to write, a folder of that name, a loop of links, a pipe without a reader
// with FailWithoutReader) and EWriteError ("Stream write error") when writing fails afterwards.
// An error raised by `content` itself ends the save the same way, with the old file kept.
void SaveToFile(const std::string& path, const TContent& content,
                TPipeWait pipeWait = TPipeWait::WaitForReader);
void SaveToFile(const std::string& path, std::string_view data,
                TPipeWait pipeWait = TPipeWait::WaitForReader);

}  // namespace platform

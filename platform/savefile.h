#pragma once
// Writing a whole file at once, the way a document is saved.

#include "platform/errors.h"

#include <atomic>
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

// A request to stop a save, made on one thread (the window's) and seen by the one saving. Once
// cancelled, its descriptor is readable, so that a writer waiting for a pipe wakes up at once.
class TSaveCancel {
public:
    TSaveCancel();  // raises platform::Exception when the system has no descriptor to spare
    ~TSaveCancel();
    TSaveCancel(const TSaveCancel&) = delete;
    TSaveCancel& operator=(const TSaveCancel&) = delete;

    void Cancel() noexcept;
    bool Cancelled() const noexcept { return m_cancelled.load(std::memory_order_acquire); }
    int Descriptor() const noexcept { return m_fd; }

private:
    int m_fd;
    std::atomic<bool> m_cancelled{false};
};

// The end of a save that was cancelled: the old file is as it was and no temporary file is left.
class ESaveCancelled : public Exception {
public:
    ESaveCancelled() : Exception("Save cancelled") {}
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
//
// With `cancel`, the save can be stopped from another thread: a pipe or device is written without
// blocking, waiting for room or for the cancel, whichever comes first; a regular file is checked
// between pieces. A cancelled save raises ESaveCancelled and leaves the old file whole (a file
// written in place is past cancelling once its old content is touched, and is then finished).
//
// The hidden temporary file is ".NAME.PID.N.tmp" beside the target, with NAME shortened (at a
// character's boundary) so that the whole name fits the folder's limit of a name's length.
void SaveToFile(const std::string& path, const TContent& content,
                TPipeWait pipeWait = TPipeWait::WaitForReader, const TSaveCancel* cancel = nullptr);
void SaveToFile(const std::string& path, std::string_view data,
                TPipeWait pipeWait = TPipeWait::WaitForReader, const TSaveCancel* cancel = nullptr);

// Removes the temporary file of a save under way, if any: for an end of the process that no
// signal announces (the display going away). Safe in a signal handler.
void RemoveTemporaryFile() noexcept;

// Writes the content to a descriptor that is already open (standard output, say). A reader that
// went away is EWriteError ("Stream write error"), not the end of the program by SIGPIPE.
void WriteToStream(int fd, const TContent& content);

}  // namespace platform

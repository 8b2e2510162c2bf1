// Writing an output file whole. Every output of Brenlow3 (a run's solved
// board and combination counts, the board of probabilities) is formatted into
// one buffer first and then handed to an OutputFile, which writes it the way
// careful Unix tools do:
//
// - A regular file is never left half-written: the content goes into a
//   temporary file beside it ("<name>.<random>.tmp"), every write and the
//   close are checked, and only then is the temporary file renamed over the
//   name. On any failure, or a cancel, the temporary file is removed and the
//   old file is untouched. The new file keeps the old one's permission bits
//   (and its owner and group where the process may set them); a file that did
//   not exist gets 0666 less the umask.
// - A regular file with more than one hard link is written in place instead
//   once the content is complete (room for all of it taken first, then the
//   content written over the old and the file cut to its length), so that
//   every one of its names sees the new content. So is a file that may be
//   written in a folder where no new file may be made.
// - A symbolic link is followed, through a chain of links too: the content
//   lands in the final target (the temporary file is made beside the target)
//   and the links stay as they are. A link to a folder, or a folder, is a
//   FileError.
// - A name that is not a regular file (a character device such as /dev/null,
//   a named pipe, a socket, the links into /proc) is opened and written
//   directly: never renamed over, no temporary file beside it. A name of one
//   of the process's own descriptors (/dev/stdout, /dev/fd/N,
//   /proc/self/fd/N) is written to that descriptor, as it was opened
//   (appending, for instance), whatever it is open on.
// - An OutputFile may also stand for an open file descriptor, such as
//   standard output: the content is written to it and it stays open.
//
// Writes interrupted by a signal are resumed and short writes completed.
// Failures are FileErrors naming the output ("out.csv: cannot write the
// output file: No space left on device"); a cancel is a CancelledError.
#pragma once

#include <stop_token>
#include <string>
#include <string_view>
#include <utility>

#include "brenlow3/export.hpp"

namespace brenlow3 {

class BRENLOW3_API OutputFile {
public:
    // The file of that name (relative to the current folder, or absolute).
    explicit OutputFile(std::string path);
    // An open file descriptor, named `name` in failures; never closed here.
    // A negative descriptor is a FileError naming `name`.
    OutputFile(int descriptor, std::string name);
    // Standard output (descriptor 1), named "standard output".
    static OutputFile StandardOutput();

    OutputFile(const OutputFile&) = default;
    OutputFile& operator=(const OutputFile&) = default;
    // An output moved from names nothing: no name, no descriptor, and
    // writing it is a FileError.
    OutputFile(OutputFile&& other) noexcept
        : name_(std::move(other.name_)), descriptor_(std::exchange(other.descriptor_, -1)) {
        other.name_.clear();
    }
    OutputFile& operator=(OutputFile&& other) noexcept {
        if (this != &other) {
            name_ = std::move(other.name_);
            other.name_.clear();
            descriptor_ = std::exchange(other.descriptor_, -1);
        }
        return *this;
    }
    ~OutputFile() = default;

    // The path, or the name of the descriptor.
    const std::string& Name() const noexcept { return name_; }
    bool IsDescriptor() const noexcept { return descriptor_ >= 0; }
    // The descriptor; -1 for a file by name.
    int Descriptor() const noexcept { return descriptor_; }

    // Writes `content` as the whole new content of the output. FileError when
    // it cannot be written. A stop asked of `cancel` before the content is
    // complete in a temporary file ends the write with a CancelledError,
    // the temporary file removed; written in place or directly (a device, a
    // pipe, a descriptor), the content is written whole once begun.
    void Write(std::string_view content, const std::stop_token& cancel = {}) const;

private:
    std::string name_;
    int descriptor_ = -1;
};

}  // namespace brenlow3

// The one writer of output files (see brenlow3/output_file.hpp). This is the
// only place of the library that calls the system directly: what a name
// stands for (a link, a device, a file with several hard links) decides how
// the content is written, and only the system's calls tell these apart.
#include "brenlow3/output_file.hpp"

#include <fcntl.h>
#include <limits.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <system_error>
#include <thread>
#include <utility>

#include "brenlow3/errors.hpp"

namespace brenlow3 {

namespace {

// Links followed before giving up, as the system does for a path.
constexpr int kMaxLinks = 40;
// Content is written in pieces of at most this size, so that a cancel is
// seen between them and no single call is asked for more than it can take.
constexpr std::size_t kPiece = std::size_t{1} << 20;

std::string SystemReason(int error) { return std::generic_category().message(error); }

[[noreturn]] void Fail(const std::string& name, const std::string& what, int error) {
    FileError failure(what + ": " + SystemReason(error));
    failure.SetFile(name);
    throw failure;
}

[[noreturn]] void FailWithout(const std::string& name, const std::string& what) {
    FileError failure(what);
    failure.SetFile(name);
    throw failure;
}

// How the content of a name is written.
enum class Way {
    Create,   // nothing there yet: a temporary file renamed to the name
    Replace,  // a regular file: a temporary file renamed over it
    InPlace,  // a regular file with more than one hard link: rewritten in place
    Direct,   // a device, a pipe, a socket, a link into /proc: opened and written
    OwnDescriptor,  // one of this process's open descriptors (/dev/stdout): written to it
};

struct Target {
    std::string path;  // the last link's target, or the name itself
    Way way = Way::Create;
    struct stat status {};  // of the existing file (Replace, InPlace, Direct)
    int descriptor = -1;    // OwnDescriptor
};

// The descriptor a name of this process's own descriptors stands for
// ("/proc/self/fd/1", "/dev/fd/1", "/proc/<this process>/fd/1"); -1 for any
// other name.
int OwnDescriptorOf(const std::string& path) {
    const std::string prefixes[] = {"/proc/self/fd/", "/dev/fd/",
                                    "/proc/" + std::to_string(::getpid()) + "/fd/"};
    for (const std::string& prefix : prefixes) {
        if (path.size() <= prefix.size() || path.compare(0, prefix.size(), prefix) != 0) continue;
        int descriptor = 0;
        for (std::size_t i = prefix.size(); i < path.size(); ++i) {
            if (path[i] < '0' || path[i] > '9' || descriptor > 100000000) return -1;
            descriptor = descriptor * 10 + (path[i] - '0');
        }
        return descriptor;
    }
    return -1;
}

// The folder part of a path ("." for a bare name), as the system reads it.
std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Whether the folder holding `path` is under /proc: the links there
// (/proc/self/fd/1, what /dev/stdout leads to) stand for open files, not for
// names that a new file may replace.
bool InProc(const std::string& path) {
    char* folder = ::realpath(FolderOf(path).c_str(), nullptr);
    if (folder == nullptr) return false;
    const bool inProc = std::strncmp(folder, "/proc/", 6) == 0 || std::strcmp(folder, "/proc") == 0;
    std::free(folder);
    return inProc;
}

std::string ReadLink(const std::string& name, const std::string& link) {
    std::string text(256, '\0');
    for (;;) {
        const ssize_t got = ::readlink(link.c_str(), text.data(), text.size());
        if (got < 0) Fail(name, "cannot write the output file", errno);
        if (static_cast<std::size_t>(got) < text.size()) {
            text.resize(static_cast<std::size_t>(got));
            return text;
        }
        text.resize(text.size() * 2);
    }
}

// Follows `name` through its links to what the content goes into.
Target Resolve(const std::string& name) {
    if (name.empty()) {
        FailWithout(name, "cannot write the output file: the name is empty");
    }
    Target target;
    target.path = name;
    for (int links = 0;; ++links) {
        struct stat status {};
        if (::lstat(target.path.c_str(), &status) != 0) {
            if (errno == ENOENT) {
                target.way = Way::Create;  // a missing folder fails when the file is made
                return target;
            }
            Fail(name, "cannot write the output file", errno);
        }
        if (S_ISLNK(status.st_mode)) {
            if (links == kMaxLinks) Fail(name, "cannot write the output file", ELOOP);
            if (InProc(target.path)) {
                if (::stat(target.path.c_str(), &target.status) != 0) {
                    Fail(name, "cannot write the output file", errno);
                }
                if (S_ISDIR(target.status.st_mode)) {
                    FailWithout(name, "is a folder, not an output file");
                }
                // Writing to the descriptor itself keeps what it was opened
                // for (appending, say, or at the offset reached so far).
                target.descriptor = OwnDescriptorOf(target.path);
                target.way = target.descriptor >= 0 ? Way::OwnDescriptor : Way::Direct;
                return target;
            }
            // A relative link is read from the folder that holds it.
            const std::string text = ReadLink(name, target.path);
            const std::string folder = FolderOf(target.path);
            if ((!text.empty() && text[0] == '/') || folder == ".") {
                target.path = text;
            } else {
                target.path = folder == "/" ? "/" + text : folder + "/" + text;
            }
            continue;
        }
        target.status = status;
        if (S_ISDIR(status.st_mode)) {
            FailWithout(name, "is a folder, not an output file");
        }
        if (!S_ISREG(status.st_mode)) {
            target.way = Way::Direct;
        } else {
            target.way = status.st_nlink > 1 ? Way::InPlace : Way::Replace;
        }
        return target;
    }
}

// Writes all of `content` to `descriptor`, resuming after signals and short
// writes; with `cancel`, a stop asked for between pieces ends it.
void WriteAll(int descriptor, std::string_view content, const std::string& name,
              const std::stop_token* cancel) {
    std::size_t done = 0;
    while (done < content.size()) {
        if (cancel != nullptr && cancel->stop_requested()) {
            throw CancelledError("the run was cancelled");
        }
        const std::size_t piece = std::min(kPiece, content.size() - done);
        const ssize_t wrote = ::write(descriptor, content.data() + done, piece);
        if (wrote < 0) {
            if (errno == EINTR) continue;
            Fail(name, "cannot write the output file", errno);
        }
        if (wrote == 0) Fail(name, "cannot write the output file", EIO);
        done += static_cast<std::size_t>(wrote);
    }
}

// Closes a descriptor, reporting what a delayed write failure leaves there
// (a full disk on a network file system shows only here). A close
// interrupted by a signal has released the descriptor all the same.
void CloseChecked(int descriptor, const std::string& name) {
    if (::close(descriptor) != 0 && errno != EINTR) {
        Fail(name, "cannot write the output file", errno);
    }
}

// An open descriptor closed when it goes (after a failure).
class Descriptor {
public:
    explicit Descriptor(int fd) noexcept : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const noexcept { return fd_; }
    // Hands the descriptor over for a checked close.
    int Release() noexcept { return std::exchange(fd_, -1); }

private:
    int fd_;
};

int OpenRetrying(const char* path, int flags, mode_t mode = 0) {
    for (;;) {
        const int fd = ::open(path, flags | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EINTR) return fd;
    }
}

// A socket's name: connected to, then written.
int ConnectSocket(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) {
        errno = ENAMETOOLONG;
        return -1;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    for (const int type : {SOCK_STREAM, SOCK_SEQPACKET, SOCK_DGRAM}) {
        const int fd = ::socket(AF_UNIX, type | SOCK_CLOEXEC, 0);
        if (fd < 0) return -1;
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
            return fd;
        }
        const int error = errno;
        ::close(fd);
        if (error != EPROTOTYPE) {
            errno = error;
            return -1;
        }
    }
    errno = EPROTOTYPE;
    return -1;
}

void WriteDirect(const Target& target, std::string_view content, const std::string& name) {
    const int fd = S_ISSOCK(target.status.st_mode)
                       ? ConnectSocket(target.path)
                       : OpenRetrying(target.path.c_str(), O_WRONLY | O_TRUNC | O_NOCTTY);
    if (fd < 0) Fail(name, "cannot write the output file", errno);
    Descriptor file(fd);
    WriteAll(file.Get(), content, name, nullptr);
    CloseChecked(file.Release(), name);
}

// Every name of the file sees the new content. The room is taken first, so
// that a full disk or a size limit fails before anything of the old content
// is changed; the new content then goes over the old from the start and the
// file is cut to its length.
void WriteInPlace(const Target& target, std::string_view content, const std::string& name) {
    Descriptor file(OpenRetrying(target.path.c_str(), O_WRONLY | O_NOCTTY));
    if (file.Get() < 0) Fail(name, "cannot write the output file", errno);
    if (!content.empty()) {
        const int error = ::posix_fallocate(file.Get(), 0, static_cast<off_t>(content.size()));
        // A file system without the call leaves the check to the writes.
        if (error != 0 && error != EOPNOTSUPP && error != EINVAL) {
            Fail(name, "cannot write the output file", error);
        }
    }
    WriteAll(file.Get(), content, name, nullptr);
    while (::ftruncate(file.Get(), static_cast<off_t>(content.size())) != 0) {
        if (errno != EINTR) Fail(name, "cannot write the output file", errno);
    }
    CloseChecked(file.Release(), name);
}

// A temporary file beside the target, removed when it goes unless it was
// renamed to the target. Error() is the reason when it could not be made.
class TemporaryFile {
public:
    TemporaryFile(const std::string& target, mode_t mode) {
        // A name no other writer uses at the same time: this object's address
        // and thread, the time, and the attempt; a name that exists is never
        // opened. The target's own name is shortened if the suffix would make
        // the name too long for the folder.
        const std::size_t seed =
            std::hash<std::thread::id>{}(std::this_thread::get_id()) ^
            (reinterpret_cast<std::uintptr_t>(this) * 0x9E3779B97F4A7C15ULL) ^
            static_cast<std::size_t>(std::chrono::steady_clock::now().time_since_epoch().count());
        std::string base = NameOf(target);
        constexpr std::size_t kLongestBase = 200;  // the suffix is 22 bytes; names up to 255
        if (base.size() > kLongestBase) base.resize(kLongestBase);
        const std::size_t slash = target.find_last_of('/');
        const std::string prefix =
            slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
        for (unsigned attempt = 0; attempt < 16; ++attempt) {
            char suffix[40];
            std::snprintf(suffix, sizeof suffix, ".%016zx.tmp", seed + attempt * 0x61C88647U);
            path_ = prefix + base + suffix;
            fd_ = OpenRetrying(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY, mode);
            if (fd_ >= 0 || errno != EEXIST) break;
        }
        if (fd_ < 0) {
            error_ = errno;
            path_.clear();
        }
    }
    ~TemporaryFile() {
        if (fd_ >= 0) ::close(fd_);
        if (!path_.empty()) ::unlink(path_.c_str());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    int Get() const noexcept { return fd_; }
    int Error() const noexcept { return error_; }
    const std::string& Path() const noexcept { return path_; }
    void Close(const std::string& name) { CloseChecked(std::exchange(fd_, -1), name); }
    // Renamed to the target: nothing is left to remove.
    void Renamed() noexcept { path_.clear(); }

private:
    std::string path_;
    int fd_ = -1;
    int error_ = 0;
};

// What became of an attempt to write a new name through an unnamed file.
enum class Unnamed {
    Written,  // the content is at the name
    Refused,  // nothing was made: the folder's file system has no unnamed
              // files, or the name was taken meanwhile; the usual way remains
};

#if defined(__linux__) && defined(O_TMPFILE)
// A name that is new: the content goes into an unnamed file of the folder,
// which is then linked under the name. The folder changes once (the link)
// where a temporary name and its rename change it twice; until the link
// nothing of the file is seen, and a failure or a cancel before it leaves
// nothing behind either, since an unnamed file goes with its descriptor.
// Where the file system has no unnamed files (or refuses the link through
// /proc, which is not mounted everywhere) or the name has appeared since it
// was looked at, nothing is made and Refused says the usual way is to be
// taken.
Unnamed WriteUnnamed(const Target& target, std::string_view content, const std::string& name,
                     const std::stop_token& cancel) {
    const std::string folder = FolderOf(target.path);
    Descriptor file(OpenRetrying(folder.c_str(), O_TMPFILE | O_WRONLY | O_NOCTTY, 0666));
    if (file.Get() < 0) {
        // The folder itself missing, or no right to write there: the usual
        // way finds the same and says so with the name it would have made.
        return Unnamed::Refused;
    }
    WriteAll(file.Get(), content, name, &cancel);
    if (cancel.stop_requested()) throw CancelledError("the run was cancelled");
    const std::string self = "/proc/self/fd/" + std::to_string(file.Get());
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, target.path.c_str(), AT_SYMLINK_FOLLOW) != 0) {
        const int error = errno;
        // A full disk or a quota is the folder's own answer; anything else
        // (the name taken meanwhile, no /proc) leaves it to the usual way.
        if (error == ENOSPC || error == EDQUOT) Fail(name, "cannot write the output file", error);
        return Unnamed::Refused;
    }
    // A write failure that shows only at the close: the name must not keep
    // a file whose content may be short.
    if (::close(file.Release()) != 0 && errno != EINTR) {
        const int error = errno;
        ::unlink(target.path.c_str());
        Fail(name, "cannot write the output file", error);
    }
    return Unnamed::Written;
}
#else
Unnamed WriteUnnamed(const Target&, std::string_view, const std::string&, const std::stop_token&) {
    return Unnamed::Refused;
}
#endif

void WriteReplacing(const Target& target, std::string_view content, const std::string& name,
                    const std::stop_token& cancel) {
    // A new file gets 0666 less the umask, from the system; a replaced file
    // keeps its owner, group and permission bits (owner first: a change of
    // owner clears the set-user-ID bits). Only the process's own rights keep
    // it from taking the owner over; that is not a failure.
    const bool replacing = target.way == Way::Replace;
    TemporaryFile temp(target.path, replacing ? 0600 : 0666);
    if (temp.Get() < 0) {
        // A file that may be written in a folder that may not (or one that
        // refuses new names): written in place, as with several hard links.
        const int error = temp.Error();
        if (replacing && (error == EACCES || error == EPERM || error == EROFS) &&
            ::access(target.path.c_str(), W_OK) == 0) {
            WriteInPlace(target, content, name);
            return;
        }
        Fail(name, "cannot write the output file", error);
    }
    if (replacing) {
        if (::fchown(temp.Get(), target.status.st_uid, target.status.st_gid) != 0 &&
            errno != EPERM) {
            Fail(name, "cannot write the output file", errno);
        }
        if (::fchmod(temp.Get(), target.status.st_mode & 07777) != 0) {
            Fail(name, "cannot write the output file", errno);
        }
    }
    WriteAll(temp.Get(), content, name, &cancel);
    temp.Close(name);
    if (cancel.stop_requested()) throw CancelledError("the run was cancelled");
    // The old file is held open (without any right to it) across the rename,
    // so that the system frees its blocks when it is let go below, and not
    // within the rename, while the folder is locked for every other writer
    // of a name there.
#ifdef O_PATH
    Descriptor old(replacing ? OpenRetrying(target.path.c_str(), O_PATH | O_NOFOLLOW) : -1);
#endif
    if (::rename(temp.Path().c_str(), target.path.c_str()) != 0) {
        Fail(name, "cannot replace the output file", errno);
    }
    temp.Renamed();
}

// Writes `content` the way the resolved name asks for. A new name is first
// tried through an unnamed file when `unnamed` allows it; where that is
// refused the name is looked at again, since it may have appeared meanwhile.
void WriteResolved(const Target& target, std::string_view content, const std::string& name,
                   const std::stop_token& cancel, bool unnamed) {
    switch (target.way) {
    case Way::OwnDescriptor:
        WriteAll(target.descriptor, content, name, nullptr);
        return;
    case Way::Direct:
        WriteDirect(target, content, name);
        return;
    case Way::InPlace:
        WriteInPlace(target, content, name);
        return;
    case Way::Create:
        if (!unnamed) break;
        if (WriteUnnamed(target, content, name, cancel) == Unnamed::Written) return;
        WriteResolved(Resolve(name), content, name, cancel, false);
        return;
    case Way::Replace:
        break;
    }
    WriteReplacing(target, content, name, cancel);
}

}  // namespace

OutputFile::OutputFile(std::string path) : name_(std::move(path)) {}

OutputFile::OutputFile(int descriptor, std::string name)
    : name_(std::move(name)), descriptor_(descriptor) {
    if (descriptor_ < 0) {
        FileError failure(std::to_string(descriptor_) + " is not a file descriptor to write to (one is 0 or more)");
        failure.SetFile(name_);
        throw failure;
    }
}

OutputFile OutputFile::StandardOutput() { return OutputFile(STDOUT_FILENO, "standard output"); }

void OutputFile::Write(std::string_view content, const std::stop_token& cancel) const {
    if (IsDescriptor()) {
        WriteAll(descriptor_, content, name_, nullptr);
        return;
    }
    if (cancel.stop_requested()) throw CancelledError("the run was cancelled");
    WriteResolved(Resolve(name_), content, name_, cancel, true);
}

}  // namespace brenlow3

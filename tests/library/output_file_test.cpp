// The one output writer: what it does with each kind of name (a new file, a
// regular file, a link, a chain of links, a folder, a named pipe, a device, a
// file with several hard links, a link into /proc, an open descriptor), and
// that a failure or a cancel leaves the old file whole and no temporary file
// behind. Then the solver's outputs and input through it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>
#include <filesystem>
#include <limits>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "brenlow3/board_file.hpp"
#include "brenlow3/errors.hpp"
#include "brenlow3/output_file.hpp"
#include "brenlow3/solver.hpp"
#include "support/test_support.hpp"

namespace brenlow3 {
namespace {

namespace fs = std::filesystem;
using testing::FilesIn;
using testing::ReadFile;
using testing::ScratchDir;

const std::string kOld = "old content\r\n";
const std::string kNew = "1,N\r\nN,M\r\n";

struct stat StatusOf(const fs::path& path) {
    struct stat status {};
    EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path << ": " << std::strerror(errno);
    return status;
}

mode_t Permissions(const fs::path& path) { return StatusOf(path).st_mode & 07777; }

mode_t CurrentUmask() {
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return mask;
}

// Expects `statement` to throw a FileError whose text begins with `name` and
// holds `part`.
template <typename Statement>
void ExpectFileError(Statement&& statement, const std::string& name, const std::string& part) {
    try {
        statement();
        ADD_FAILURE() << "no failure; expected \"" << part << "\"";
    } catch (const FileError& e) {
        EXPECT_EQ(e.File(), name) << e.what();
        EXPECT_EQ(std::string(e.what()).rfind(name + ": ", 0), 0u) << e.what();
        EXPECT_NE(std::string(e.what()).find(part), std::string::npos) << e.what();
    }
}

TEST(OutputFile, NewFileGetsTheContentAndTheUsualPermissions) {
    ScratchDir dir;
    OutputFile(dir.File("new.csv")).Write(kNew);
    EXPECT_EQ(ReadFile(dir.File("new.csv")), kNew);
    EXPECT_EQ(Permissions(dir.File("new.csv")), 0666 & ~CurrentUmask());
    EXPECT_EQ(FilesIn(dir.Path()), std::vector<std::string>{"new.csv"});
}

TEST(OutputFile, ReplacedFileKeepsItsPermissionBits) {
    for (const mode_t mode : {0600, 0640, 0604, 0755, 0444}) {
        SCOPED_TRACE(mode);
        ScratchDir dir;
        const std::string path = dir.Write("out.csv", kOld);
        ASSERT_EQ(::chmod(path.c_str(), mode), 0);
        OutputFile(path).Write(kNew);
        EXPECT_EQ(ReadFile(path), kNew);
        EXPECT_EQ(Permissions(path), mode);
        EXPECT_EQ(FilesIn(dir.Path()), std::vector<std::string>{"out.csv"});
    }
}

// The link stays a link to the same place; the content lands in the last
// target, whose folder holds nothing else afterwards.
TEST(OutputFile, LinksAreWrittenThrough) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> links;  // link name, its text
        std::string written;  // the name given to the writer
        std::string target;   // where the content must land
    };
    const std::vector<Case> cases = {
        {"RelativeLink", {{"link.csv", "target.csv"}}, "link.csv", "target.csv"},
        {"LinkIntoAnotherFolder", {{"link.csv", "sub/target.csv"}}, "link.csv", "sub/target.csv"},
        {"LinkInAFolderToItsParent", {{"sub/link.csv", "../target.csv"}}, "sub/link.csv",
         "target.csv"},
        {"ChainOfLinks",
         {{"first.csv", "second.csv"}, {"second.csv", "sub/third.csv"}, {"sub/third.csv", "../target.csv"}},
         "first.csv",
         "target.csv"},
        {"DanglingLinkMakesItsTarget", {{"link.csv", "sub/made.csv"}}, "link.csv", "sub/made.csv"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        fs::create_directory(dir.Path() / "sub");
        const bool dangling = c.target == "sub/made.csv";
        if (!dangling) dir.Write(c.target, kOld);
        for (const auto& [link, text] : c.links) fs::create_symlink(text, dir.Path() / link);
        const fs::path absoluteLink = dir.Path() / "absolute.csv";
        fs::create_symlink(dir.Path() / c.target, absoluteLink);

        for (const fs::path& name : {fs::path(dir.File(c.written)), absoluteLink}) {
            SCOPED_TRACE(name.string());
            OutputFile(name.string()).Write(kNew + name.string());
            EXPECT_EQ(ReadFile(dir.Path() / c.target), kNew + name.string());
            for (const auto& [link, text] : c.links) {
                EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir.Path() / link))) << link;
                EXPECT_EQ(fs::read_symlink(dir.Path() / link), text);
            }
            EXPECT_TRUE(S_ISREG(StatusOf(dir.Path() / c.target).st_mode));
        }
        // Nothing left beside the links or the target.
        std::size_t entries = 0;
        for (const auto& entry : fs::recursive_directory_iterator(dir.Path())) {
            EXPECT_EQ(entry.path().string().find(".tmp"), std::string::npos) << entry.path();
            ++entries;
        }
        EXPECT_EQ(entries, c.links.size() + 3);  // sub, the target, absolute.csv
    }
}

TEST(OutputFile, FolderOrLinkToAFolderFails) {
    ScratchDir dir;
    fs::create_directory(dir.Path() / "folder");
    fs::create_symlink("folder", dir.Path() / "link");
    fs::create_symlink("link", dir.Path() / "link-to-link");
    for (const char* name : {"folder", "link", "link-to-link"}) {
        SCOPED_TRACE(name);
        ExpectFileError([&] { OutputFile(dir.File(name)).Write(kNew); }, dir.File(name),
                        "is a folder, not an output file");
    }
    EXPECT_TRUE(fs::is_empty(dir.Path() / "folder"));
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir.Path() / "link")));
    EXPECT_EQ(FilesIn(dir.Path()), (std::vector<std::string>{"folder", "link", "link-to-link"}));
}

TEST(OutputFile, LinksInACircleFail) {
    ScratchDir dir;
    fs::create_symlink("b", dir.Path() / "a");
    fs::create_symlink("a", dir.Path() / "b");
    ExpectFileError([&] { OutputFile(dir.File("a")).Write(kNew); }, dir.File("a"),
                    "cannot write the output file");
    EXPECT_EQ(FilesIn(dir.Path()), (std::vector<std::string>{"a", "b"}));
}

TEST(OutputFile, MissingFolderFailsAndMakesNothing) {
    ScratchDir dir;
    ExpectFileError([&] { OutputFile(dir.File("none/out.csv")).Write(kNew); },
                    dir.File("none/out.csv"), "cannot write the output file: No such file or directory");
    EXPECT_TRUE(fs::is_empty(dir.Path()));
}

// A pipe's reader gets the content; the pipe stays a pipe, nothing is made
// beside it.
TEST(OutputFile, NamedPipeIsWrittenDirectly) {
    ScratchDir dir;
    const std::string pipe = dir.File("pipe");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const std::string content = kNew + std::string(300000, 'x');  // more than a pipe holds
    std::string received;
    std::thread reader([&] {
        const int fd = ::open(pipe.c_str(), O_RDONLY);
        char buffer[4096];
        for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;) received.append(buffer, static_cast<std::size_t>(got));
        ::close(fd);
    });
    OutputFile(pipe).Write(content);
    reader.join();
    EXPECT_EQ(received, content);
    EXPECT_TRUE(S_ISFIFO(StatusOf(pipe).st_mode));
    EXPECT_EQ(FilesIn(dir.Path()), std::vector<std::string>{"pipe"});
}

// A character device of the folder's own where the process may make one (as
// root: the machine's own devices are never at stake), the null device itself
// otherwise (where a process without rights could not replace it anyway).
std::optional<std::string> DeviceNamed(const ScratchDir& dir, const std::string& name,
                                       unsigned minor, const char* machineDevice) {
    const std::string path = dir.File(name);
    if (::mknod(path.c_str(), S_IFCHR | 0666, ::makedev(1, minor)) == 0) return path;
    if (::geteuid() != 0) return std::string(machineDevice);
    return std::nullopt;
}

TEST(OutputFile, CharacterDeviceIsWrittenDirectly) {
    ScratchDir dir;
    const auto null = DeviceNamed(dir, "null", 3, "/dev/null");
    if (!null) GTEST_SKIP() << "no character device can be made here";
    const struct stat before = StatusOf(*null);
    OutputFile(*null).Write(kNew);
    const struct stat after = StatusOf(*null);
    EXPECT_TRUE(S_ISCHR(after.st_mode));
    EXPECT_EQ(after.st_rdev, before.st_rdev);
    EXPECT_EQ(after.st_ino, before.st_ino);
    std::size_t tmp = 0;
    for (const auto& entry : fs::directory_iterator(fs::path(*null).parent_path())) {
        tmp += entry.path().filename().string().rfind("null.", 0) == 0;
    }
    EXPECT_EQ(tmp, 0u);
}

TEST(OutputFile, DeviceThatRefusesTheWriteFails) {
    ScratchDir dir;
    const auto full = DeviceNamed(dir, "full", 7, "/dev/full");
    if (!full) GTEST_SKIP() << "no character device can be made here";
    ExpectFileError([&] { OutputFile(*full).Write(kNew); }, *full, "No space left on device");
    EXPECT_TRUE(S_ISCHR(StatusOf(*full).st_mode));
}

// Every name of a file with several hard links sees the new content: the
// file is rewritten in place, the same inode.
TEST(OutputFile, HardLinksAllSeeTheNewContent) {
    ScratchDir dir;
    const std::string first = dir.Write("first.csv", kOld + std::string(1000, 'x'));
    const std::string second = dir.File("second.csv");
    ASSERT_EQ(::link(first.c_str(), second.c_str()), 0);
    ASSERT_EQ(::chmod(first.c_str(), 0640), 0);
    const ino_t inode = StatusOf(first).st_ino;
    OutputFile(second).Write(kNew);
    EXPECT_EQ(ReadFile(first), kNew);
    EXPECT_EQ(ReadFile(second), kNew);
    EXPECT_EQ(StatusOf(first).st_ino, inode);
    EXPECT_EQ(StatusOf(first).st_nlink, 2u);
    EXPECT_EQ(Permissions(first), 0640u);
    EXPECT_EQ(FilesIn(dir.Path()), (std::vector<std::string>{"first.csv", "second.csv"}));
}

// A file that may be written, in a folder where no file may be made, is
// written in place (a process with every right makes its temporary file
// there all the same).
TEST(OutputFile, WritableFileInAFolderThatIsNot) {
    ScratchDir dir;
    fs::create_directory(dir.Path() / "locked");
    const std::string path = dir.Write("locked/out.csv", kOld);
    ASSERT_EQ(::chmod(path.c_str(), 0666), 0);
    ASSERT_EQ(::chmod((dir.Path() / "locked").c_str(), 0555), 0);
    OutputFile(path).Write(kNew);
    EXPECT_EQ(ReadFile(path), kNew);
    EXPECT_EQ(FilesIn(dir.Path() / "locked"), std::vector<std::string>{"out.csv"});
    ::chmod((dir.Path() / "locked").c_str(), 0755);
}

// A link into /proc stands for an open file (/dev/stdout leads to
// /proc/self/fd/1): one of the process's own descriptors is written to
// itself, as it was opened (truncated, or appending), so even a regular file
// there is not replaced.
TEST(OutputFile, LinkToAnOpenDescriptorWritesThatDescriptor) {
    for (const bool append : {false, true}) {
        SCOPED_TRACE(append ? "appending" : "truncated");
        ScratchDir dir;
        const std::string captured = dir.Write("captured", kOld);
        const int fd = ::open(captured.c_str(), O_WRONLY | (append ? O_APPEND : O_TRUNC));
        ASSERT_GE(fd, 0);
        const ino_t inode = StatusOf(captured).st_ino;
        fs::create_symlink("/proc/self/fd/" + std::to_string(fd), dir.Path() / "stdout");
        for (const std::string& name :
             {dir.File("stdout"), "/dev/fd/" + std::to_string(fd), "/proc/self/fd/" + std::to_string(fd)}) {
            OutputFile(name).Write(kNew);
        }
        ::close(fd);
        EXPECT_EQ(ReadFile(captured), (append ? kOld : "") + kNew + kNew + kNew);
        EXPECT_EQ(StatusOf(captured).st_ino, inode);
        EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir.Path() / "stdout")));
        EXPECT_EQ(FilesIn(dir.Path()), (std::vector<std::string>{"captured", "stdout"}));
    }
}

TEST(OutputFile, DescriptorGetsTheContentAndStaysOpen) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    const OutputFile out(ends[1], "the pipe");
    EXPECT_TRUE(out.IsDescriptor());
    EXPECT_EQ(out.Name(), "the pipe");
    out.Write(kNew);
    out.Write("more");
    ::close(ends[1]);
    std::string received;
    char buffer[256];
    for (ssize_t got; (got = ::read(ends[0], buffer, sizeof buffer)) > 0;) received.append(buffer, static_cast<std::size_t>(got));
    ::close(ends[0]);
    EXPECT_EQ(received, kNew + "more");

    ScratchDir dir;
    const int readOnly = ::open(dir.Write("r", "").c_str(), O_RDONLY);
    ExpectFileError([&] { OutputFile(readOnly, "standard output").Write(kNew); }, "standard output",
                    "cannot write the output file: Bad file descriptor");
    ::close(readOnly);
    EXPECT_EQ(OutputFile::StandardOutput().Descriptor(), 1);
    EXPECT_EQ(OutputFile::StandardOutput().Name(), "standard output");
}

// A negative descriptor is refused where it is given, for an output and for
// a board to read: it never falls back to the file called by the name (which
// would be written, or read, in its place).
TEST(OutputFile, NegativeDescriptorIsAFileErrorNamingTheName) {
    ScratchDir dir;
    const std::string board = dir.Write("board.csv", "1,?\r\n");
    const std::string fresh = (dir.Path() / "out.csv").string();
    for (const int descriptor : {-1, -2, std::numeric_limits<int>::min()}) {
        SCOPED_TRACE(descriptor);
        ExpectFileError([&] { OutputFile(descriptor, fresh).Write(kNew); }, fresh,
                        std::to_string(descriptor) + " is not a file descriptor");
        ExpectFileError([&] { OutputFile(descriptor, board).Write(kNew); }, board,
                        std::to_string(descriptor) + " is not a file descriptor");
        ExpectFileError([&] { static_cast<void>(BoardSource(descriptor, board)); }, board,
                        std::to_string(descriptor) + " is not a file descriptor");
        ExpectFileError([&] { static_cast<void>(ReadBoardFile(descriptor, board)); }, board, "");
        ExpectFileError([&] { static_cast<void>(ReadBoardTexts(descriptor, board)); }, board, "");
    }
    EXPECT_EQ(FilesIn(dir.Path()), (std::vector<std::string>{"board.csv"}));
    EXPECT_EQ(ReadFile(board), "1,?\r\n");
}

// A cancel before the content is complete leaves the old file and no
// temporary file.
TEST(OutputFile, CancelLeavesTheOldFile) {
    ScratchDir dir;
    const std::string path = dir.Write("out.csv", kOld);
    std::stop_source stop;
    stop.request_stop();
    EXPECT_THROW(OutputFile(path).Write(kNew, stop.get_token()), CancelledError);
    EXPECT_THROW(OutputFile(dir.File("new.csv")).Write(kNew, stop.get_token()), CancelledError);
    EXPECT_EQ(ReadFile(path), kOld);
    EXPECT_EQ(FilesIn(dir.Path()), std::vector<std::string>{"out.csv"});
}

// A write that fails part way (here a file size limit, as a full disk
// would) leaves the old file whole and no temporary file: for a file
// replaced and for one written in place. Run in a child process, whose limit
// does not reach the tests.
TEST(OutputFile, FailedWriteLeavesTheOldFileWhole) {
    for (const bool hardLinked : {false, true}) {
        SCOPED_TRACE(hardLinked ? "in place" : "replaced");
        ScratchDir dir;
        const std::string path = dir.Write("out.csv", kOld);
        if (hardLinked) {
            ASSERT_EQ(::link(path.c_str(), dir.File("other.csv").c_str()), 0);
        }
        const std::string content(100000, 'x');
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{4096, 4096};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            try {
                OutputFile(path).Write(content);
            } catch (const FileError& e) {
                const bool named = std::string(e.what()).rfind(path + ": cannot write the output file: ", 0) == 0;
                ::_exit(named ? 0 : 2);
            } catch (...) {
                ::_exit(3);
            }
            ::_exit(1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "1: no failure, 2: the text, 3: another failure";
        EXPECT_EQ(ReadFile(path), kOld);
        EXPECT_EQ(FilesIn(dir.Path()).size(), hardLinked ? 2u : 1u);
    }
}

// ---- New names through an unnamed file ----------------------------------------
// A new name is written as an unnamed file of its folder, linked under the
// name once complete: one change to the folder. Each case runs in a child
// process whose system calls are narrowed by a filter, so that the way the
// writer took shows: with every way of making or renaming a name refused
// (but the link), a new name is still written; with unnamed files refused, as
// some file systems do, the usual temporary name and rename serve.

#if defined(__x86_64__)
constexpr std::uint32_t kThisArch = 0xC000003E;  // the audit value of x86-64

struct Refusal {
    int call;          // system call number
    int flagsArgument; // index of its flags argument; -1: refused whatever they are
    std::uint32_t flags;
    int error;
};

// Installs a filter that fails the calls named with their errors.
bool RefuseCalls(const std::vector<Refusal>& refusals) {
    std::vector<sock_filter> program;
    const auto load = [&](std::uint32_t offset) {
        program.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offset));
    };
    load(offsetof(seccomp_data, arch));
    program.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kThisArch, 1, 0));
    program.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    for (const Refusal& r : refusals) {
        load(offsetof(seccomp_data, nr));
        const std::uint32_t refusal = SECCOMP_RET_ERRNO | static_cast<std::uint32_t>(r.error);
        if (r.flagsArgument < 0) {
            program.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<std::uint32_t>(r.call), 0, 1));
        } else {
            program.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<std::uint32_t>(r.call), 0, 3));
            // The low half of the argument (little-endian).
            load(static_cast<std::uint32_t>(offsetof(seccomp_data, args) + 8 * r.flagsArgument));
            program.push_back(BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, r.flags, 0, 1));
        }
        program.push_back(BPF_STMT(BPF_RET | BPF_K, refusal));
    }
    program.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    const sock_fprog filter{static_cast<unsigned short>(program.size()), program.data()};
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) == 0;
}

// Runs `write` in a child with `refusals` in force; its failure text, or ""
// when it wrote.
template <typename Write>
std::string InChildRefusing(const std::vector<Refusal>& refusals, Write&& write) {
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) return "no pipe";
    const pid_t child = ::fork();
    if (child < 0) return "no child";
    if (child == 0) {
        ::close(pipeEnds[0]);
        std::string failure;
        if (!RefuseCalls(refusals)) {
            failure = "the filter was refused";
        } else {
            try {
                write();
            } catch (const std::exception& e) {
                failure = std::string("failed: ") + e.what();
            }
        }
        (void)!::write(pipeEnds[1], failure.data(), failure.size());
        ::_exit(0);
    }
    ::close(pipeEnds[1]);
    std::string failure;
    char buffer[256];
    for (ssize_t got; (got = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;) failure.append(buffer, static_cast<std::size_t>(got));
    ::close(pipeEnds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status)) return "the child ended by a signal";
    return failure;
}

// Every call that makes a name, or moves one, other than a link.
const std::vector<Refusal> kNoNamesButLinks = {
    {SYS_openat, 2, O_CREAT, EPERM}, {SYS_open, 1, O_CREAT, EPERM}, {SYS_creat, -1, 0, EPERM},
    {SYS_rename, -1, 0, EPERM},      {SYS_renameat, -1, 0, EPERM},  {SYS_renameat2, -1, 0, EPERM},
};
// Unnamed files refused as a file system without them refuses them. (The
// flag is O_TMPFILE without the O_DIRECTORY it includes.)
const std::vector<Refusal> kNoUnnamedFiles = {
    {SYS_openat, 2, O_TMPFILE & ~O_DIRECTORY, EOPNOTSUPP},
    {SYS_open, 1, O_TMPFILE & ~O_DIRECTORY, EOPNOTSUPP},
};

bool FolderTakesUnnamedFiles(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY, 0600);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

TEST(OutputFileUnnamed, NewNameIsOneLinkInTheFolder) {
    ScratchDir dir;
    if (!FolderTakesUnnamedFiles(dir.Path())) GTEST_SKIP() << "the scratch folder has no unnamed files";
    // A bare name too: the folder is then the current one.
    const std::string deep = dir.File("deep.csv");
    EXPECT_EQ(InChildRefusing(kNoNamesButLinks, [&] { OutputFile(deep).Write(kNew); }), "");
    EXPECT_EQ(ReadFile(deep), kNew);
    EXPECT_EQ(Permissions(deep), 0666 & ~CurrentUmask());
    const std::string here = fs::current_path().string();
    fs::current_path(dir.Path());
    const std::string failure = InChildRefusing(kNoNamesButLinks, [] { OutputFile("bare.csv").Write(kNew); });
    fs::current_path(here);
    EXPECT_EQ(failure, "");
    EXPECT_EQ(ReadFile(dir.File("bare.csv")), kNew);
    EXPECT_EQ(FilesIn(dir.Path()), (std::vector<std::string>{"bare.csv", "deep.csv"}));
}

// A name that exists is still replaced by a rename (never linked over, never
// rewritten in place): its old inode stays whole for whoever holds it, and
// its permission bits are kept.
TEST(OutputFileUnnamed, ExistingNameIsReplacedAsBefore) {
    ScratchDir dir;
    const std::string path = dir.Write("out.csv", kOld);
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    const ino_t before = StatusOf(path).st_ino;
    const int holder = ::open(path.c_str(), O_RDONLY);
    ASSERT_GE(holder, 0);
    OutputFile(path).Write(kNew);
    EXPECT_EQ(ReadFile(path), kNew);
    EXPECT_EQ(Permissions(path), 0640u);
    EXPECT_NE(StatusOf(path).st_ino, before);
    char old[64] = {};
    EXPECT_EQ(::pread(holder, old, sizeof old, 0), static_cast<ssize_t>(kOld.size()));
    EXPECT_EQ(std::string(old), kOld);
    ::close(holder);
    EXPECT_EQ(FilesIn(dir.Path()), std::vector<std::string>{"out.csv"});
    // Replacing takes no unnamed file: where they are refused it is the same.
    EXPECT_EQ(InChildRefusing(kNoUnnamedFiles, [&] { OutputFile(path).Write(kOld); }), "");
    EXPECT_EQ(ReadFile(path), kOld);
    EXPECT_EQ(Permissions(path), 0640u);
    EXPECT_EQ(FilesIn(dir.Path()), std::vector<std::string>{"out.csv"});
}

TEST(OutputFileUnnamed, RefusedUnnamedFilesFallBackToATemporaryName) {
    ScratchDir dir;
    const std::string path = dir.File("new.csv");
    EXPECT_EQ(InChildRefusing(kNoUnnamedFiles, [&] { OutputFile(path).Write(kNew); }), "");
    EXPECT_EQ(ReadFile(path), kNew);
    EXPECT_EQ(Permissions(path), 0666 & ~CurrentUmask());
    EXPECT_EQ(FilesIn(dir.Path()), std::vector<std::string>{"new.csv"});
    // With neither way open the failure names the output, and nothing is left.
    std::vector<Refusal> neither = kNoUnnamedFiles;
    neither.insert(neither.end(), kNoNamesButLinks.begin(), kNoNamesButLinks.end());
    const std::string other = dir.File("other.csv");
    const std::string failure = InChildRefusing(neither, [&] { OutputFile(other).Write(kNew); });
    EXPECT_EQ(failure.rfind("failed: " + other + ": cannot write the output file: Operation not permitted", 0), 0u)
        << failure;
    EXPECT_EQ(FilesIn(dir.Path()), std::vector<std::string>{"new.csv"});
}

// The link refused: where /proc is missing (no path to link from) or the name
// was taken meanwhile, the usual way writes the name; a full folder is a
// failure. Either way no unnamed file or temporary name stays.
TEST(OutputFileUnnamed, RefusedLinkFallsBackOrFails) {
    ScratchDir dir;
    if (!FolderTakesUnnamedFiles(dir.Path())) GTEST_SKIP() << "the scratch folder has no unnamed files";
    struct Case {
        int error;
        bool written;
    };
    for (const Case& c : {Case{ENOENT, true}, Case{EEXIST, true}, Case{ENOSPC, false}}) {
        SCOPED_TRACE(std::strerror(c.error));
        const std::string path = dir.File("new.csv");
        const std::string failure =
            InChildRefusing({{SYS_linkat, -1, 0, c.error}, {SYS_link, -1, 0, c.error}},
                            [&] { OutputFile(path).Write(kNew); });
        if (c.written) {
            EXPECT_EQ(failure, "");
            EXPECT_EQ(ReadFile(path), kNew);
            EXPECT_EQ(FilesIn(dir.Path()), std::vector<std::string>{"new.csv"});
            fs::remove(path);
        } else {
            EXPECT_EQ(failure, "failed: " + path + ": cannot write the output file: No space left on device");
            EXPECT_TRUE(FilesIn(dir.Path()).empty());
        }
    }
}
#endif

// A cancel, or a failure, before the link leaves no name behind.
TEST(OutputFileUnnamed, CancelOrFailureBeforeTheLinkLeavesNothing) {
    ScratchDir dir;
    std::stop_source stop;
    stop.request_stop();
    EXPECT_THROW(OutputFile(dir.File("new.csv")).Write(kNew, stop.get_token()), CancelledError);
    EXPECT_TRUE(FilesIn(dir.Path()).empty());
    ExpectFileError([&] { OutputFile(dir.File("missing/new.csv")).Write(kNew); }, dir.File("missing/new.csv"),
                    "cannot write the output file: No such file or directory");
    EXPECT_TRUE(FilesIn(dir.Path()).empty());
}

// Writers of one new name at once: the name may appear between the look and
// the link; whoever comes later then replaces it. Each write succeeds, the
// last content is one of them whole, and no temporary file stays.
TEST(OutputFileUnnamed, WritersRacingForOneNewName) {
    ScratchDir dir;
    const std::string a(5000, 'a');
    const std::string b(7000, 'b');
    for (int round = 0; round < 50; ++round) {
        const std::string path = dir.File("race" + std::to_string(round) + ".csv");
        std::vector<std::string> failures(8);
        {
            std::vector<std::jthread> writers;
            for (std::size_t w = 0; w < failures.size(); ++w) {
                writers.emplace_back([&, w] {
                    try {
                        OutputFile(path).Write(w % 2 == 0 ? a : b);
                    } catch (const std::exception& e) {
                        failures[w] = e.what();
                    }
                });
            }
        }
        for (const auto& failure : failures) EXPECT_EQ(failure, "");
        const std::string content = ReadFile(path);
        EXPECT_TRUE(content == a || content == b) << content.size();
    }
    EXPECT_EQ(FilesIn(dir.Path()).size(), 50u);
}

// ---- The solver through the writer --------------------------------------------

const std::string kBoard = "1,?\r\n?,M\r\n";
const std::string kSolved = "1,N\r\nN,M\r\n";
const std::string kCounts = "0,0\r\n0,0\r\n";

TEST(SolverOutputs, LinkedOutputsAreWrittenThroughAndKept) {
    ScratchDir dir;
    const std::string in = dir.Write("in.csv", kBoard);
    fs::create_directory(dir.Path() / "real");
    const std::string board = dir.Write("real/board.csv", kOld);
    ASSERT_EQ(::chmod(board.c_str(), 0600), 0);
    fs::create_symlink("real/board.csv", dir.Path() / "board-link");
    fs::create_symlink("real/counts.csv", dir.Path() / "counts-link");
    Solver solver;
    solver.SolveBoard(in, dir.File("board-link"), dir.File("counts-link"), brenlow3::SolveOptions());
    EXPECT_EQ(ReadFile(board), kSolved);
    EXPECT_EQ(Permissions(board), 0600u);
    EXPECT_EQ(ReadFile(dir.File("real/counts.csv")), kCounts);
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir.Path() / "board-link")));
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir.Path() / "counts-link")));
    EXPECT_EQ(FilesIn(dir.Path() / "real"), (std::vector<std::string>{"board.csv", "counts.csv"}));
}

// Board from a descriptor, outputs to descriptors; failures name the
// descriptor's name.
TEST(SolverOutputs, DescriptorsInAndOut) {
    ScratchDir dir;
    const int in = ::open(dir.Write("in.csv", kBoard).c_str(), O_RDONLY);
    ASSERT_GE(in, 0);
    const int out = ::open(dir.File("both.csv").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(out, 0);
    Solver solver;
    solver.SolveBoard(BoardSource(in, "standard input"), OutputFile(out, "standard output"),
                      OutputFile(out, "standard output"), brenlow3::SolveOptions());
    ::close(in);
    ::close(out);
    EXPECT_EQ(ReadFile(dir.File("both.csv")), kCounts + kSolved);  // counts first
    EXPECT_EQ(solver.TotQCount(), 2);

    const int empty = ::open(dir.Write("empty.csv", "").c_str(), O_RDONLY);
    try {
        solver.SolveBoard(BoardSource(empty, "standard input"), OutputFile(dir.File("b.csv")),
                          OutputFile(dir.File("c.csv")), brenlow3::SolveOptions());
        ADD_FAILURE() << "no failure";
    } catch (const FileError& e) {
        EXPECT_EQ(std::string(e.what()).rfind("standard input: the board file is empty", 0), 0u)
            << e.what();
    }
    ::close(empty);

    const int again = ::open(dir.File("in.csv").c_str(), O_RDONLY);
    const Board board = ReadBoardFile(again, "standard input");
    ::close(again);
    EXPECT_EQ(board.SizeOfY(), 1);
    EXPECT_EQ(board.Value(1, 1), "M");
}

}  // namespace
}  // namespace brenlow3

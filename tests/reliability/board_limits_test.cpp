// The limits of a board are checked as a file is read, by every reader: a
// file that passes one fails there, without being read further. A sparse
// file of 4.5 GB fails before any of it is read; a pipe whose writer never
// stops fails when the bytes read pass a limit. The readers run in a child
// process whose address space is limited, so a reader that took in the whole
// input would run out of memory there instead of failing at the limit. Out
// of memory, the library and the program fail with a MemoryError naming the
// file. And what show and probabilities hold for a board costs a few bytes a
// cell beyond the file: measured as the peak resident size of the program.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "board/board_file_io.hpp"
#include "support/test_support.hpp"

namespace brenlow3 {
namespace {

using testing::ScratchDir;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// The sanitizers reserve far more address space than any limit here allows,
// and their memory use is not the program's.
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

constexpr rlim_t kMiB = rlim_t{1} << 20;

struct ChildOutcome {
    int status = -1;       // exit status, or -signal
    std::string report;    // what the child wrote to its report pipe / stderr
    long maxResidentKb = 0;
};

// Reads everything from `fd` until its end.
std::string Drain(int fd) {
    std::string text;
    char buffer[4096];
    while (true) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        text.append(buffer, static_cast<std::size_t>(got));
    }
    return text;
}

ChildOutcome Wait(pid_t pid, int reportFd) {
    ChildOutcome outcome;
    outcome.report = Drain(reportFd);
    ::close(reportFd);
    int status = 0;
    struct rusage usage {};
    while (::wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    outcome.maxResidentKb = usage.ru_maxrss;
    return outcome;
}

void LimitAddressSpace(std::optional<rlim_t> bytes) {
    if (bytes) {
        const struct rlimit limit {*bytes, *bytes};
        ::setrlimit(RLIMIT_AS, &limit);
    }
}

// Runs `body` in a child process (its address space limited to `bytes`, if
// given); the child reports what `body` gives, or the failure it throws as
// "<kind>: <text>".
ChildOutcome InChild(const std::function<std::string()>& body, std::optional<rlim_t> bytes) {
    int report[2];
    if (::pipe(report) != 0) return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(report[0]);
        LimitAddressSpace(bytes);
        std::string text;
        try {
            text = body();
        } catch (const Error& error) {
            text = std::string(error.KindName()) + ": " + error.what();
        } catch (const std::exception& error) {
            text = std::string("other: ") + error.what();
        }
        std::size_t done = 0;
        while (done < text.size()) {
            const ssize_t put = ::write(report[1], text.data() + done, text.size() - done);
            if (put <= 0) break;
            done += static_cast<std::size_t>(put);
        }
        ::_exit(0);
    }
    ::close(report[1]);
    return Wait(pid, report[0]);
}

// A process that opens `fifo` for writing and writes `pattern` over and over
// until the reader goes away.
class EndlessWriter {
public:
    EndlessWriter(const std::string& fifo, std::string pattern) {
        pid_ = ::fork();
        if (pid_ == 0) {
            ::signal(SIGPIPE, SIG_DFL);
            const int fd = ::open(fifo.c_str(), O_WRONLY);
            if (fd < 0) ::_exit(1);
            std::string block;
            while (block.size() < 65536) block += pattern;
            while (::write(fd, block.data(), block.size()) > 0) {
            }
            ::_exit(0);
        }
    }
    ~EndlessWriter() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    EndlessWriter(const EndlessWriter&) = delete;
    EndlessWriter& operator=(const EndlessWriter&) = delete;

private:
    pid_t pid_ = -1;
};

// Every way a board file is read, each giving "read" when it reads the
// board; a failure is reported by InChild.
struct Reader {
    const char* name;
    std::function<std::string(const std::string& path, const ScratchDir& dir)> read;
};

std::vector<Reader> Readers() {
    return {
        {"ReadBoardFile",
         [](const std::string& path, const ScratchDir&) {
             static_cast<void>(ReadBoardFile(path));
             return std::string("read");
         }},
        {"ReadBoardTexts",
         [](const std::string& path, const ScratchDir&) {
             static_cast<void>(ReadBoardTexts(path));
             return std::string("read");
         }},
        {"SolveBoard",
         [](const std::string& path, const ScratchDir& dir) {
             Solver solver;
             solver.SolveBoard(path, dir.File("board.out"), dir.File("counts.out"), brenlow3::SolveOptions());
             return std::string("read");
         }},
    };
}

struct LimitCase {
    const char* name;
    std::string pattern;  // written over and over by the endless writer
    std::string kind;
    std::string text;
};

void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.name; }

class EndlessInput : public ::testing::TestWithParam<LimitCase> {};

// Without the sanitizers, in 1 GiB of address space: the input is not read
// past the limit.
std::optional<rlim_t> EndlessLimit() {
    return kSanitized ? std::nullopt : std::optional<rlim_t>(1024 * kMiB);
}

TEST_P(EndlessInput, EveryReaderFailsAtTheLimit) {
    const LimitCase& c = GetParam();
    for (const Reader& reader : Readers()) {
        SCOPED_TRACE(reader.name);
        ScratchDir dir;
        const std::string fifo = dir.File("endless.csv");
        ASSERT_EQ(0, ::mkfifo(fifo.c_str(), 0600));
        EndlessWriter writer(fifo, c.pattern);
        const ChildOutcome outcome = InChild([&] { return reader.read(fifo, dir); }, EndlessLimit());
        EXPECT_EQ(0, outcome.status);
        EXPECT_EQ(c.kind + ": " + fifo + ": " + c.text, outcome.report);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EndlessInput,
    ::testing::Values(
        LimitCase{"LineEnds", "\n", "overflow",
                  "row counter 32768 does not fit 16 bits: more than 32767 lines"},
        LimitCase{"Fields", "?,", "capacity",
                  "a board of 1 row and 89478484 columns has more than 268435456 cells"},
        // Many lines, then one that passes the limit.
        LimitCase{"LinesOfFields", std::string(8189, ',') + "\r\n", "capacity",
                  "a board of 32767 rows and 8190 columns has more than 268435456 cells"}),
    [](const auto& info) { return std::string(info.param.name); });

// A file of 4.5 GB that holds nothing: sparse, it takes no room on the disk
// and no time to make. Empty when it could not be made.
std::string SparseFile(const ScratchDir& dir, const std::string& name) {
    const std::string path = dir.File(name);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) return "";
    const bool sized = ::ftruncate(fd, off_t{4500} * 1000 * 1000) == 0;
    ::close(fd);
    return sized ? path : "";
}

TEST(SparseFile, EveryReaderFailsBeforeReadingIt) {
    ScratchDir dir;
    const std::string path = SparseFile(dir, "sparse.csv");
    ASSERT_NE("", path);
    // Without the sanitizers, in 256 MiB of address space: the file is never read.
    const std::optional<rlim_t> limit =
        kSanitized ? std::nullopt : std::optional<rlim_t>(256 * kMiB);
    for (const Reader& reader : Readers()) {
        SCOPED_TRACE(reader.name);
        const ChildOutcome outcome = InChild([&] { return reader.read(path, dir); }, limit);
        EXPECT_EQ(0, outcome.status);
        EXPECT_EQ("capacity: " + path + ": board file larger than 4 GiB", outcome.report);
    }
}

// A 16 KB file of 8191 commas and 8191 line ends: a board of 67 million
// blank cells.
std::string ManyBlankCells() { return std::string(8191, ',') + std::string(8191, '\n'); }
constexpr std::int64_t kManyBlankCells = std::int64_t{8191} * 8192;

TEST(OutOfMemory, ReadingIsAMemoryErrorNamingTheFile) {
    if (kSanitized) GTEST_SKIP() << "address space limits do not work with the sanitizers";
    ScratchDir dir;
    const std::string path = dir.Write("blank.csv", ManyBlankCells());
    // A Board holds a string per cell: far beyond 256 MiB.
    const ChildOutcome outcome = InChild(
        [&] {
            static_cast<void>(ReadBoardFile(path));
            return std::string("read");
        },
        256 * kMiB);
    EXPECT_EQ(0, outcome.status);
    EXPECT_EQ(0u, outcome.report.rfind("memory: " + path + ": out of memory", 0)) << outcome.report;
}

TEST(OutOfMemory, ASolveRunIsAMemoryErrorNamingTheFile) {
    if (kSanitized) GTEST_SKIP() << "address space limits do not work with the sanitizers";
    ScratchDir dir;
    const std::string path = dir.Write("blank.csv", ManyBlankCells());
    const ChildOutcome outcome = InChild(
        [&] {
            Solver solver;
            solver.SolveBoard(path, dir.File("board.out"), dir.File("counts.out"), brenlow3::SolveOptions());
            return std::string("solved");
        },
        128 * kMiB);
    EXPECT_EQ(0, outcome.status);
    EXPECT_EQ(0u, outcome.report.rfind("memory: " + path + ": out of memory", 0)) << outcome.report;
    EXPECT_FALSE(testing::Exists(dir.File("board.out")));
    EXPECT_FALSE(testing::Exists(dir.File("counts.out")));
}

#ifdef BRENLOW3_CLI_PATH

// Runs the program with `args` in `cwd` (stdout to /dev/null) in a child
// whose address space is limited to `bytes`, if given; the report is its
// standard error.
ChildOutcome RunProgram(const std::vector<std::string>& args, const std::string& cwd,
                        std::optional<rlim_t> bytes) {
    int err[2];
    if (::pipe(err) != 0) return {};
    std::vector<std::string> full{BRENLOW3_CLI_PATH};
    full.insert(full.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& arg : full) argv.push_back(arg.data());
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(err[0]);
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, STDIN_FILENO);
        ::dup2(null, STDOUT_FILENO);
        ::dup2(err[1], STDERR_FILENO);
        if (::chdir(cwd.c_str()) != 0) ::_exit(125);
        LimitAddressSpace(bytes);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(err[1]);
    return Wait(pid, err[0]);
}

const std::vector<std::vector<std::string>> kCommands = {
    {"show", "in.csv"}, {"probabilities", "in.csv"}, {"solve", "in.csv"}};

TEST(ProgramLimits, EveryCommandFailsOnAnEndlessInputAtTheLimit) {
    for (const auto& command : kCommands) {
        SCOPED_TRACE(command[0]);
        ScratchDir dir;
        const std::string fifo = dir.File("in.csv");
        ASSERT_EQ(0, ::mkfifo(fifo.c_str(), 0600));
        EndlessWriter writer(fifo, "?,");
        const ChildOutcome outcome = RunProgram(command, dir.Path().string(), EndlessLimit());
        EXPECT_EQ(1, outcome.status);
        EXPECT_EQ(
            "brenlow3: in.csv: a board of 1 row and 89478484 columns has more than 268435456 "
            "cells\n",
            outcome.report);
    }
}

TEST(ProgramLimits, EveryCommandFailsOnASparseFileAtOnce) {
    ScratchDir dir;
    ASSERT_NE("", SparseFile(dir, "in.csv"));
    const std::optional<rlim_t> limit =
        kSanitized ? std::nullopt : std::optional<rlim_t>(256 * kMiB);
    for (const auto& command : kCommands) {
        SCOPED_TRACE(command[0]);
        const ChildOutcome outcome = RunProgram(command, dir.Path().string(), limit);
        EXPECT_EQ(1, outcome.status);
        EXPECT_EQ("brenlow3: in.csv: board file larger than 4 GiB\n", outcome.report);
    }
}

TEST(ProgramLimits, OutOfMemoryIsOneLineNamingTheFile) {
    if (kSanitized) GTEST_SKIP() << "address space limits do not work with the sanitizers";
    ScratchDir dir;
    // 16 million "?" cells on one line, 32 MB: more than any command holds
    // in 96 MiB.
    std::string board;
    board.reserve(std::size_t{32} << 20);
    for (int i = 0; i < (1 << 24); ++i) board += "?,";
    dir.Write("in.csv", board);
    board.clear();
    board.shrink_to_fit();
    for (const auto& command : kCommands) {
        SCOPED_TRACE(command[0]);
        const ChildOutcome outcome = RunProgram(command, dir.Path().string(), 96 * kMiB);
        EXPECT_EQ(1, outcome.status);
        EXPECT_EQ(0u, outcome.report.rfind("brenlow3: in.csv: out of memory", 0)) << outcome.report;
        EXPECT_EQ(1, std::count(outcome.report.begin(), outcome.report.end(), '\n'))
            << outcome.report;
    }
}

// What show and probabilities hold for a board: at most 16 bytes a cell
// beyond the file, and a baseline for the program itself.
TEST(ProgramMemory, FollowsTheBoard) {
    if (kSanitized) GTEST_SKIP() << "the sanitizers' memory is not the program's";
    ScratchDir dir;
    const std::string board = ManyBlankCells();
    dir.Write("in.csv", board);
    constexpr long kBaselineKb = 64 * 1024;
    const long boundKb =
        kBaselineKb + static_cast<long>((static_cast<std::int64_t>(board.size()) + 16 * kManyBlankCells) / 1024);
    for (const auto& command :
         std::vector<std::vector<std::string>>{{"show", "in.csv"}, {"probabilities", "in.csv"}}) {
        SCOPED_TRACE(command[0]);
        const ChildOutcome outcome = RunProgram(command, dir.Path().string(), std::nullopt);
        ASSERT_EQ(0, outcome.status) << outcome.report;
        if (outcome.maxResidentKb <= 0) GTEST_SKIP() << "no peak resident size reported";
        EXPECT_LE(outcome.maxResidentKb, boundKb);
    }
}

#endif  // BRENLOW3_CLI_PATH

}  // namespace
}  // namespace brenlow3

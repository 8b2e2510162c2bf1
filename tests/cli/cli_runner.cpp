/*
 * Starts the program as a child process and collects its exit code and output. Start forks and
 * sends both streams to files in a TempDir, and Finish waits for the child before it reads them;
 * RunCli does the two in one go, while RunningCli keeps the process id between them so that a test
 * can signal or inspect the program. RunCliOnTerminal forks onto a pseudo terminal instead and
 * reads from it until the program's side closes. The process id must be waited for once, and the
 * capture folder must outlive the reading of its files.
 */
#include "cli_runner.hpp"

#include <fcntl.h>
#include <signal.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <utility>

namespace fs = std::filesystem;

namespace brenlow3_cli_tests {
namespace {

// The pointers lead into the strings of `args`, which must stay alive and unchanged until execv.
// The closing null pointer is how execv finds the end.
std::vector<char*> Argv(std::vector<std::string>& args) {
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    return argv;
}

// An exit with 3 gives 3, death by SIGKILL (9) gives -9. -1000 lies outside both ranges.
int DecodeStatus(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return -WTERMSIG(status);
    return -1000;
}

int Wait(pid_t pid) {
    int status = 0;
    // A signal handled by the test process can interrupt waitpid, so EINTR means to wait again.
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) throw std::runtime_error("waitpid failed");
    }
    return DecodeStatus(status);
}

std::vector<std::string> FullArgs(const std::vector<std::string>& args) {
    std::vector<std::string> full{BRENLOW3_CLI_PATH};
    full.insert(full.end(), args.begin(), args.end());
    return full;
}

}  // namespace

namespace {

// Starts the program with stdin from `inPath`; it writes into two files in
// `capture`, next to (not inside) the working folder, so that listing the
// folder shows only what the program made.
pid_t Start(const std::vector<std::string>& args, const fs::path& cwd, const fs::path& inPath,
            const TempDir& capture) {
    const fs::path outPath = capture.path() / "stdout";
    const fs::path errPath = capture.path() / "stderr";
    // Built before the fork, so the child need not allocate memory: a lock held by another thread
    // at the fork would stay locked in the child.
    std::vector<std::string> full = FullArgs(args);
    std::vector<char*> argv = Argv(full);

    const pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        // The files are opened before chdir, so a relative path still counts from the test's
        // folder and not from `cwd`.
        const int in = ::open(inPath.c_str(), O_RDONLY);
        const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // 126 tells a failed setup from 127, a failed execv. _exit skips the exit handlers and
        // stream buffers that the child copied from the test.
        if (in < 0 || out < 0 || err < 0 || ::chdir(cwd.c_str()) != 0) ::_exit(126);
        ::dup2(in, STDIN_FILENO);
        ::dup2(out, STDOUT_FILENO);
        ::dup2(err, STDERR_FILENO);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    return pid;
}

CliResult Finish(pid_t pid, const TempDir& capture) {
    CliResult result;
    // Waiting comes first; until the program has ended its files may be incomplete.
    result.exitCode = Wait(pid);
    result.out = ReadFile(capture.path() / "stdout");
    result.err = ReadFile(capture.path() / "stderr");
    return result;
}

}  // namespace

CliResult RunCli(const std::vector<std::string>& args, const fs::path& cwd) {
    TempDir capture;
    return Finish(Start(args, cwd, "/dev/null", capture), capture);
}

CliResult RunCliWithInput(const std::vector<std::string>& args, const fs::path& cwd,
                          const std::string& input) {
    TempDir capture;
    // Input comes from a file and not a pipe, so no one has to feed it while the program runs.
    WriteFile(capture.path() / "stdin", input);
    return Finish(Start(args, cwd, capture.path() / "stdin", capture), capture);
}

// Returns right after the fork, when the program itself may not have started yet.
RunningCli::RunningCli(const std::vector<std::string>& args, const fs::path& cwd,
                       const fs::path& input)
    : pid_(Start(args, cwd, input, capture_)) {}

RunningCli::~RunningCli() {
    // After Wait() the id is -1, and kill with -1 would signal every process the test may signal.
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        // Qualified because the member Wait hides the free function of that name.
        brenlow3_cli_tests::Wait(pid_);
    }
}

void RunningCli::Signal(int signal) const {
    if (pid_ > 0) ::kill(pid_, signal);
}

bool RunningCli::Blocks(int signal) const {
    // Until the program itself runs, the process is the test's own copy.
    std::error_code ec;
    const fs::path running = fs::read_symlink("/proc/" + std::to_string(pid_) + "/exe", ec);
    // The link also cannot be read once the process is gone, which counts as not blocking.
    if (ec || running != fs::canonical(BRENLOW3_CLI_PATH, ec)) return false;
    std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("SigBlk:", 0) == 0) {
            const unsigned long long mask = std::stoull(line.substr(7), nullptr, 16);
            // Signal n is bit n - 1 of the hexadecimal mask: SIGTERM is 15, so a mask of 4000
            // shifted right by 14 leaves 1.
            return (mask >> (signal - 1) & 1) != 0;
        }
    }
    return false;
}

std::optional<std::string> RunningCli::HeapFlags() const {
    std::ifstream maps("/proc/" + std::to_string(pid_) + "/smaps");
    bool inHeap = false;
    for (std::string line; std::getline(maps, line);) {
        if (line.find(" [heap]") != std::string::npos) inHeap = true;
        // smaps lists the attributes of a mapping below the line naming it, so the first VmFlags
        // after [heap] is the heap's. Cutting the 8 characters of the label leaves the space that
        // follows it.
        if (inHeap && line.rfind("VmFlags:", 0) == 0) return line.substr(8);
    }
    return std::nullopt;
}

CliResult RunningCli::Wait() {
    // The id is given up before the wait, so the destructor cannot signal a process already
    // reaped, whose id may be in use again. Call this once: with -1, waitpid would wait for any
    // child.
    const pid_t pid = std::exchange(pid_, -1);
    return Finish(pid, capture_);
}


CliResult RunCliOnTerminal(const std::vector<std::string>& args, const fs::path& cwd,
                           OnTerminal streams) {
    std::vector<std::string> full = FullArgs(args);
    std::vector<char*> argv = Argv(full);
    TempDir capture;  // the stream that is not on the terminal
    const fs::path otherPath = capture.path() / "other";

    int master = -1;
    // The child's standard input is the terminal too, and nothing is typed there.
    const pid_t pid = ::forkpty(&master, nullptr, nullptr, nullptr);
    if (pid < 0) throw std::runtime_error("forkpty failed");
    if (pid == 0) {
        ::unsetenv("NO_COLOR");
        ::setenv("TERM", "xterm", 1);
        // forkpty put all three streams on the terminal, so the one not wanted there is moved to a
        // file.
        if (streams != OnTerminal::Both) {
            const int other = ::open(otherPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (other < 0) ::_exit(126);
            ::dup2(other, streams == OnTerminal::Stdout ? STDERR_FILENO : STDOUT_FILENO);
        }
        if (::chdir(cwd.c_str()) != 0) ::_exit(126);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }

    std::string received;
    char buffer[4096];
    // Reads to the end before waiting: a terminal buffers little, and a program stuck in a write
    // would never exit.
    for (;;) {
        const ssize_t n = ::read(master, buffer, sizeof buffer);
        if (n > 0) {
            received.append(buffer, static_cast<std::size_t>(n));
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            break;  // EOF, or EIO once the child's side is closed
        }
    }
    ::close(master);

    CliResult result;
    result.exitCode = Wait(pid);
    std::string& terminal = streams == OnTerminal::Stderr ? result.err : result.out;
    for (std::size_t i = 0; i < received.size(); ++i) {
        // The terminal turns each LF into CR LF. A CR is dropped just before an LF, so one that
        // redraws a line stays: "a\r\n\rb" becomes "a\n\rb".
        if (received[i] == '\r' && i + 1 < received.size() && received[i + 1] == '\n') continue;
        terminal += received[i];
    }
    if (streams != OnTerminal::Both) {
        (streams == OnTerminal::Stderr ? result.out : result.err) = ReadFile(otherPath);
    }
    return result;
}

TempDir::TempDir() {
    static std::atomic<unsigned> counter{0};
    std::random_device random;
    const fs::path base = fs::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        fs::path candidate = base / ("brenlow3-cli-test-" + std::to_string(::getpid()) + "-" +
                                     std::to_string(counter++) + "-" + std::to_string(random()));
        // create_directory returns false for a folder that already exists, so a name in use is
        // skipped and not shared. Other errors throw.
        if (fs::create_directory(candidate)) {
            path_ = candidate;
            return;
        }
    }
    throw std::runtime_error("cannot make a temporary folder");
}

TempDir::~TempDir() {
    std::error_code ec;
    // With an error code, a failed removal does not throw out of the destructor.
    fs::remove_all(path_, ec);
}

void WriteFile(const fs::path& path, const std::string& bytes) {
    if (path.has_parent_path()) fs::create_directories(path.parent_path());
    // Binary mode writes the bytes as they are, CR LF included.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << bytes;
    if (!file) throw std::runtime_error("cannot write " + path.string());
}

std::string ReadFile(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) throw std::runtime_error("cannot read " + path.string());
    std::ostringstream bytes;
    // An empty file sets the fail bit of `bytes`, yet str() still returns the empty string wanted.
    bytes << file.rdbuf();
    return bytes.str();
}

// Empty lines inside the text are kept: "a\n\nb" gives "a", "" and "b". A CR before the LF stays
// in its line.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

std::vector<std::string> Words(const std::string& line) {
    std::vector<std::string> words;
    std::istringstream in(line);
    // The stream operator splits at tabs and CR as well as spaces, so a blank line gives no words.
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

}  // namespace brenlow3_cli_tests

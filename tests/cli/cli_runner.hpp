// Running the built brenlow3 program: in a given folder, with its stdout and
// stderr captured apart, or on a pseudo terminal.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace brenlow3_cli_tests {

struct CliResult {
    int exitCode = -1;  // negative: killed by that signal number
    std::string out;
    std::string err;
};

// Runs the program with `args` in folder `cwd`, stdin from /dev/null.
CliResult RunCli(const std::vector<std::string>& args, const std::filesystem::path& cwd);
// The same with `input` as its standard input.
CliResult RunCliWithInput(const std::vector<std::string>& args, const std::filesystem::path& cwd,
                          const std::string& input);

// Which of the program's output streams go to the pseudo terminal.
enum class OnTerminal { Both, Stdout, Stderr };

// Runs the program with `args` in folder `cwd` with stdout and stderr (or
// only the one named) on a pseudo terminal (NO_COLOR unset, TERM=xterm).
// What the terminal received, with CR LF turned back into LF, goes into
// `out` for Both and Stdout, into `err` for Stderr; the other stream, written
// to a file, into the other field.
CliResult RunCliOnTerminal(const std::vector<std::string>& args, const std::filesystem::path& cwd,
                           OnTerminal streams = OnTerminal::Both);

// A fresh empty folder under the system's temporary folder, removed with
// everything in it when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const noexcept { return path_; }

private:
    std::filesystem::path path_;
};

// The program started as RunCli starts it (stdin from `input`), without
// waiting for it: signals can be sent to it while it runs. Killed and reaped
// when the object goes.
class RunningCli {
public:
    RunningCli(const std::vector<std::string>& args, const std::filesystem::path& cwd,
               const std::filesystem::path& input = "/dev/null");
    ~RunningCli();
    RunningCli(const RunningCli&) = delete;
    RunningCli& operator=(const RunningCli&) = delete;

    void Signal(int signal) const;
    // Whether the program runs and blocks `signal` in its main thread (it
    // does once it has set its signals up).
    bool Blocks(int signal) const;
    // The flags of the program's heap as the kernel lists them ("rd wr mr
    // mw me ac", "hg" among them when it may take huge pages); nullopt while
    // it has no heap.
    std::optional<std::string> HeapFlags() const;
    // Waits for the program to end.
    CliResult Wait();

private:
    TempDir capture_;  // made before the program starts
    int pid_ = -1;
};

// Whole-file helpers; WriteFile makes the missing folders.
void WriteFile(const std::filesystem::path& path, const std::string& bytes);
std::string ReadFile(const std::filesystem::path& path);

// The text split at "\n" (a last empty piece is dropped).
std::vector<std::string> Lines(const std::string& text);
// The text split at runs of spaces.
std::vector<std::string> Words(const std::string& line);

}  // namespace brenlow3_cli_tests

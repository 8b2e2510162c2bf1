// How far a batch has come: the files done and failed, counted by the
// threads that solve them, and the line that shows it on a terminal.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

namespace brenlow3_cli {

class BatchProgress {
public:
    explicit BatchProgress(std::size_t total) noexcept : total_(total) {}
    BatchProgress(const BatchProgress&) = delete;
    BatchProgress& operator=(const BatchProgress&) = delete;

    // Called by the thread that solved a file, once per file.
    void FileDone(bool failed) noexcept {
        if (failed) failed_.fetch_add(1, std::memory_order_relaxed);
        done_.fetch_add(1, std::memory_order_release);
    }

    std::size_t Total() const noexcept { return total_; }
    std::size_t Done() const noexcept { return done_.load(std::memory_order_acquire); }
    std::size_t Failed() const noexcept { return failed_.load(std::memory_order_relaxed); }

private:
    const std::size_t total_;
    std::atomic<std::size_t> done_{0};
    std::atomic<std::size_t> failed_{0};
};

// "3 of 10 files, 1 failed, about 12 s left". The time left is the time so
// far shared out over the files still to do; there is none before the first
// file is done, nor once all are.
std::string FormatProgress(std::size_t done, std::size_t total, std::size_t failed,
                           std::chrono::duration<double> elapsed);

// "1,234,567": the digits in groups of three.
std::string WithThousands(std::int64_t n);

// "1,234 of 10,000 games, 41.2 % won, about 12 s left": the games of a run
// of many, ended and won so far. The time left as for the files; no share
// won before the first game ends.
std::string FormatGameProgress(std::int64_t ended, std::int64_t total, std::int64_t won,
                               std::chrono::duration<double> elapsed);

// How far a single run's search has come and how long it has taken: "1,234
// combinations tried, 56 key points, 3 cycles, 12 s" for a key-point search;
// for a validation search "1,234 combinations tried, 14 key points deep, 20
// paths validated, 2 failed, 12 s" (the key points on the current path, and
// the failed key points).
std::string FormatRunProgress(bool validating, std::int32_t combinations, std::int32_t keyPoints,
                              std::int32_t cycles, std::int32_t validated, std::int32_t failed,
                              std::int32_t depth, std::chrono::duration<double> elapsed);

// Shows a batch's progress on one line of a terminal (the file descriptor
// `fd`, standard error), redrawn in place from a thread of its own: at once,
// then a few times a second. When the object goes, the line shows the last
// count and is then cleared, the cursor back at its start, so that what is
// printed next takes its place.
class ProgressLine {
public:
    ProgressLine(const BatchProgress& progress, int fd);
    // Any progress: the line is `text(time since the start)`. With a `delay`
    // the line is first drawn once that much time has passed; an object that
    // goes before never writes anything.
    using Text = std::function<std::string(std::chrono::duration<double> elapsed)>;
    ProgressLine(Text text, int fd,
                 std::chrono::steady_clock::duration delay = std::chrono::steady_clock::duration::zero());
    ~ProgressLine() = default;  // the drawing thread ends and clears the line
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

private:
    void Run(std::stop_token stop);
    void Draw(const std::string& text);
    void Clear();
    void Write(const std::string& bytes) const;

    const Text text_;
    const int fd_;
    const std::chrono::steady_clock::time_point start_;
    const std::chrono::steady_clock::duration delay_;
    std::size_t shown_ = 0;  // characters of the line on the terminal
    std::jthread drawer_;    // last: stopped and joined first
};

}  // namespace brenlow3_cli

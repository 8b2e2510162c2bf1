/*
 * Builds the texts that say how far some work has come, and keeps one of them up to date on a
 * terminal line from a background thread. ProgressLine asks its text function for a new line at
 * each redraw, passing the time since its start. Draw and Clear share shown_, the width to blank
 * out, which after construction only the drawing thread touches. Destroying the object requests a
 * stop, which wakes the thread for a last draw and a clearing, unless the start delay was still
 * running.
 */
#include "batch_progress.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <mutex>

namespace brenlow3_cli {
namespace {

constexpr auto kRedrawEvery = std::chrono::milliseconds(200);

// "12 s", "4 min 05 s", "2 h 07 min", rounded up to the unit shown; at
// least "1 s".
std::string Duration(double seconds) {
    // Rounding up comes before the unit is chosen, so 59.2 seconds become 60 and read "1 min 00
    // s", never "60 s".
    const auto whole = std::max(1LL, static_cast<long long>(std::ceil(seconds)));
    if (whole < 60) return std::to_string(whole) + " s";
    // Appended piece by piece: GCC 12 warns (-Wrestrict, falsely) on a
    // literal added in front of a temporary string.
    auto twoDigits = [](long long n) {
        std::string text(n < 10 ? "0" : "");
        return text.append(std::to_string(n));
    };
    if (whole < 3600) {
        return std::to_string(whole / 60).append(" min ").append(twoDigits(whole % 60)).append(" s");
    }
    // Rounded up again, now to minutes: 3601 seconds give 61 minutes, shown as "1 h 01 min".
    const long long minutes = (whole + 59) / 60;
    return std::to_string(minutes / 60).append(" h ").append(twoDigits(minutes % 60)).append(" min");
}

// ", about 4 min 05 s left" after `done` of `total` in `elapsed`, while
// some are done and some are left.
void AppendTimeLeft(std::string& text, double done, double total, std::chrono::duration<double> elapsed) {
    if (done <= 0 || done >= total) return;
    // Assumes the rest goes at the average pace so far: 3 of 10 done in 6 s gives 6 / 3 * 7 = 14
    // s.
    const double left = elapsed.count() / done * (total - done);
    // A clock gone wrong must not print nonsense; a century is "a long time".
    if (std::isfinite(left) && left < 3.2e9) {
        // The bound checked above also keeps the value within what Duration can cast to a long
        // long.
        text.append(", about ").append(Duration(left)).append(" left");
    } else {
        text += ", a long time left";
    }
}

}  // namespace

std::string FormatProgress(std::size_t done, std::size_t total, std::size_t failed,
                           std::chrono::duration<double> elapsed) {
    std::string text = std::to_string(done) + " of " + std::to_string(total) +
                       (total == 1 ? " file, " : " files, ") + std::to_string(failed) + " failed";
    AppendTimeLeft(text, static_cast<double>(done), static_cast<double>(total), elapsed);
    return text;
}

std::string WithThousands(std::int64_t n) {
    const std::string digits = std::to_string(n);
    // The sign is skipped in the text instead of negating `n`, which would overflow for the
    // smallest 64-bit value.
    const std::size_t sign = n < 0 ? 1 : 0;
    std::string text = digits.substr(0, sign);
    for (std::size_t i = sign; i < digits.size(); ++i) {
        // A comma goes in where the digits left are a multiple of three: in "1234567" before the 2
        // (6 left) and the 5 (3 left). The first test prevents a leading comma, as in "123".
        if (i > sign && (digits.size() - i) % 3 == 0) text += ',';
        text += digits[i];
    }
    return text;
}

std::string FormatGameProgress(std::int64_t ended, std::int64_t total, std::int64_t won,
                               std::chrono::duration<double> elapsed) {
    std::string text = WithThousands(ended) + " of " + WithThousands(total) +
                       (total == 1 ? " game" : " games");
    if (ended > 0) {
        const double share = 100.0 * static_cast<double>(won) / static_cast<double>(ended);
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, ", %.1f %% won", share);
        text += buffer;
    }
    AppendTimeLeft(text, static_cast<double>(ended), static_cast<double>(total), elapsed);
    return text;
}

ProgressLine::ProgressLine(const BatchProgress& progress, int fd)
    : ProgressLine(
          [&progress](std::chrono::duration<double> elapsed) {
              // `progress` is held by reference and must outlive the line. The counts are read one
              // after another while workers go on, so they may differ by a moment.
              return FormatProgress(progress.Done(), progress.Total(), progress.Failed(), elapsed);
          },
          fd) {}

std::string FormatRunProgress(bool validating, std::int32_t combinations, std::int32_t keyPoints,
                              std::int32_t cycles, std::int32_t validated, std::int32_t failed,
                              std::int32_t depth, std::chrono::duration<double> elapsed) {
    const auto counted = [](std::int32_t n, const char* one, const char* many) {
        return WithThousands(n) + (n == 1 ? one : many);
    };
    std::string text = counted(combinations, " combination tried, ", " combinations tried, ");
    if (validating) {
        text += counted(depth, " key point deep, ", " key points deep, ") +
                counted(validated, " path validated, ", " paths validated, ") +
                WithThousands(failed) + " failed, ";
    } else {
        text += counted(keyPoints, " key point, ", " key points, ") +
                counted(cycles, " cycle, ", " cycles, ");
    }
    return text + Duration(elapsed.count());
}

ProgressLine::ProgressLine(Text text, int fd, std::chrono::steady_clock::duration delay)
    : text_(std::move(text)),
      fd_(fd),
      start_(std::chrono::steady_clock::now()),
      delay_(delay),
      drawer_([this](std::stop_token stop) { Run(stop); }) {}

void ProgressLine::Run(std::stop_token stop) {
    auto current = [this] { return text_(std::chrono::steady_clock::now() - start_); };
    // The mutex guards no data; it and the condition variable only provide a sleep that a stop
    // request can cut short. The predicates are constantly false, so a spurious wake-up does not
    // end a wait early.
    std::mutex mutex;
    std::condition_variable_any wake;
    std::unique_lock lock(mutex);
    if (delay_ > std::chrono::steady_clock::duration::zero()) {
        wake.wait_until(lock, stop, start_ + delay_, [] { return false; });
        if (stop.stop_requested()) {
            return;  // over before the line was due: nothing shown
        }
    }
    while (!stop.stop_requested()) {
        Draw(current());
        wake.wait_for(lock, stop, kRedrawEvery, [] { return false; });
    }
    // Draws the final counts, which may have changed since the last redraw. This runs while the
    // object is being destroyed, so whatever text_ refers to must still exist.
    Draw(current());
    Clear();
}

void ProgressLine::Draw(const std::string& text) {
    std::string bytes = "\r" + text;
    // Spaces over what is left of a longer line drawn before.
    if (text.size() < shown_) bytes.append(shown_ - text.size(), ' ');
    // Keeps the widest line since the last clearing, not the current one, so that Clear blanks
    // everything drawn.
    shown_ = std::max(shown_, text.size());
    Write(bytes);
}

void ProgressLine::Clear() {
    // Room for shown_ spaces between two carriage returns: the first goes to the line's start, the
    // second returns there after blanking.
    std::string blank(shown_ + 2, ' ');
    blank.front() = '\r';
    blank.back() = '\r';
    Write(blank);
    shown_ = 0;
}

void ProgressLine::Write(const std::string& bytes) const {
    // A terminal that fails to take the line (closed, full) only loses the
    // display; the batch goes on.
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd_, bytes.data() + written, bytes.size() - written);
        if (n > 0) {
            // write may take only part of the bytes; the loop goes on from there.
            written += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            // A result of zero ends up here too, so the loop cannot spin without progress.
            return;
        }
    }
}

}  // namespace brenlow3_cli

// Deadline: the moment a time limit is up, with one rule for every long piece
// of work of the library (a solve run, the probability count, advice and
// play): a limit not above 0 is up at once; a limit past 1e9 s (some thirty
// years) is never reached, and the clock's arithmetic would overflow on it,
// so it is not armed at all; any other limit counts from the start given.
#pragma once

#include <chrono>
#include <optional>

namespace brenlow3::detail {

class Deadline {
public:
    using Clock = std::chrono::steady_clock;

    // No limit.
    Deadline() = default;
    // `seconds` from `start`; none: no limit.
    explicit Deadline(std::optional<double> seconds, Clock::time_point start = Clock::now()) {
        if (!seconds) {
            return;
        }
        seconds_ = *seconds;
        constexpr double kLongestArmed = 1e9;
        if (!(seconds_ > 0.0)) {
            at_ = start;
        } else if (seconds_ <= kLongestArmed) {
            at_ = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds_));
        }
    }

    // The moment the time is up; none when no limit is armed.
    [[nodiscard]] const std::optional<Clock::time_point>& At() const noexcept { return at_; }
    [[nodiscard]] bool Armed() const noexcept { return at_.has_value(); }
    // Whether the time is up (the clock is read only when a limit is armed).
    [[nodiscard]] bool Passed() const noexcept { return at_ && Clock::now() >= *at_; }
    // The seconds left from now, below 0 once passed; none without a limit.
    [[nodiscard]] std::optional<double> SecondsLeft() const {
        if (!at_) {
            return std::nullopt;
        }
        return std::chrono::duration<double>(*at_ - Clock::now()).count();
    }
    // The limit as it was given, for the failure's text.
    [[nodiscard]] double Seconds() const noexcept { return seconds_; }

private:
    std::optional<Clock::time_point> at_;
    double seconds_ = 0.0;
};

}  // namespace brenlow3::detail

/*
 * Stops a count that is cancelled, late or over its memory budget by throwing from inside its
 * loops. The constructor turns the time limit into a deadline, which CheckNow() compares with a
 * steady clock. Acquire() keeps the running sum of bytes.
 */
#include "work_guard.hpp"

#include <sstream>

#include "brenlow3/errors.hpp"
#include "brenlow3/probability.hpp"

namespace brenlow3::probability {

WorkGuard::WorkGuard(const ProbabilityOptions& options)
    : stop_(options.Cancellation), budget_(options.MemoryBudget) {
    if (options.TimeLimit) {
        seconds_ = *options.TimeLimit;
        // A limit beyond some thirty years is never reached (and the clock's
        // arithmetic would overflow on it): it is not armed at all.
        constexpr double kLongestArmed = 1e9;
        const auto now = std::chrono::steady_clock::now();
        // Written as a negation so that a NaN limit also counts as up at once.
        if (!(seconds_ > 0.0)) {
            deadline_ = now;
        } else if (seconds_ <= kLongestArmed) {
            deadline_ = now + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                  std::chrono::duration<double>(seconds_));
        }
    }
}

void WorkGuard::CheckNow() {
    countdown_ = kStride;
    if (stop_.stop_requested()) throw CancelledError("the run was cancelled");
    if (deadline_ && std::chrono::steady_clock::now() >= *deadline_) {
        std::ostringstream text;
        text << "the run was cancelled: its time limit of " << seconds_ << " s was up";
        throw CancelledError(text.str());
    }
}

void WorkGuard::Acquire(std::size_t bytes) {
    // A sum that wraps past 64 bits comes out below held_, which the second test catches. A
    // refused request leaves held_ unchanged, so it needs no Release().
    const std::uint64_t after = held_ + bytes;
    if (budget_ && (after > *budget_ || after < held_)) {
        throw MemoryError("the count needs more than its memory budget of " + std::to_string(*budget_) +
                          " bytes");
    }
    held_ = after;
    if (held_ > peak_) peak_ = held_;
}

}  // namespace brenlow3::probability

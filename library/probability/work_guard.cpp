/*
 * Where a guard's limits turn into exceptions: a periodic look at memory, stop token and clock,
 * and a budget test before each acquisition.
 */
#include "work_guard.hpp"

#include <sstream>

#include "brenlow3/errors.hpp"
#include "brenlow3/probability.hpp"

namespace brenlow3::probability {

WorkGuard::WorkGuard(const ProbabilityOptions& options)
    : stop_(options.Cancellation), deadline_(options.TimeLimit), budget_(options.MemoryBudget) {

}

void WorkGuard::CheckNow() {
    countdown_ = kStride;
    // Charge cannot throw, so it sets this flag and zeroes the countdown, which brings the next
    // Tick here.
    if (overBudget_) OverBudget();
    if (stop_.stop_requested()) throw CancelledError("the run was cancelled");
    if (deadline_.Passed()) {
        std::ostringstream text;
        text << "the run was cancelled: its time limit of " << deadline_.Seconds() << " s was up";
        throw CancelledError(text.str());
    }
}

void WorkGuard::Acquire(std::size_t bytes) {
    const std::uint64_t after = held_ + bytes;
    // A sum below held_ has wrapped around 64 bits. Throwing before held_ changes means a failed
    // Acquire needs no Release.
    if (overBudget_ || (budget_ && (after > *budget_ || after < held_))) OverBudget();
    held_ = after;
    if (held_ > peak_) peak_ = held_;
}

void WorkGuard::OverBudget() const {
    // budget_ holds a value here: overBudget_ is only set under a budget.
    throw MemoryError("the count needs more than its memory budget of " + std::to_string(*budget_) + " bytes");
}

}  // namespace brenlow3::probability

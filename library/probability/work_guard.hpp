// What keeps a count within its limits: a stop token, a time limit and a
// memory budget. Every long loop of the engine calls Tick() on the guard it
// was given; the large tables (sweep states, sums, polynomials) take their
// memory through a GuardedAllocator, so the budget fails a count before the
// memory is taken.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <stop_token>
#include <type_traits>
#include <vector>

#include "common/deadline.hpp"

namespace brenlow3 {
struct ProbabilityOptions;
}

namespace brenlow3::probability {

class WorkGuard {
public:
    // No limits at all.
    WorkGuard() = default;
    // The limits of `options`; the time limit counts from now. A time limit
    // that is not above 0 is up at once.
    explicit WorkGuard(const ProbabilityOptions& options);
    WorkGuard(const WorkGuard&) = delete;
    WorkGuard& operator=(const WorkGuard&) = delete;

    // `work` units of work done (roughly one state or one coefficient each):
    // every few thousand, the clock and the token are looked at. Fails with
    // a CancelledError once the token is asked to stop or the time is up.
    void Tick(std::uint32_t work = 1) {
        if (countdown_ > work) {
            countdown_ -= work;
            return;
        }
        CheckNow();
    }
    // The same, at once: before and after work that cannot be cut short.
    void CheckNow();

    // Memory about to be taken (bytes); fails with a MemoryError when it
    // would take the count past its budget.
    void Acquire(std::size_t bytes);
    void Release(std::size_t bytes) noexcept { held_ -= bytes < held_ ? bytes : held_; }
    std::uint64_t Held() const noexcept { return held_; }
    std::uint64_t Peak() const noexcept { return peak_; }

private:
    static constexpr std::uint32_t kStride = 4096;

    std::stop_token stop_;
    detail::Deadline deadline_;
    std::optional<std::uint64_t> budget_;
    std::uint64_t held_ = 0;
    std::uint64_t peak_ = 0;
    std::uint32_t countdown_ = kStride;
};

// An allocator that charges its guard for what it hands out; containers that
// share a guard move into each other without copying.
template <typename T>
class GuardedAllocator {
public:
    using value_type = T;
    using propagate_on_container_move_assignment = std::true_type;
    using propagate_on_container_swap = std::true_type;

    explicit GuardedAllocator(WorkGuard& guard) noexcept : guard_(&guard) {}
    template <typename U>
    GuardedAllocator(const GuardedAllocator<U>& other) noexcept : guard_(other.guard_) {}

    T* allocate(std::size_t n) {
        guard_->Acquire(n * sizeof(T));
        try {
            return std::allocator<T>{}.allocate(n);
        } catch (...) {
            guard_->Release(n * sizeof(T));
            throw;
        }
    }
    void deallocate(T* p, std::size_t n) noexcept {
        std::allocator<T>{}.deallocate(p, n);
        guard_->Release(n * sizeof(T));
    }

    friend bool operator==(const GuardedAllocator& a, const GuardedAllocator& b) noexcept {
        return a.guard_ == b.guard_;
    }

private:
    template <typename U>
    friend class GuardedAllocator;
    WorkGuard* guard_;
};

template <typename T>
using GuardedVector = std::vector<T, GuardedAllocator<T>>;

// Sets `v` to `n` copies of `value`, looking at the guard as it goes: a large
// table's memory is touched for the first time here, which takes a while.
template <typename T, typename A>
void AssignGuarded(std::vector<T, A>& v, std::size_t n, const T& value, WorkGuard& guard) {
    constexpr std::size_t kChunk = std::size_t{1} << 14;
    v.clear();
    v.reserve(n);
    while (v.size() < n) {
        const std::size_t k = n - v.size() < kChunk ? n - v.size() : kChunk;
        v.insert(v.end(), k, value);
        guard.Tick(static_cast<std::uint32_t>(k / 16 + 1));
    }
}

// Gives a vector's memory back (clear() keeps it).
template <typename T, typename A>
void FreeMemory(std::vector<T, A>& v) noexcept {
    std::vector<T, A>(v.get_allocator()).swap(v);
}

}  // namespace brenlow3::probability

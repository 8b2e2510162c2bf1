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
#include <new>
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
    // a CancelledError once the token is asked to stop or the time is up,
    // and with a MemoryError once memory charged has gone past the budget.
    void Tick(std::uint32_t work = 1) {
        if (countdown_ > work) {
            countdown_ -= work;
            return;
        }
        CheckNow();
    }
    // The same, at once: before and after work that cannot be cut short.
    void CheckNow();
    // The memory alone: a MemoryError once memory charged has gone past
    // the budget.
    void CheckMemory() const {
        if (overBudget_) OverBudget();
    }

    // Memory about to be taken (bytes); fails with a MemoryError when it
    // would take the count past its budget (or it has gone past it).
    void Acquire(std::size_t bytes);
    // Memory taken already where no failure can be raised (GMP's, through
    // GmpMemoryScope): past the budget, the count fails at the next Tick,
    // CheckNow or Acquire.
    void Charge(std::size_t bytes) noexcept {
        held_ += bytes;
        if (held_ > peak_) peak_ = held_;
        if (budget_ && held_ > *budget_) {
            overBudget_ = true;
            countdown_ = 0;
        }
    }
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
    bool overBudget_ = false;

    [[noreturn]] void OverBudget() const;
};

// What a block of `bytes` from the heap takes of it: the C library's heap
// keeps 8 bytes beside each block and rounds to 16 (no less than 32 bytes).
inline std::size_t HeapBytes(std::size_t bytes) noexcept {
    const std::size_t chunk = (bytes + 8 + 15) / 16 * 16;
    return chunk < 32 ? 32 : chunk;
}

// Memory held for as long as it lives (lists the engine keeps outside its
// guarded tables: a part's variables, a sweep's plan): charged at once,
// given back at its end.
class HeldBytes {
public:
    HeldBytes(WorkGuard& guard, std::size_t bytes) : guard_(guard), bytes_(bytes) { guard_.Acquire(bytes_); }
    ~HeldBytes() { guard_.Release(bytes_); }
    HeldBytes(const HeldBytes&) = delete;
    HeldBytes& operator=(const HeldBytes&) = delete;

private:
    WorkGuard& guard_;
    std::size_t bytes_;
};

// An allocator that charges its guard for what it hands out (with the
// heap's own share of each block); containers that share a guard move into
// each other without copying.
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
        guard_->Acquire(HeapBytes(n * sizeof(T)));
        try {
            return std::allocator<T>{}.allocate(n);
        } catch (...) {
            guard_->Release(HeapBytes(n * sizeof(T)));
            throw;
        }
    }
    void deallocate(T* p, std::size_t n) noexcept {
        std::allocator<T>{}.deallocate(p, n);
        guard_->Release(HeapBytes(n * sizeof(T)));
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

// Where a table's memory comes from, chosen when the table is made: the
// heap (GuardedHeap) or an arena (step_arena.hpp), so that tables of both
// kinds share one type.
class TableMemory {
public:
    virtual void* Take(std::size_t bytes, std::size_t alignment) = 0;
    virtual void Give(void* p, std::size_t bytes, std::size_t alignment) noexcept = 0;

protected:
    TableMemory() = default;
    ~TableMemory() = default;
    TableMemory(const TableMemory&) = default;
    TableMemory& operator=(const TableMemory&) = default;
};

// An allocator that takes its memory from a TableMemory; containers that
// share one move into each other without copying.
template <typename T>
class TableAllocator {
public:
    using value_type = T;
    using propagate_on_container_move_assignment = std::true_type;
    using propagate_on_container_swap = std::true_type;

    // Not explicit: a table is made with its memory, as `TableVector<T> v(&arena)`.
    TableAllocator(TableMemory* memory) noexcept : memory_(memory) {}
    template <typename U>
    TableAllocator(const TableAllocator<U>& other) noexcept : memory_(other.memory_) {}

    T* allocate(std::size_t n) { return static_cast<T*>(memory_->Take(n * sizeof(T), alignof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { memory_->Give(p, n * sizeof(T), alignof(T)); }

    friend bool operator==(const TableAllocator& a, const TableAllocator& b) noexcept {
        return a.memory_ == b.memory_;
    }

private:
    template <typename U>
    friend class TableAllocator;
    TableMemory* memory_;
};

template <typename T>
using TableVector = std::vector<T, TableAllocator<T>>;

// The heap, each block charged to the guard (as GuardedAllocator charges).
class GuardedHeap final : public TableMemory {
public:
    explicit GuardedHeap(WorkGuard& guard) noexcept : guard_(guard) {}

    void* Take(std::size_t bytes, std::size_t alignment) override {
        guard_.Acquire(HeapBytes(bytes));
        try {
            if (alignment <= __STDCPP_DEFAULT_NEW_ALIGNMENT__) return ::operator new(bytes);
            return ::operator new(bytes, std::align_val_t{alignment});
        } catch (...) {
            guard_.Release(HeapBytes(bytes));
            throw;
        }
    }
    void Give(void* p, std::size_t bytes, std::size_t alignment) noexcept override {
        if (alignment <= __STDCPP_DEFAULT_NEW_ALIGNMENT__) {
            ::operator delete(p);
        } else {
            ::operator delete(p, std::align_val_t{alignment});
        }
        guard_.Release(HeapBytes(bytes));
    }

private:
    WorkGuard& guard_;
};

// Sets `v` to `n` copies of `value`, looking at the guard as it goes: a large
// table's memory is touched for the first time here, which takes a while.
template <typename T, typename A>
void AssignGuarded(std::vector<T, A>& v, std::size_t n, const T& value, WorkGuard& guard) {
    constexpr std::size_t kChunk = std::size_t{1} << 14;
    if (n <= kChunk) {
        // Most tables are small: one step.
        v.assign(n, value);
        guard.Tick(static_cast<std::uint32_t>(n / 16 + 1));
        return;
    }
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

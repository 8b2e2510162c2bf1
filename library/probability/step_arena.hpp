// Memory for the many small tables a sweep keeps for each of its steps: they
// are cut one after another from a few large blocks (a pointer bump), each
// block charged to the count's guard as it is taken, and given back a whole
// block at a time. Giving a table back alone does nothing; the tables made
// since a mark are given back together by going back to it, which is what
// the backward pass does as it leaves each step behind (the last step's
// tables are the last ones made), and all of them when the arena goes, so
// that a count that is stopped unwinds with a handful of frees.
#pragma once

#include <cstddef>

#include "work_guard.hpp"

namespace brenlow3::probability {

class StepArena final : public TableMemory {
public:
    explicit StepArena(WorkGuard& guard) noexcept : guard_(guard), blocks_(GuardedAllocator<Block>(guard)) {}
    ~StepArena();
    StepArena(const StepArena&) = delete;
    StepArena& operator=(const StepArena&) = delete;

    // Where the next table will be cut.
    struct Mark {
        std::size_t blocks = 0;
        std::size_t used = 0;
    };
    Mark Here() const noexcept { return {blocks_.size(), used_}; }
    // Every table made since `mark` is gone (those must no longer be
    // used), and the blocks they alone took are given back.
    void GoBackTo(Mark mark) noexcept;

    // The first block's size and the largest a block grows to (bytes); a
    // table larger than that has a block of its own.
    static constexpr std::size_t kFirstBlock = std::size_t{4} << 10;
    static constexpr std::size_t kLargestBlock = std::size_t{64} << 10;

    void* Take(std::size_t bytes, std::size_t alignment) override;
    // Nothing: the table goes with the others at the next GoBackTo.
    void Give(void*, std::size_t, std::size_t) noexcept override {}

private:
    struct Block {
        std::byte* data = nullptr;
        std::size_t size = 0;
    };

    void FreeLast() noexcept;

    WorkGuard& guard_;
    GuardedVector<Block> blocks_;
    std::size_t used_ = 0;  // bytes of the last block cut already
    std::size_t next_ = kFirstBlock;
};

}  // namespace brenlow3::probability

/*
 * Cuts tables from the last block only, with used_ as the offset of the next cut. Take adds a
 * block when the last one lacks room; GoBackTo drops blocks from the end, then restores the mark's
 * offset.
 */
#include "step_arena.hpp"

#include <algorithm>
#include <memory>
#include <new>

namespace brenlow3::probability {

StepArena::~StepArena() {
    while (!blocks_.empty()) FreeLast();
}

void StepArena::GoBackTo(Mark mark) noexcept {
    while (blocks_.size() > mark.blocks) FreeLast();
    if (blocks_.size() == mark.blocks) used_ = mark.used;
}

void StepArena::FreeLast() noexcept {
    const Block block = blocks_.back();
    blocks_.pop_back();
    ::operator delete(block.data);
    guard_.Release(HeapBytes(block.size));
    // Counting it as full sends the next Take to a new block, unless GoBackTo then restores the
    // mark's offset.
    used_ = blocks_.empty() ? 0 : blocks_.back().size;  // the block before is not cut further
}

void* StepArena::Take(std::size_t bytes, std::size_t alignment) {
    if (!blocks_.empty()) {
        const Block& last = blocks_.back();
        void* at = last.data + used_;
        std::size_t room = last.size - used_;
        if (std::align(alignment, bytes, at, room) != nullptr) {
            used_ = static_cast<std::size_t>(static_cast<std::byte*>(at) - last.data) + bytes;
            return at;
        }
    }
    // A new block: a table that does not fit the next size has one of its own.
    const std::size_t size = std::max(next_, bytes + alignment);
    // Sizes run 4096, 8192 and so on to 65536; going back does not shrink them.
    if (next_ < kLargestBlock) next_ *= 2;
    // Growing the list first keeps push_back below from throwing and leaking the new block.
    if (blocks_.size() == blocks_.capacity()) blocks_.reserve(std::max<std::size_t>(16, 2 * blocks_.size()));
    guard_.Acquire(HeapBytes(size));
    std::byte* data = nullptr;
    try {
        data = static_cast<std::byte*>(::operator new(size));
    } catch (...) {
        guard_.Release(HeapBytes(size));
        throw;
    }
    blocks_.push_back({data, size});
    void* at = data;
    std::size_t room = size;
    // The extra alignment bytes in size cover the padding skipped here.
    std::align(alignment, bytes, at, room);
    used_ = static_cast<std::size_t>(static_cast<std::byte*>(at) - data) + bytes;
    return at;
}

}  // namespace brenlow3::probability

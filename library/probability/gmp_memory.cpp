#include "gmp_memory.hpp"

#include <gmp.h>

namespace brenlow3::probability {
namespace {

// The guard of the count in progress on this thread; none outside a count.
thread_local WorkGuard* tCharged = nullptr;

// The functions set before the engine's: the real work is theirs.
struct Previous {
    void* (*allocate)(std::size_t) = nullptr;
    void* (*reallocate)(void*, std::size_t, std::size_t) = nullptr;
    void (*free)(void*, std::size_t) = nullptr;
};

Previous& PreviousFunctions() {
    static Previous previous;
    return previous;
}

// What a block of GMP's takes: most are a number of one or a few limbs,
// for which the heap's own share (HeapBytes) is as large as the block, and
// the number's place (16 bytes of mpz_t, in a list or a node of the
// engine's) is counted with it.
constexpr std::size_t kHolderBytes = 16;
std::size_t BlockBytes(std::size_t bytes) { return HeapBytes(bytes) + kHolderBytes; }

void* Allocate(std::size_t bytes) {
    void* block = PreviousFunctions().allocate(bytes);
    if (WorkGuard* guard = tCharged) guard->Charge(BlockBytes(bytes));
    return block;
}

void* Reallocate(void* block, std::size_t before, std::size_t after) {
    void* moved = PreviousFunctions().reallocate(block, before, after);
    if (WorkGuard* guard = tCharged) {
        const std::size_t was = BlockBytes(before);
        const std::size_t is = BlockBytes(after);
        if (is > was) {
            guard->Charge(is - was);
        } else {
            guard->Release(was - is);
        }
    }
    return moved;
}

void Free(void* block, std::size_t bytes) {
    PreviousFunctions().free(block, bytes);
    if (WorkGuard* guard = tCharged) guard->Release(BlockBytes(bytes));
}

// Sets the charging functions once for the process, over those in place
// then. (A host that sets its own later takes GMP's memory out of the
// counts' budgets; nothing else changes.)
void InstallOnce() {
    static const bool installed = [] {
        Previous& previous = PreviousFunctions();
        mp_get_memory_functions(&previous.allocate, &previous.reallocate, &previous.free);
        mp_set_memory_functions(Allocate, Reallocate, Free);
        return true;
    }();
    (void)installed;
}

}  // namespace

GmpMemoryScope::GmpMemoryScope(WorkGuard& guard) : outer_(tCharged) {
    InstallOnce();
    tCharged = &guard;
}

GmpMemoryScope::~GmpMemoryScope() { tCharged = outer_; }

}  // namespace brenlow3::probability

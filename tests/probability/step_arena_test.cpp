// The arena of a sweep's per-step tables: tables cut from it are aligned and
// apart, every block is charged to the guard while it is held, and going
// back to a mark gives back exactly what was taken since, so that the next
// table is cut where the forgotten ones were.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "brenlow3/errors.hpp"
#include "brenlow3/probability.hpp"
#include "step_arena.hpp"
#include "work_guard.hpp"

namespace brenlow3_probability_tests {
namespace {

using brenlow3::probability::StepArena;
using brenlow3::probability::WorkGuard;

struct Cut {
    std::size_t bytes;
    std::size_t alignment;
};

// Sizes around the blocks' own: small, a whole first block, more than the
// largest block, odd sizes that leave the next table misaligned.
const std::vector<Cut> kCuts = {
    {1, 1},    {12, 4},   {16, 16},   {3, 1},   {StepArena::kFirstBlock, 8}, {7, 16},
    {4000, 8}, {100, 64}, {StepArena::kLargestBlock + 5, 16},                {24, 8}, {1, 16},
};

TEST(StepArena, CutsAlignedTablesApartAndChargesTheirBlocks) {
    WorkGuard guard;
    {
        StepArena arena(guard);
        std::vector<std::pair<std::byte*, Cut>> tables;
        for (std::size_t k = 0; k < kCuts.size(); ++k) {
            const Cut cut = kCuts[k];
            auto* p = static_cast<std::byte*>(arena.Take(cut.bytes, cut.alignment));
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % cut.alignment, 0U) << "cut " << k;
            std::memset(p, static_cast<int>(k + 1), cut.bytes);
            tables.emplace_back(p, cut);
        }
        std::size_t total = 0;
        for (std::size_t k = 0; k < tables.size(); ++k) {
            const auto [p, cut] = tables[k];
            total += cut.bytes;
            for (std::size_t b = 0; b < cut.bytes; ++b) {
                ASSERT_EQ(p[b], static_cast<std::byte>(k + 1)) << "table " << k << " overwritten at " << b;
            }
        }
        EXPECT_GE(guard.Held(), total);
        // Giving one table back alone frees nothing.
        const std::uint64_t held = guard.Held();
        arena.Give(tables[0].first, tables[0].second.bytes, tables[0].second.alignment);
        EXPECT_EQ(guard.Held(), held);
    }
    EXPECT_EQ(guard.Held(), 0U);
}

// Steps that each cut a few tables, undone from the last: after going back to
// a step's mark, the guard holds what it held at the mark and the next table
// starts where that step's first one did.
TEST(StepArena, GoingBackToAMarkGivesBackWhatCameAfter) {
    WorkGuard guard;
    StepArena arena(guard);
    struct StepMade {
        StepArena::Mark mark;
        std::uint64_t held = 0;
        void* first = nullptr;
        std::size_t bytes = 0;
    };
    std::vector<StepMade> steps;
    for (std::size_t i = 0; i < 200; ++i) {
        const std::size_t bytes = 48 + 40 * (i % 7) + (i % 50 == 0 ? 3 * StepArena::kLargestBlock : 0);
        StepMade step{arena.Here(), guard.Held(), nullptr, bytes};
        step.first = arena.Take(bytes, 16);
        arena.Take(8 * (i % 5) + 8, 8);
        steps.push_back(step);
    }
    EXPECT_GT(guard.Held(), steps[1].held);
    std::size_t reused = 0;
    // (From step 1 on: what the guard holds at a mark includes the arena's
    // list of its blocks, which step 0 made.)
    for (std::size_t i = steps.size(); i-- > 1;) {
        arena.GoBackTo(steps[i].mark);
        ASSERT_EQ(guard.Held(), steps[i].held) << "step " << i;
        // A step that took no block of its own is cut again in the same place.
        if (i + 1 < steps.size() && steps[i + 1].held == steps[i].held) {
            ASSERT_EQ(arena.Take(steps[i].bytes, 16), steps[i].first) << "step " << i;
            arena.GoBackTo(steps[i].mark);
            ++reused;
        }
    }
    EXPECT_GT(reused, 100U);
    arena.GoBackTo(steps[0].mark);
    EXPECT_LT(guard.Held(), steps[1].held);
}

// A block that would take the count past its budget fails it before the
// memory is taken, and what the arena held stays charged, no more.
TEST(StepArena, FailsPastTheBudget) {
    brenlow3::ProbabilityOptions options;
    options.MemoryBudget = 1 << 20;
    WorkGuard guard(options);
    StepArena arena(guard);
    arena.Take(1000, 8);
    const std::uint64_t held = guard.Held();
    EXPECT_THROW(arena.Take(2 << 20, 8), brenlow3::MemoryError);
    EXPECT_EQ(guard.Held(), held);
    EXPECT_NE(arena.Take(100, 8), nullptr);
    EXPECT_EQ(guard.Held(), held);
}

}  // namespace
}  // namespace brenlow3_probability_tests

// The single-cell rule, the one deduction the player and the end-game search
// make from a number alone: a number whose unknown neighbours are exactly the
// mines it still lacks makes them all mines; one that lacks none makes them
// all safe. Anything between settles nothing, and a number lacking fewer
// than none or more mines than it has unknown neighbours cannot be met.
#pragma once

#include <cstdint>

namespace brenlow3::play {

enum class RuleOutcome : std::uint8_t {
    Nothing,     // the number settles none of its unknown neighbours
    AllSafe,     // it lacks no mine: every unknown neighbour is safe
    AllMines,    // it lacks as many mines as it has unknown neighbours
    Unmeetable,  // it lacks a negative count, or more than its unknown neighbours
};

// A number that still lacks `lacking` mines among `unknown` unknown
// neighbours not yet settled.
constexpr RuleOutcome SingleCellRule(std::int32_t lacking, std::int32_t unknown) noexcept {
    if (lacking < 0 || lacking > unknown) return RuleOutcome::Unmeetable;
    if (unknown == 0 || (lacking != 0 && lacking != unknown)) return RuleOutcome::Nothing;
    return lacking == 0 ? RuleOutcome::AllSafe : RuleOutcome::AllMines;
}

}  // namespace brenlow3::play

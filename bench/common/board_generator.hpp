// Board files for the benchmarks, seeded and deterministic.
//
// - Game states, as a player sees them: mines placed at a density, cells
//   opened from a safe start by flood fill as a game opens them, then more
//   regions opened beside the open area until a chosen share of the safe
//   cells is open. Opened cells without a mine around them are blank. Or,
//   without flood fill, that share of the safe cells opened at random, each
//   alone.
// - Boards that deduction solves alone: a game state opened further, cell by
//   cell, until single numbered cells force every unknown cell.
// - Guess chains: gadgets that deduction alone leaves open, each with three
//   placements at its key point of which only the last survives, so that a
//   validation search goes one key point deeper for every gadget.
#pragma once

#include <cstdint>
#include <string>

namespace brenlow3::bench {

struct GameParameters {
    std::int32_t rows = 16;
    std::int32_t columns = 30;
    double density = 0.2;    // share of cells holding a mine
    double openShare = 0.5;  // share of the safe cells opened
    std::uint64_t seed = 1;
    bool floodFill = true;   // false: safe cells opened at random, each alone
};

std::string GameState(const GameParameters& parameters);
std::string DeductionSolvable(const GameParameters& parameters);
// `gadgets` gadgets, `perRow` side by side (each 4 rows by 6 columns).
std::string GuessChain(std::int32_t gadgets, std::int32_t perRow);

// Writes `text` to `path` byte for byte.
void WriteFile(const std::string& path, const std::string& text);

}  // namespace brenlow3::bench

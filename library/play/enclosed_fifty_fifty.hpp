// Enclosed 50/50s: a component of unknown cells with exactly two placements,
// both with the same number of mines, every cell a mine in one of them and
// safe in the other, and no unknown cell outside it that sees a different
// number of its mines in the two. No opening outside can ever tell the two
// placements apart (every number there and the mine total are the same
// whichever holds), so one of its cells must be guessed, at even odds,
// sooner or later; once one is open and safe, the whole component is known.
// Two cells holding one mine are the simplest; a 2x2 box with two mines on a
// diagonal, or a chain along a wall with its mines on every other cell, are
// others. Cells off the frontier take no part: a component with them has
// more than two placements but on the last few cells, where the end-game
// search takes over.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "frontier_probabilities.hpp"
#include "position_knowledge.hpp"

namespace brenlow3::play {

class EnclosedFiftyFifty {
public:
    // The cell to guess of the first enclosed component of the position (by
    // component; the one of its cells with the most unknown neighbours
    // outside it, whose number tells the most besides), if any.
    std::optional<std::int32_t> Find(const PositionKnowledge& knowledge, const FrontierProbabilities& probabilities);

    // The cells of the component last found enclosed (by Find or Contains).
    const std::vector<std::int32_t>& Cells() const noexcept { return cells_; }

    // Whether the cell is in an enclosed component.
    bool Contains(std::int32_t cell, const PositionKnowledge& knowledge, const FrontierProbabilities& probabilities);

    // Components of more cells than this are not looked at (two placements
    // of a long chain are rare, and checking costs its neighbourhood).
    static constexpr std::int32_t kMaxCells = 16;

private:
    // Whether the component is enclosed; its cells and which of them hold a
    // mine in the first of its two placements are left in cells_ and first_.
    bool Enclosed(std::int32_t component, const PositionKnowledge& knowledge,
                  const FrontierProbabilities& probabilities);

    std::vector<std::int32_t> cells_;
    std::vector<std::uint8_t> first_;
    std::vector<std::int32_t> seen_;  // the outside cells checked
};

}  // namespace brenlow3::play

// The position the end-game search is given: the view with the mines the
// player has proven taken out where nothing unknown is beside them. Such a
// mine becomes an open cell (its number counting the proven mines left
// beside it), the numbers around it count one mine less, and the mine total
// drops by one. Each placement of the mines left is then one placement of the
// true position, and each number a cell can show is the true one less the
// mines taken out around it: the chance to win of every move is the same,
// with far fewer unknown cells to search.
#pragma once

#include <cstdint>
#include <vector>

#include "brenlow3/play.hpp"
#include "position_knowledge.hpp"

namespace brenlow3::play {

class EndGameView {
public:
    // The reduced view; valid until the next call. `unknown` is set to its
    // unknown cells.
    GameView Reduce(const GameView& view, const PositionKnowledge& knowledge, std::int32_t& unknown);

private:
    std::vector<std::int8_t> cells_;
};

}  // namespace brenlow3::play

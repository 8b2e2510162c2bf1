// The exact search of the end of a game: the cell to open that gives the best
// chance to win, with best play afterwards.
//
// The model is the game's own. The placements of a position are all the
// ways to put the mine total into its unknown cells that agree with every
// open number; each is equally likely. Opening a cell loses on a mine, and
// otherwise shows its number (a 0 opens its neighbours, and so on); the game
// is won when every safe cell is open. A cell that is safe in every
// placement left is opened without risk, and opening it never lowers the
// chance to win, so the search opens such cells first.
//
// After those free openings a position is fully described by its set of
// placements left (its open cells are exactly the cells safe in all of
// them), so positions reached by different orders of moves are the same
// entry of a table of positions already valued.
#pragma once

#include <cstdint>
#include <optional>

#include "brenlow3/play.hpp"

namespace brenlow3::play {

struct EndGameLimits {
    // Unknown cells of the position, not counting those that the numbers
    // alone prove mines (a number lacking as many mines as it has unknown
    // neighbours left, repeated); at most 64 are ever searched.
    std::int32_t MaxUnknownCells = 24;
    // Placements of the mines that agree with the position. Listing them
    // may take 1024 steps for each placement allowed, and 65536 more; a
    // position whose numbers take longer to sort out (typically numbers no
    // placement meets with the mine total) counts as beyond this limit.
    std::int64_t MaxPlacements = 4096;
    // Positions valued and kept in the table of the search.
    std::int64_t MaxPositions = 1 << 20;
};

struct EndGameChoice {
    CellPosition Cell;
    // The chance to win when this cell is opened now and every later move
    // is the best one.
    double WinProbability = 0.0;
    // The position has no safe cell and exactly two placements: whichever
    // cell is opened, the game is won or lost on it with a chance of one half.
    bool FiftyFifty = false;
    // Positions the search valued and kept in its table.
    std::int64_t Positions = 0;
};

// The cell to open that maximises the chance to win from this position with
// best play afterwards, and that chance. Among cells with the same chance
// (within 1e-12), the one least likely to be a mine, then the first in
// reading order: a cell safe in every placement, when there is one, is
// always the answer. Nothing when the position is beyond the limits (too
// many unknown cells, placements or positions), has no placement, or has no
// cell left to open. A view whose cells are not all kUnknownCell or 0-8, or
// whose size is not positive: std::invalid_argument.
[[nodiscard]] std::optional<EndGameChoice> SearchEndGame(const GameView& view,
                                                         const EndGameLimits& limits = {});

}  // namespace brenlow3::play

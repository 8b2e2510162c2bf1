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
// After those free openings what is left to play from a position depends
// only on its cells still in question and what the open numbers say of
// them, so positions reached by different orders of moves, or differing
// only in cells already settled, or mirror images of one another, are the
// same entry of a table of positions already valued. The search counts the
// placements that best play wins, whole numbers: its chances are exact
// (that count over the placements) and compared exactly.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <stop_token>
#include <vector>

#include "brenlow3/play.hpp"

namespace brenlow3::play {

struct EndGameLimits {
    // Unknown cells of the position, not counting those that the numbers
    // alone prove mines (a number lacking as many mines as it has unknown
    // neighbours left, repeated); at most 64 are ever searched by
    // SearchEndGame, 256 by AnalyseEndGame.
    std::int32_t MaxUnknownCells = 24;
    // Placements of the mines that agree with the position. Listing them
    // may take 1024 steps for each placement allowed, and 65536 more; a
    // position whose numbers take longer to sort out (typically numbers no
    // placement meets with the mine total) counts as beyond this limit.
    std::int64_t MaxPlacements = 4096;
    // Positions valued and kept in the table of the search.
    std::int64_t MaxPositions = 1 << 20;
    // Positions valued in all, kept or not, each counted by the 64-bit words
    // of its set of placements (looked at every 1024); 0: no limit. Only
    // AnalyseEndGame looks at it.
    std::int64_t MaxSteps = 0;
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

namespace brenlow3::play {

// A cell of a view given to AnalyseEndGame that is in no game: neither
// unknown nor showing a number, never a mine and never opened (a known mine
// taken out of the position, its neighbours' numbers lowered by one and the
// mine total by one; or a cell nothing is asked of).
inline constexpr std::int8_t kOutsideCell = -2;

struct EndGameRequest {
    EndGameLimits Limits;
    // Looked at every 1024 positions valued: a stop asked, or the deadline
    // passed, is a CancelledError (its text names TimeLimit, the seconds the
    // deadline was set from).
    std::stop_token Cancellation;
    std::optional<std::chrono::steady_clock::time_point> Deadline;
    double TimeLimit = 0.0;
    // The cells valued exactly: the Top best and those tied with the last of
    // them (within 1e-9); 0: every cell.
    std::int32_t Top = 0;
};

// One unknown cell of an analysed position.
struct EndGameCellValue {
    CellPosition Cell;
    // The chance to win opening it now, with best play afterwards; when not
    // Valued, only a bound above it (and below the chance of the Top-th cell).
    double WinProbability = 0.0;
    bool Valued = false;
    // The share of the placements in which it is safe.
    double Safety = 0.0;
    // The share in which it is safe and its number proves safe another cell
    // that was not safe in every placement before.
    double Progress = 0.0;
    // Safe in some placement, and showing the same number in all of those.
    bool Dead = false;
};

struct EndGameAnalysis {
    std::vector<EndGameCellValue> Cells;  // every unknown cell, in reading order
    std::int64_t Placements = 0;          // placements that agree with the view
    std::int64_t Positions = 0;           // positions the search valued and kept
};

// Every unknown cell of the view valued exactly, as SearchEndGame values the
// best one (cells the numbers alone prove mines: 0, not dead). Its table of
// positions keeps to 256 MiB (fewer positions than MaxPositions when their
// keys are long). The view may
// hold kOutsideCell. Nothing when the position is beyond the limits of the
// request (cells, placements, positions, steps), has no placement, or has no
// unknown cell. Cancelled or out of time: a CancelledError. A view whose
// cells are not all kUnknownCell, kOutsideCell or 0-8: std::invalid_argument.
[[nodiscard]] std::optional<EndGameAnalysis> AnalyseEndGame(const GameView& view,
                                                            const EndGameRequest& request);

}  // namespace brenlow3::play

// The player's advice on any position: which cell to open, how likely each
// is to be safe, to make progress and to lead to a win, and what is already
// certain.
//
//   brenlow3::AdviceOptions options;
//   options.MineTotal = 10;
//   const brenlow3::Advice advice = brenlow3::Advise(board, options);
//   if (advice.Best) open(advice.Best->Cell);
//
// The position is a board as everywhere: "?" a covered cell, a number an
// open cell, "M" a known mine; "N" and blank cells are neither covered nor
// numbers (nothing is asked of them). Rows and columns count from 0.
//
// The chances are over every placement of the mines on the "?" cells that
// agrees with the numbers (and with the mine total, when there is one), all
// equally likely, as the `probabilities` command counts them. A move's win
// chance is the chance to win by opening that cell now and playing every
// later move best, the game opening the neighbours of every 0 it shows.
// It is computed exactly when the search of the end of a game covers the
// position: with a mine total, up to 256 covered cells that are not certain
// mines, 200,000 placements and a budget of work of some seconds (every
// position of real games with up to 20 covered cells or 5,000 placements
// measured so far, in well under two seconds; not a board of 20 covered
// cells with nothing open and five mines or more). Otherwise the moves are
// ranked as the player ranks them (the safest cells, among them the
// likeliest to make progress) and carry no win chance.
#pragma once

#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

#include "brenlow3/cell_position.hpp"

namespace brenlow3 {

class Board;

struct AdviceOptions {
    std::optional<std::int64_t> MineTotal;  // none: probabilities without a total
    std::int32_t Top = 5;                   // how many moves to list (at least 1)
    std::optional<double> TimeLimit;        // seconds; CancelledError when up
    std::stop_token Cancellation;           // asked to stop: CancelledError
    bool ExactSearch = true;                // false: no win chances, the player's ranking alone
};

struct AdvisedMove {
    CellPosition Cell;                // 0-based
    double Safety = 0;                // chance the cell is safe
    double Progress = 0;              // chance it is safe and its number proves another cell safe
    std::optional<double> WinChance;  // chance of winning playing this move then best play
    bool Exact = false;               // WinChance from a complete search
};

struct Advice {
    bool Consistent = true;
    std::string Reason;                      // the first contradiction, as `probabilities` reports it
    std::vector<CellPosition> Conflict;      // the cells it names
    std::optional<std::int64_t> MineTotal;   // the total given (none: without one)
    std::optional<AdvisedMove> Best;         // none when inconsistent or nothing is covered but mines
    std::vector<AdvisedMove> Moves;          // the top K, best first (Best is Moves[0])
    std::vector<CellPosition> Safe;          // certainly safe
    std::vector<CellPosition> MinesCertain;  // certainly mines
    std::vector<CellPosition> Dead;          // covered cells whose number is already determined
    std::vector<std::pair<CellPosition, CellPosition>> FiftyFifty;  // forced 50/50 pairs
};

// The advice on `board`. Whenever a cell is certainly safe, the best move is
// a certainly safe cell. A board no placement satisfies is a result
// (Consistent false, with the reason and the conflict `probabilities` gives),
// not a failure. Without a mine total the win chances are given only when
// every placement has the same number of mines (the position decides the
// total). A mine total below 0 or above the board's rows x columns cells:
// an ArgumentError, as ComputeMineProbabilities gives. Top below 1 or a
// time limit that is not a number above 0: std::invalid_argument. The
// failures of counting the probabilities (ComputeMineProbabilities) pass
// through; the time limit or a stop is a CancelledError.
[[nodiscard]] Advice Advise(const Board& board, const AdviceOptions& options = {});

// The advice as the command line's `advise --json` prints it: one JSON
// object on one line, without a line end, for the board named `file`:
// file, consistent, [reason, conflict,] mines, best, moves, safe,
// mines_certain, dead, fifty_fifty; cells as [row, column] from 0.
[[nodiscard]] std::string AdviceJson(const Advice& advice, const std::string& file);

}  // namespace brenlow3

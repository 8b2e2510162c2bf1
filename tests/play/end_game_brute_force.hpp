// The best chance to win, found the slow way: every move from every visible
// position is tried, the game's own flood is played out on every layout of
// the mines that agrees with what is visible, and nothing is remembered
// between positions. For boards of a dozen cells or so.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include "brenlow3/play.hpp"

namespace brenlow3::play::brute {

// A board small enough to try everything on: rows x columns cells, row-major.
struct TinyBoard {
    std::int32_t rows = 0;
    std::int32_t columns = 0;
    std::int64_t mines = 0;
    std::vector<std::int8_t> cells;  // kUnknownCell or the number of an open cell
    std::vector<bool> mine;          // the truth, where a test made one up

    GameView View() const { return GameView{rows, columns, mines, cells.data()}; }
};

struct BruteForceValues {
    // The unknown cells in reading order, and for each the chance to win by
    // opening it now (and playing best after), and its chance to be a mine.
    std::vector<CellPosition> cells;
    std::vector<double> win;
    std::vector<double> mine;
    double best = 0.0;         // the largest of `win`
    std::int64_t layouts = 0;  // layouts that agree with the view
};

// Boards of at most 64 cells.
BruteForceValues BruteForce(const TinyBoard& board);

// Opens a cell on a board with its truth set, flooding from each 0 as the
// game does. False on a mine.
bool OpenCell(TinyBoard& board, std::int32_t row, std::int32_t column);

// True when every safe cell is open.
bool Won(const TinyBoard& board);

// A board of every cell unknown, with `mines` mines put at random.
TinyBoard RandomLayout(std::int32_t rows, std::int32_t columns, std::int64_t mines,
                       std::mt19937_64& random);

}  // namespace brenlow3::play::brute

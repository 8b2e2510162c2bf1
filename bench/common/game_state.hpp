// Game states for benchmarks: a board as a player sees it part way through a
// game. Mines are spread at a given density; the first click goes on a safe
// start whose neighbours are free of mines, and flood-opens as a game does
// (every opened cell without neighbouring mines opens its neighbours too);
// further clicks on safe cells that are still closed open more regions until
// the chosen share of the safe cells is open. Closed cells are "?", opened
// cells show their number, opened cells without neighbouring mines are blank;
// nothing is flagged. Everything follows from the seed alone, on any platform.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace brenlow3_bench {

struct GameStateOptions {
    std::int32_t rows = 16;
    std::int32_t columns = 30;
    double mineDensity = 0.20;  // share of all cells that hold a mine
    double openShare = 0.50;    // share of the safe cells opened
    std::uint64_t seed = 1;
};

struct GameState {
    std::int32_t rows = 0;
    std::int32_t columns = 0;
    std::vector<std::string> cells;  // row-major cell texts
    std::vector<bool> mines;         // row-major: the hidden truth
    std::int64_t mineCount = 0;      // the mine total of the game
    std::int64_t openCount = 0;      // opened cells

    const std::string& Cell(std::int32_t row, std::int32_t column) const {
        return cells[static_cast<std::size_t>(row) * static_cast<std::size_t>(columns) +
                     static_cast<std::size_t>(column)];
    }
    // The board file: one line per row, fields joined by ",", CR LF line ends.
    std::string ToCsv() const;
};

// Deterministic for given options. The mine count is the density times the
// cells, rounded, and at most the cells outside the start's 3x3 block.
GameState MakeGameState(const GameStateOptions& options);

}  // namespace brenlow3_bench

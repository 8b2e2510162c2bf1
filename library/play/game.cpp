/*
 * Plays one minesweeper board from a settings record and a seed. Construction checks the settings,
 * lays the mines, numbers the safe cells and opens the first click, in that order, since each step
 * relies on the one before. truth_ holds what lies under the cells and seen_ what the player has
 * uncovered; opening copies values from the first to the second. safeLeft_ counts the safe cells
 * still covered, and reaching 0 is what wins. Long loops poll a stop token and leave by exception
 * when it is set.
 */
#include <algorithm>
#include <numeric>
#include <stdexcept>
#include <string>
#include <utility>

#include "brenlow3/errors.hpp"
#include "brenlow3/play.hpp"
#include "random_generator.hpp"

namespace brenlow3 {

namespace {

// Rows and columns are shown counting from 1. The widening comes before the addition because this
// text also names rejected cells, whose coordinates may be as large as the 32-bit maximum.
std::string CellText(CellPosition cell) {
    return std::to_string(static_cast<std::int64_t>(cell.Row) + 1) + "," +
           std::to_string(static_cast<std::int64_t>(cell.Column) + 1);
}

// Calls visit(index) for each neighbour of (row, column) inside the board.
template <typename Visit>
void ForEachNeighbour(std::int32_t rows, std::int32_t columns, std::int32_t row,
                      std::int32_t column, Visit&& visit) {
    // Clamping to the board replaces a bounds test per neighbour. For the corner (0, 0) of a 9x9
    // board the ranges are rows 0 to 1 and columns 0 to 1, giving 3 neighbours once the cell
    // itself is skipped.
    const std::int32_t top = std::max(row - 1, 0);
    const std::int32_t bottom = std::min(row + 1, rows - 1);
    const std::int32_t left = std::max(column - 1, 0);
    const std::int32_t right = std::min(column + 1, columns - 1);
    for (std::int32_t r = top; r <= bottom; ++r) {
        for (std::int32_t c = left; c <= right; ++c) {
            if (r == row && c == column) continue;
            visit(static_cast<std::size_t>(r) * static_cast<std::size_t>(columns) +
                  static_cast<std::size_t>(c));
        }
    }
}

// "1 row and 2 columns": the counts with their words, singular for 1.
std::string RowsAndColumns(std::int64_t rows, std::int64_t columns) {
    return std::to_string(rows) + (rows == 1 ? " row and " : " rows and ") + std::to_string(columns) +
           (columns == 1 ? " column" : " columns");
}

void CheckSettings(const GameSettings& settings) {
    if (settings.Rows < 1 || settings.Columns < 1) {
        throw std::invalid_argument("a game needs at least one row and one column, not " +
                                    RowsAndColumns(settings.Rows, settings.Columns));
    }
    // Multiplied in 64 bits, as two valid 32-bit sides can overflow a 32-bit product before the
    // limit is compared.
    const std::int64_t cells = std::int64_t{settings.Rows} * settings.Columns;
    if (cells > Game::kMaxCells) {
        throw std::invalid_argument("a game of " + RowsAndColumns(settings.Rows, settings.Columns) + " has " +
                                    std::to_string(cells) + " cells, more than the " +
                                    std::to_string(Game::kMaxCells) + " a game can hold");
    }
    if (settings.Mines < 0) {
        throw std::invalid_argument("a game cannot have " + std::to_string(settings.Mines) +
                                    " mines");
    }
    const CellPosition first = settings.FirstClick;
    if (first.Row < 0 || first.Row >= settings.Rows || first.Column < 0 ||
        first.Column >= settings.Columns) {
        throw std::invalid_argument("the first click " + CellText(first) + " is outside the " +
                                    std::to_string(settings.Rows) + "x" +
                                    std::to_string(settings.Columns) + " board");
    }
}

// The cells the first-click rule leaves free for the mines.
std::int64_t CellsForMines(const GameSettings& settings) {
    // Starts at 1 for the clicked cell itself. On a 9x9 board under the rule Zero, a click in a
    // corner leaves 81 - 4 = 77 cells and one away from the edges 81 - 9 = 72.
    std::int64_t barred = 1;
    if (settings.Rule == FirstClickRule::Zero) {
        ForEachNeighbour(settings.Rows, settings.Columns, settings.FirstClick.Row,
                         settings.FirstClick.Column, [&](std::size_t) { ++barred; });
    }
    return std::int64_t{settings.Rows} * settings.Columns - barred;
}

// Needs settings that CheckSettings has accepted, because the neighbour count assumes a first
// click inside the board. PlaceMines relies on this limit to have enough cells to draw from.
void CheckMines(const GameSettings& settings) {
    const std::int64_t free = CellsForMines(settings);
    if (settings.Mines > free) {
        throw std::invalid_argument(
            "too many mines: " + std::to_string(settings.Mines) + " for the " +
            std::to_string(free) + " cells the first click " + CellText(settings.FirstClick) +
            " leaves free under the rule " +
            (settings.Rule == FirstClickRule::Zero ? "zero" : "safe") + " on a " +
            std::to_string(settings.Rows) + "x" + std::to_string(settings.Columns) + " board");
    }
}

// Every this many steps of the work on all the cells, the stop is looked at.
constexpr std::size_t kStopStride = std::size_t{1} << 16;

// Step 0 passes the stride test, so a loop counting from 0 looks at the stop before doing any
// work, and a caller passing 0 forces a look.
void ThrowIfStopped(const std::stop_token& stop, std::size_t step) {
    if (step % kStopStride == 0 && stop.stop_requested()) {
        throw CancelledError("the game was cancelled while its mines were placed");
    }
}

// Sets `v` to `n` copies of `value` a stride at a time.
template <typename T>
void AssignStopping(std::vector<T>& v, std::size_t n, T value, const std::stop_token& stop) {
    v.clear();
    v.reserve(n);
    // The last block may be shorter: 100000 copies go in as 65536 and then 34464. The reserve
    // above keeps these inserts from reallocating.
    for (std::size_t done = 0; done < n; done += kStopStride) {
        ThrowIfStopped(stop, 0);
        v.insert(v.end(), std::min(kStopStride, n - done), value);
    }
}

}  // namespace

void Game::Check(const GameSettings& settings) {
    CheckSettings(settings);
    CheckMines(settings);
}

// A default stop token can never be set, so this form never throws CancelledError.
Game::Game(const GameSettings& settings, std::uint64_t seed) : Game(settings, seed, std::stop_token()) {}

Game::Game(const GameSettings& settings, std::uint64_t seed, const std::stop_token& stop)
    : settings_(settings), seed_(seed) {
    // Comes before any allocation, so bad sizes throw without memory being taken for them.
    Check(settings_);
    const auto cells =
        static_cast<std::size_t>(settings_.Rows) * static_cast<std::size_t>(settings_.Columns);
    AssignStopping(truth_, cells, std::int8_t{0}, stop);
    AssignStopping(seen_, cells, kUnknownCell, stop);
    PlaceMines(stop);
    // Must be set before Flood, which counts it down for each cell it opens.
    safeLeft_ = static_cast<std::int64_t>(cells) - settings_.Mines;
    // No mine test is needed here, since PlaceMines bars the first click from the draw.
    Flood(IndexOf(settings_.FirstClick, "open"), stop);
    // The first click alone can win: a board without mines opens completely in this one flood.
    if (safeLeft_ == 0) status_ = GameStatus::Won;
}

Game::Game(Game&& other) noexcept { TakeFrom(other); }

Game& Game::operator=(Game&& other) noexcept {
    // Without this test a self-assignment would empty the game, as TakeFrom clears its source.
    if (this != &other) TakeFrom(other);
    return *this;
}

// Leaves the source as a 0x0 board, on which IndexOf rejects every cell, so its emptied vectors
// are never indexed. The vectors are cleared explicitly because a moved-from vector has
// unspecified contents.
void Game::TakeFrom(Game& other) noexcept {
    GameSettings none;
    none.Rows = 0;
    none.Columns = 0;
    none.Mines = 0;
    settings_ = std::exchange(other.settings_, none);
    seed_ = other.seed_;
    status_ = std::exchange(other.status_, GameStatus::Playing);
    safeLeft_ = std::exchange(other.safeLeft_, 0);
    truth_ = std::move(other.truth_);
    other.truth_.clear();
    seen_ = std::move(other.seen_);
    other.seen_.clear();
    pending_ = std::move(other.pending_);
    other.pending_.clear();
}

// Expects truth_ to be full size and all 0, and the settings to be checked.
void Game::PlaceMines(const std::stop_token& stop) {
    const std::int32_t rows = settings_.Rows;
    const std::int32_t columns = settings_.Columns;
    const std::size_t first = IndexOf(settings_.FirstClick, "open");

    // The cells a mine may take, in row-major order: all but the first click
    // and, under the rule Zero, its neighbours.
    std::vector<std::uint8_t> barred;
    AssignStopping(barred, truth_.size(), std::uint8_t{0}, stop);
    barred[first] = 1;
    if (settings_.Rule == FirstClickRule::Zero) {
        ForEachNeighbour(rows, columns, settings_.FirstClick.Row, settings_.FirstClick.Column,
                         [&](std::size_t n) { barred[n] = 1; });
    }
    std::vector<std::uint32_t> allowed;
    allowed.reserve(truth_.size());
    for (std::size_t i = 0; i < truth_.size(); ++i) {
        ThrowIfStopped(stop, i);
        if (!barred[i]) allowed.push_back(static_cast<std::uint32_t>(i));
    }
    // Swapping with an empty temporary releases the memory now; clear() would keep the capacity
    // through the shuffle.
    std::vector<std::uint8_t>().swap(barred);

    // A partial Fisher-Yates shuffle: the first Mines places of it are the mines.
    play::RandomGenerator random(seed_);
    const std::size_t mines = static_cast<std::size_t>(settings_.Mines);
    for (std::size_t i = 0; i < mines; ++i) {
        ThrowIfStopped(stop, i);
        // Draws from the places not yet settled: with 72 allowed cells and i = 3, the bound is 69
        // and j lies in 3 to 71. No cell can therefore be picked twice, and the bound stays at
        // least 1 because CheckMines limits the mines.
        const std::size_t j = i + static_cast<std::size_t>(random.Below(allowed.size() - i));
        std::swap(allowed[i], allowed[j]);
        truth_[allowed[i]] = kMine;
    }

    // The number of every safe cell.
    for (std::size_t i = 0; i < mines; ++i) {
        ThrowIfStopped(stop, i);
        const std::size_t mine = allowed[i];
        const auto row = static_cast<std::int32_t>(mine / static_cast<std::size_t>(columns));
        const auto column = static_cast<std::int32_t>(mine % static_cast<std::size_t>(columns));
        ForEachNeighbour(rows, columns, row, column, [&](std::size_t n) {
            if (truth_[n] != kMine) ++truth_[n];
        });
    }
}

GameView Game::View() const noexcept {
    // Passes a pointer into seen_ rather than a copy, so the view must not outlive the game's
    // storage.
    return GameView{settings_.Rows, settings_.Columns, settings_.Mines, seen_.data()};
}

// The operation is only a verb for the error message. Cells are numbered row by row: (2, 3) with 9
// columns is 2 * 9 + 3 = 21.
std::size_t Game::IndexOf(CellPosition cell, const char* operation) const {
    if (cell.Row < 0 || cell.Row >= settings_.Rows || cell.Column < 0 ||
        cell.Column >= settings_.Columns) {
        throw std::out_of_range(std::string("cannot ") + operation + " cell " + CellText(cell) +
                                ": it is outside the " + std::to_string(settings_.Rows) + "x" +
                                std::to_string(settings_.Columns) + " board");
    }
    return static_cast<std::size_t>(cell.Row) * static_cast<std::size_t>(settings_.Columns) +
           static_cast<std::size_t>(cell.Column);
}

GameStatus Game::Open(CellPosition cell) { return Open(cell, {}); }

// A cell off the board is reported before a finished game is, as the index is taken first.
GameStatus Game::Open(CellPosition cell, const std::stop_token& stop) {
    const std::size_t index = IndexOf(cell, "open");
    if (status_ != GameStatus::Playing) {
        throw std::logic_error("cannot open cell " + CellText(cell) + ": the game is " +
                               (status_ == GameStatus::Won ? "won" : "lost") + " already");
    }
    // Opening an uncovered cell again changes nothing. Flood counts its start cell without
    // looking, so letting one through would lower safeLeft_ twice for it.
    if (seen_[index] != kUnknownCell) return status_;
    // Losing changes the status only; the mine is not written to seen_.
    if (truth_[index] == kMine) {
        status_ = GameStatus::Lost;
        return status_;
    }
    Flood(index, stop);
    if (safeLeft_ == 0) status_ = GameStatus::Won;
    return status_;
}

// Answers from truth_ whatever the status, including while the game is still being played.
bool Game::IsMine(CellPosition cell) const { return truth_[IndexOf(cell, "look at")] == kMine; }

// Opens a safe cell and, from every 0 opened, its neighbours, with a list of
// cells still to open instead of recursion (a large board's zeros can run
// across a million cells).
void Game::Flood(std::size_t start, const std::stop_token& stop) {
    const auto columns = static_cast<std::size_t>(settings_.Columns);
    pending_.clear();
    pending_.push_back(start);
    // Cells are marked and counted when they are found, not when taken from the list, so none is
    // counted or listed twice.
    seen_[start] = truth_[start];
    --safeLeft_;
    // Steps start at 1, so a flood that takes fewer than 65536 cells from the list never looks at
    // the stop.
    for (std::size_t step = 1; !pending_.empty(); ++step) {
        ThrowIfStopped(stop, step);
        const std::size_t cell = pending_.back();
        pending_.pop_back();
        // Only the start can be other than 0 here, since neighbours are listed only when they are
        // 0. A numbered start ends the flood with one cell opened.
        if (seen_[cell] != 0) continue;
        ForEachNeighbour(settings_.Rows, settings_.Columns,
                         static_cast<std::int32_t>(cell / columns),
                         static_cast<std::int32_t>(cell % columns), [&](std::size_t n) {
                             if (seen_[n] != kUnknownCell) return;
                             // A 0's neighbours are never mines.
                             seen_[n] = truth_[n];
                             --safeLeft_;
                             if (seen_[n] == 0) pending_.push_back(n);
                         });
    }
}

// Names match exactly, in lower case. Only the size and the mines are set; the first click and its
// rule keep the defaults of GameSettings.
std::optional<GameSettings> LevelNamed(std::string_view name) {
    GameSettings settings;
    if (name == "beginner") {
        settings.Rows = 9;
        settings.Columns = 9;
        settings.Mines = 10;
    } else if (name == "intermediate") {
        settings.Rows = 16;
        settings.Columns = 16;
        settings.Mines = 40;
    } else if (name == "expert") {
        settings.Rows = 16;
        settings.Columns = 30;
        settings.Mines = 99;
    } else {
        return std::nullopt;
    }
    return settings;
}

}  // namespace brenlow3

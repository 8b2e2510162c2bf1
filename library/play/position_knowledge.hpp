// What the player knows of a game: the open cells' numbers, the mines and the
// safe cells it has deduced, and the single-cell rules that deduce them. It
// follows the game move by move: after the first reading of a view, only the
// cells the last opening uncovered (the cell and its flood of zeros) are read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stop_token>
#include <utility>
#include <vector>

#include "brenlow3/play.hpp"

namespace brenlow3::play {

enum class Knowledge : std::uint8_t {
    Unknown,  // nothing proven
    Open,     // open, with its number
    Mine,     // proven a mine
    Safe,     // proven safe, not opened yet
};

class PositionKnowledge {
public:
    void Reset() noexcept { started_ = false; }

    // The stop the work over the whole board looks at (every 2^16 cells):
    // once it is asked to stop, that work ends with a CancelledError and
    // the knowledge is to be Reset before the next game.
    void StopWith(std::stop_token stop) noexcept { stop_ = std::move(stop); }
    const std::stop_token& Stop() const noexcept { return stop_; }

    // Reads the view: every cell the first time (or when `lastOpened` is not
    // open in it), else the cells the opening of `lastOpened` uncovered.
    void Update(const GameView& view, std::int32_t lastOpened);

    // The single-cell rules over every open cell whose surroundings changed:
    // a number with all its mines found makes its other unknown neighbours
    // safe; a number with as many mines missing as unknown neighbours makes
    // them mines. Repeats until nothing follows.
    void ApplySingleCellRules();

    // Opens a cell as if the game had shown `number` on it (no flood): for
    // looking ahead at what a number would prove.
    void Reveal(std::int32_t cell, std::int8_t number) { MarkOpen(cell, number); }
    // Whether a proven safe cell waits to be opened.
    bool HasSafeCell() const noexcept { return !safeCells_.empty(); }

    // Marks a cell proven by other means.
    void MarkMine(std::int32_t cell);
    void MarkSafe(std::int32_t cell);

    // A proven safe cell the view still shows unknown, or -1.
    std::int32_t TakeSafeCell(const GameView& view);

    std::int32_t Rows() const noexcept { return rows_; }
    std::int32_t Columns() const noexcept { return columns_; }
    std::int32_t CellCount() const noexcept { return rows_ * columns_; }
    std::int64_t Mines() const noexcept { return mines_; }
    std::int64_t KnownMines() const noexcept { return knownMines_; }
    // Cells neither open nor proven.
    std::int32_t UnknownCount() const noexcept { return unknownCount_; }

    Knowledge State(std::int32_t cell) const noexcept { return state_[static_cast<std::size_t>(cell)]; }
    std::int32_t Number(std::int32_t cell) const noexcept { return number_[static_cast<std::size_t>(cell)]; }
    // Mines still missing around an open cell.
    std::int32_t MissingMines(std::int32_t cell) const noexcept {
        return number_[static_cast<std::size_t>(cell)] - minesAround_[static_cast<std::size_t>(cell)];
    }
    // Unknown neighbours of a cell.
    std::int32_t UnknownAround(std::int32_t cell) const noexcept {
        return unknownAround_[static_cast<std::size_t>(cell)];
    }
    // The open cells that still have unknown neighbours (and perhaps a few
    // that no longer have: the list is pruned by Boundary()).
    const std::vector<std::int32_t>& Boundary();

    template <class Visit>
    void ForEachNeighbour(std::int32_t cell, Visit&& visit) const {
        const std::int32_t row = cell / columns_;
        const std::int32_t column = cell % columns_;
        for (std::int32_t dr = -1; dr <= 1; ++dr) {
            const std::int32_t r = row + dr;
            if (r < 0 || r >= rows_) continue;
            for (std::int32_t dc = -1; dc <= 1; ++dc) {
                const std::int32_t c = column + dc;
                if ((dr == 0 && dc == 0) || c < 0 || c >= columns_) continue;
                visit(r * columns_ + c);
            }
        }
    }

private:
    void Start(const GameView& view);
    void ReadAll(const GameView& view);
    void MarkOpen(std::int32_t cell, std::int8_t number);
    void Leave(std::int32_t cell);  // an Unknown cell becomes known
    void Touch(std::int32_t cell);  // its open neighbours may deduce again

    // CancelledError at every 2^16th step once the stop is asked.
    void Poll(std::size_t step) const;
    // Sets `v` to `n` copies of `value`, polling as it goes.
    template <typename T>
    void Fill(std::vector<T>& v, std::size_t n, T value) const;

    std::stop_token stop_;
    bool started_ = false;
    std::int32_t rows_ = 0;
    std::int32_t columns_ = 0;
    std::int64_t mines_ = 0;
    std::int64_t knownMines_ = 0;
    std::int32_t unknownCount_ = 0;
    std::vector<Knowledge> state_;
    std::vector<std::int8_t> number_;
    std::vector<std::int8_t> minesAround_;
    std::vector<std::int8_t> unknownAround_;
    std::vector<std::uint8_t> pending_;  // on the work list of the rules
    std::vector<std::int32_t> work_;
    std::vector<std::int32_t> safeCells_;
    std::vector<std::int32_t> flood_;
    std::vector<std::uint8_t> onBoundary_;
    std::vector<std::int32_t> boundary_;
};

}  // namespace brenlow3::play

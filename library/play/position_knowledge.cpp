/*
 * Keeps a state for every cell and running counts of the unknown and mined neighbours, so that a
 * number can be judged without looking around it again. Update reads newly opened cells from the
 * view, and each mark adjusts the counts and puts the open neighbours on a work list.
 * ApplySingleCellRules empties that list, and its own marks may refill it until nothing more
 * follows. Proven safe cells wait on a stack for TakeSafeCell. Update has to come first, as it
 * sizes the tables.
 */
#include "position_knowledge.hpp"

#include <algorithm>
#include <stdexcept>

#include "brenlow3/errors.hpp"
#include "single_cell_rule.hpp"

namespace brenlow3::play {

// Step 0 is a polling step too, which Fill uses to force a look. Loops that count from 1 skip it,
// so short work never polls.
void PositionKnowledge::Poll(std::size_t step) const {
    if (step % (std::size_t{1} << 16) == 0 && stop_.stop_requested()) {
        throw CancelledError("the game was stopped while the player read it");
    }
}

// For 150000 cells the strides are 65536, 65536 and 18928, with a look at the stop before each.
// Reserving first keeps the inserts from moving the data.
template <typename T>
void PositionKnowledge::Fill(std::vector<T>& v, std::size_t n, T value) const {
    // A large board's tables are touched for the first time here, which
    // takes a while: a stride at a time.
    constexpr std::size_t kStride = std::size_t{1} << 16;
    v.clear();
    v.reserve(n);
    for (std::size_t done = 0; done < n; done += kStride) {
        Poll(0);
        v.insert(v.end(), std::min(kStride, n - done), value);
    }
}

void PositionKnowledge::Start(const GameView& view) {
    if (view.Rows <= 0 || view.Columns <= 0 || view.Cells == nullptr)
        throw std::invalid_argument("the player needs a view of at least one cell");
    rows_ = view.Rows;
    columns_ = view.Columns;
    mines_ = view.Mines;
    knownMines_ = 0;
    const auto cells = static_cast<std::size_t>(rows_) * static_cast<std::size_t>(columns_);
    unknownCount_ = static_cast<std::int32_t>(cells);
    Fill(state_, cells, Knowledge::Unknown);
    Fill(number_, cells, std::int8_t{0});
    Fill(minesAround_, cells, std::int8_t{0});
    Fill(unknownAround_, cells, std::int8_t{0});
    // On a 3 by 3 board this gives 3 for a corner, 5 for an edge and 8 for the centre. Later marks
    // only lower these counts.
    for (std::int32_t cell = 0; cell < CellCount(); ++cell) {
        Poll(static_cast<std::size_t>(cell));
        std::int8_t around = 0;
        ForEachNeighbour(cell, [&](std::int32_t) { ++around; });
        unknownAround_[static_cast<std::size_t>(cell)] = around;
    }
    Fill(pending_, cells, std::uint8_t{0});
    Fill(onBoundary_, cells, std::uint8_t{0});
    work_.clear();
    safeCells_.clear();
    boundary_.clear();
    started_ = true;
}

// A new size starts a new game by itself; a new game of the same size needs a Reset first, or the
// old deductions would remain.
void PositionKnowledge::Update(const GameView& view, std::int32_t lastOpened) {
    if (!started_ || view.Rows != rows_ || view.Columns != columns_) {
        Start(view);
        ReadAll(view);
        return;
    }
    if (lastOpened < 0 || lastOpened >= CellCount() || view.Cells[lastOpened] == kUnknownCell) {
        ReadAll(view);
        return;
    }
    // The opening uncovered the cell and, through its zeros, the flood.
    flood_.clear();
    flood_.push_back(lastOpened);
    // A cell may be pushed by several zeros; the test for Open drops the repeats and ends the
    // loop. Only zeros spread.
    for (std::size_t step = 1; !flood_.empty(); ++step) {
        Poll(step);
        const std::int32_t cell = flood_.back();
        flood_.pop_back();
        const std::int8_t shown = view.Cells[cell];
        if (shown == kUnknownCell || state_[static_cast<std::size_t>(cell)] == Knowledge::Open) continue;
        MarkOpen(cell, shown);
        if (shown == 0)
            ForEachNeighbour(cell, [&](std::int32_t next) {
                if (state_[static_cast<std::size_t>(next)] != Knowledge::Open) flood_.push_back(next);
            });
    }
}

void PositionKnowledge::ReadAll(const GameView& view) {
    for (std::int32_t cell = 0; cell < CellCount(); ++cell) {
        Poll(static_cast<std::size_t>(cell));
        const std::int8_t shown = view.Cells[cell];
        if (shown != kUnknownCell && state_[static_cast<std::size_t>(cell)] != Knowledge::Open)
            MarkOpen(cell, shown);
    }
}

// To be called once per cell, while it is still Unknown; a second call would count it twice.
void PositionKnowledge::Leave(std::int32_t cell) {
    --unknownCount_;
    ForEachNeighbour(cell, [&](std::int32_t next) { --unknownAround_[static_cast<std::size_t>(next)]; });
}

// The pending flag keeps a cell from being listed twice.
void PositionKnowledge::Touch(std::int32_t cell) {
    ForEachNeighbour(cell, [&](std::int32_t next) {
        const auto at = static_cast<std::size_t>(next);
        if (state_[at] == Knowledge::Open && !pending_[at]) {
            pending_[at] = 1;
            work_.push_back(next);
        }
    });
}

void PositionKnowledge::MarkOpen(std::int32_t cell, std::int8_t number) {
    const auto at = static_cast<std::size_t>(cell);
    if (state_[at] == Knowledge::Mine) --knownMines_;  // cannot happen in a true game
    // A cell marked Mine or Safe has already left the counts.
    if (state_[at] == Knowledge::Unknown) Leave(cell);
    state_[at] = Knowledge::Open;
    number_[at] = number;
    if (!pending_[at]) {
        pending_[at] = 1;
        work_.push_back(cell);
    }
    // A cell without unknown neighbours can be left out for good, as that count never rises.
    if (unknownAround_[at] > 0 && !onBoundary_[at]) {
        onBoundary_[at] = 1;
        boundary_.push_back(cell);
    }
    Touch(cell);
}

void PositionKnowledge::MarkMine(std::int32_t cell) {
    const auto at = static_cast<std::size_t>(cell);
    // Makes a repeated proof harmless: the first one stands and the counts move once.
    if (state_[at] != Knowledge::Unknown) return;
    Leave(cell);
    state_[at] = Knowledge::Mine;
    ++knownMines_;
    ForEachNeighbour(cell, [&](std::int32_t next) { ++minesAround_[static_cast<std::size_t>(next)]; });
    Touch(cell);
}

void PositionKnowledge::MarkSafe(std::int32_t cell) {
    const auto at = static_cast<std::size_t>(cell);
    if (state_[at] != Knowledge::Unknown) return;
    Leave(cell);
    state_[at] = Knowledge::Safe;
    safeCells_.push_back(cell);
    Touch(cell);
}

void PositionKnowledge::ApplySingleCellRules() {
    for (std::size_t step = 1; !work_.empty(); ++step) {
        Poll(step);
        const std::int32_t cell = work_.back();
        work_.pop_back();
        const auto at = static_cast<std::size_t>(cell);
        // Cleared before the rule runs, because the marks below touch this same cell and must be
        // able to list it again.
        pending_[at] = 0;
        if (state_[at] != Knowledge::Open) continue;
        // The numbers of a game are always met: an unmeetable one is left
        // as it stands, as one that settles nothing.
        const RuleOutcome outcome = SingleCellRule(MissingMines(cell), unknownAround_[at]);
        // A 3 with one mine found and two unknown neighbours misses 2 of 2, so both are mines.
        // With all three found it misses 0, and the unknown ones are safe.
        if (outcome != RuleOutcome::AllSafe && outcome != RuleOutcome::AllMines) continue;
        ForEachNeighbour(cell, [&](std::int32_t next) {
            if (state_[static_cast<std::size_t>(next)] != Knowledge::Unknown) return;
            if (outcome == RuleOutcome::AllSafe)
                MarkSafe(next);
            else
                MarkMine(next);
        });
    }
}

// Entries opened meanwhile, for instance by a flood, are dropped here. The cell returned leaves
// the stack and is not offered again.
std::int32_t PositionKnowledge::TakeSafeCell(const GameView& view) {
    while (!safeCells_.empty()) {
        const std::int32_t cell = safeCells_.back();
        safeCells_.pop_back();
        if (state_[static_cast<std::size_t>(cell)] == Knowledge::Safe && view.Cells[cell] == kUnknownCell)
            return cell;
    }
    return -1;
}

// Prunes only when asked, so the marks need not search the list. Clearing the flag keeps it true
// to the list.
const std::vector<std::int32_t>& PositionKnowledge::Boundary() {
    std::erase_if(boundary_, [&](std::int32_t cell) {
        const auto at = static_cast<std::size_t>(cell);
        if (unknownAround_[at] > 0) return false;
        onBoundary_[at] = 0;
        return true;
    });
    return boundary_;
}

}  // namespace brenlow3::play

/*
 * Builds the smaller position in one pass over the view. Each decision reads the untouched view
 * and the knowledge, and changes go only to the copy, so the order of cells does not matter.
 */
#include "end_game_view.hpp"

namespace brenlow3::play {

GameView EndGameView::Reduce(const GameView& view, const PositionKnowledge& knowledge, std::int32_t& unknown) {
    const std::int32_t cellCount = knowledge.CellCount();
    cells_.assign(view.Cells, view.Cells + cellCount);
    std::int64_t mines = view.Mines;
    unknown = 0;
    auto removable = [&](std::int32_t cell) {
        if (knowledge.State(cell) != Knowledge::Mine) return false;
        bool beside = false;
        knowledge.ForEachNeighbour(cell, [&](std::int32_t other) {
            if (knowledge.State(other) == Knowledge::Unknown || knowledge.State(other) == Knowledge::Safe) beside = true;
        });
        return !beside;
    };
    for (std::int32_t cell = 0; cell < cellCount; ++cell) {
        if (view.Cells[cell] != kUnknownCell) continue;
        if (!removable(cell)) {
            ++unknown;
            continue;
        }
        --mines;
        std::int8_t kept = 0;  // proven mines beside it that stay unknown
        knowledge.ForEachNeighbour(cell, [&](std::int32_t other) {
            // Only cells open in the view lose one, so a mine already turned into a number keeps
            // its count. With two adjacent removable mines beside an open 2, both become 0 and the
            // 2 falls to 0.
            if (view.Cells[other] != kUnknownCell)
                --cells_[static_cast<std::size_t>(other)];
            else if (!removable(other))
                ++kept;
        });
        cells_[static_cast<std::size_t>(cell)] = kept;
    }
    return {view.Rows, view.Columns, mines, cells_.data()};
}

}  // namespace brenlow3::play

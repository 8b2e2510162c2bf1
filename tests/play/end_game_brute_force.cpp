/*
 * Finds the exact chance of winning a very small mine board by trying every move against every
 * mine layout that fits the opened cells. BruteForce lists those layouts, then MoveValue and
 * BestValue call each other, splitting the layouts by what each opening would show until a
 * position is decided. RandomLayout, OpenCell and Won play an actual game on the same TinyBoard,
 * and OpenCell shares Flood with the search, so both open cells by the same rules. Cells are
 * numbered row by row throughout, and the work grows exponentially with the unknown cells.
 */
#include "end_game_brute_force.hpp"

#include <algorithm>
#include <map>

namespace brenlow3::play::brute {

namespace {

using Cells = std::vector<std::int8_t>;
using Layout = std::uint64_t;  // bit i: a mine on cell i (boards of at most 64 cells)

// The index must stay below 64, since a wider shift is undefined.
bool MineAt(Layout layout, std::size_t index) { return ((layout >> index) & 1) != 0; }

struct Shape {
    std::int32_t rows;
    std::int32_t columns;
    std::int64_t mines;
};

// Clips the 3 by 3 block around the cell to the board. With 3 columns, index 5 is row 1, column 2,
// so column 3 is dropped.
std::vector<std::size_t> NeighboursOf(const Shape& shape, std::size_t index) {
    const std::int32_t row =
        static_cast<std::int32_t>(index / static_cast<std::size_t>(shape.columns));
    const std::int32_t column =
        static_cast<std::int32_t>(index % static_cast<std::size_t>(shape.columns));
    std::vector<std::size_t> neighbours;
    for (std::int32_t r = row - 1; r <= row + 1; ++r) {
        for (std::int32_t c = column - 1; c <= column + 1; ++c) {
            if ((r != row || c != column) && r >= 0 && r < shape.rows && c >= 0 &&
                c < shape.columns) {
                neighbours.push_back(static_cast<std::size_t>(r) *
                                         static_cast<std::size_t>(shape.columns) +
                                     static_cast<std::size_t>(c));
            }
        }
    }
    return neighbours;
}

std::int8_t MinesAround(const Shape& shape, const Layout& layout, std::size_t index) {
    std::int8_t count = 0;
    for (const std::size_t n : NeighboursOf(shape, index)) {
        count = static_cast<std::int8_t>(count + (MineAt(layout, n) ? 1 : 0));
    }
    return count;
}

// Opens `index` (safe in `layout`) and floods from every 0 it reaches.
void Flood(const Shape& shape, const Layout& layout, Cells& cells, std::size_t index) {
    std::vector<std::size_t> pending{index};
    while (!pending.empty()) {
        const std::size_t at = pending.back();
        pending.pop_back();
        // Several zeros can push the same cell; skipping opened ones avoids repeated work and
        // makes the loop end.
        if (cells[at] != kUnknownCell) {
            continue;
        }
        cells[at] = MinesAround(shape, layout, at);
        // A 0 has no mined neighbour, so the flood never opens a mine.
        if (cells[at] == 0) {
            for (const std::size_t n : NeighboursOf(shape, at)) {
                pending.push_back(n);
            }
        }
    }
}

// Unknown cells are not checked; an opened cell rejects the layout if it holds a mine or its
// number differs.
bool Agrees(const Shape& shape, const Cells& cells, const Layout& layout) {
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (cells[i] != kUnknownCell &&
            (MineAt(layout, i) || MinesAround(shape, layout, i) != cells[i])) {
            return false;
        }
    }
    return true;
}

// Decides cell by cell, first without a mine and then with one, so no layout appears twice. On a 1
// by 3 board with one mine and cell 0 showing 1, mines at 1 and 2 are both tried, but only the
// layout with bit 1 set agrees.
void AllLayouts(const Shape& shape, const Cells& cells, std::size_t next, std::int64_t left,
                Layout layout, std::vector<Layout>& out) {
    if (next == cells.size()) {
        if (left == 0 && Agrees(shape, cells, layout)) {
            out.push_back(layout);
        }
        return;
    }
    AllLayouts(shape, cells, next + 1, left, layout, out);
    if (left > 0 && cells[next] == kUnknownCell) {
        AllLayouts(shape, cells, next + 1, left - 1, layout | (Layout{1} << next), out);
    }
}

double BestValue(const Shape& shape, const Cells& cells, const std::vector<Layout>& layouts);

// The chance to win by opening `index` now, over `layouts` (all equally likely).
double MoveValue(const Shape& shape, const Cells& cells, const std::vector<Layout>& layouts,
                 std::size_t index) {
    // Layouts that show the same cells after the move cannot be told apart by the player, so the
    // next move must be chosen for the whole group, not for each layout.
    std::map<Cells, std::vector<Layout>> outcomes;
    for (const Layout& layout : layouts) {
        if (!MineAt(layout, index)) {
            Cells after = cells;
            Flood(shape, layout, after, index);
            outcomes[after].push_back(layout);
        }
    }
    double value = 0.0;
    for (const auto& [after, agreeing] : outcomes) {
        value += static_cast<double>(agreeing.size()) * BestValue(shape, after, agreeing);
    }
    // Layouts with a mine here joined no group but still count in the divisor, as losses. On an
    // unopened 1 by 3 board with one mine, opening an end gives two groups of one, (1 + 1) / 3 =
    // 2/3; opening the middle gives one group of two worth 1/2, so 2 * 1/2 / 3 = 1/3.
    return value / static_cast<double>(layouts.size());
}

double BestValue(const Shape& shape, const Cells& cells, const std::vector<Layout>& layouts) {
    const auto unknown = std::count(cells.begin(), cells.end(), kUnknownCell);
    // With a single layout left every mine is known, so the remaining cells can be opened without
    // risk. Otherwise the recursion still ends, because each surviving move opens at least one
    // more cell.
    if (unknown == shape.mines || layouts.size() == 1) {
        return 1.0;  // won, or nothing left to learn
    }
    double best = 0.0;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (cells[i] == kUnknownCell) {
            best = std::max(best, MoveValue(shape, cells, layouts, i));
        }
    }
    return best;
}

}  // namespace

BruteForceValues BruteForce(const TinyBoard& board) {
    const Shape shape{board.rows, board.columns, board.mines};
    std::vector<Layout> layouts;
    AllLayouts(shape, board.cells, 0, board.mines, 0, layouts);
    BruteForceValues values;
    values.layouts = static_cast<std::int64_t>(layouts.size());
    // No layout fits contradictory cells; returning here also keeps the divisions below from
    // dividing by zero.
    if (layouts.empty()) {
        return values;
    }
    for (std::size_t i = 0; i < board.cells.size(); ++i) {
        if (board.cells[i] != kUnknownCell) {
            continue;
        }
        // cells, win and mine grow together, so the same position in each describes the same cell.
        values.cells.push_back(
            {static_cast<std::int32_t>(i / static_cast<std::size_t>(board.columns)),
             static_cast<std::int32_t>(i % static_cast<std::size_t>(board.columns))});
        values.win.push_back(MoveValue(shape, board.cells, layouts, i));
        const auto mined =
            std::count_if(layouts.begin(), layouts.end(), [&](Layout l) { return MineAt(l, i); });
        values.mine.push_back(static_cast<double>(mined) / static_cast<double>(layouts.size()));
        values.best = std::max(values.best, values.win.back());
    }
    return values;
}

bool OpenCell(TinyBoard& board, std::int32_t row, std::int32_t column) {
    const std::size_t index =
        static_cast<std::size_t>(row) * static_cast<std::size_t>(board.columns) +
        static_cast<std::size_t>(column);
    // Hitting a mine leaves the board unchanged, so the caller must remember the loss from this
    // result. Opening a cell that is already open changes nothing and gives true.
    if (board.mine[index]) {
        return false;
    }
    Layout layout = 0;
    for (std::size_t i = 0; i < board.mine.size(); ++i) {
        // The shifted 1 must be a 64-bit Layout; a plain int would overflow on higher cells.
        layout |= board.mine[i] ? Layout{1} << i : 0;
    }
    Flood(Shape{board.rows, board.columns, board.mines}, layout, board.cells, index);
    return true;
}

// OpenCell never opens a mine, so the unknown count equals the mine count only once every other
// cell is open.
bool Won(const TinyBoard& board) {
    return std::count(board.cells.begin(), board.cells.end(), kUnknownCell) == board.mines;
}

TinyBoard RandomLayout(std::int32_t rows, std::int32_t columns, std::int64_t mines,
                       std::mt19937_64& random) {
    TinyBoard board{rows, columns, mines, {}, {}};
    const std::size_t cells = static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns);
    board.cells.assign(cells, kUnknownCell);
    board.mine.assign(cells, false);
    std::vector<std::size_t> order(cells);
    for (std::size_t i = 0; i < cells; ++i) {
        order[i] = i;
    }
    std::shuffle(order.begin(), order.end(), random);
    // Taking the first entries of a shuffled list gives distinct cells without redrawing; mines
    // must not exceed the number of cells.
    for (std::int64_t m = 0; m < mines; ++m) {
        board.mine[order[static_cast<std::size_t>(m)]] = true;
    }
    return board;
}

}  // namespace brenlow3::play::brute

#include "end_game_search.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <chrono>
#include <functional>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "brenlow3/errors.hpp"
#include "single_cell_rule.hpp"

namespace brenlow3::play {

namespace {

// The numbers a cell can show.
constexpr int kNumbers = 9;
// A placement is a set of cells: bit i set for a mine on unknown cell i; one
// word for the player's searches, up to four for an analysis.
constexpr int kMaxCells = 256;
// Placements beyond this are never enumerated, whatever the limit says (it
// keeps the counting of completions inside 64 bits).
constexpr std::int64_t kPlacementCeiling = std::int64_t{1} << 40;
// The steps the listing of the placements may take: this many for every
// placement allowed, and this many more.
constexpr std::int64_t kStepsPerPlacement = 1024;
constexpr std::int64_t kStepsFloor = std::int64_t{1} << 16;
// The memory the table of positions of an analysis may take (half as much
// again for a moment while it doubles).
constexpr std::int64_t kAnalysisTableBytes = std::int64_t{256} << 20;

std::uint64_t Bit(int i) { return std::uint64_t{1} << i; }

// The number of bits set. Without the processor's instruction at hand, the
// library's count is a call; this one is a few operations in line.
inline int Count(std::uint64_t bits) {
#if defined(__POPCNT__)
    return std::popcount(bits);
#else
    bits -= (bits >> 1) & 0x5555555555555555u;
    bits = (bits & 0x3333333333333333u) + ((bits >> 2) & 0x3333333333333333u);
    bits = (bits + (bits >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
    return static_cast<int>((bits * 0x0101010101010101u) >> 56);
#endif
}

// A set of more than 64 cells: N words, cell i bit i % 64 of word i / 64.
// It reads as a word does where the search uses one (x & (x - 1) drops the
// lowest cell, x != 0 asks for any), so that one text serves both.
template <int N>
struct WideCells {
    std::array<std::uint64_t, N> w{};

    WideCells() = default;
    WideCells(std::uint64_t low) { w[0] = low; }  // NOLINT: as a word converts

    friend WideCells operator&(WideCells a, const WideCells& b) {
        for (int i = 0; i < N; ++i) a.w[i] &= b.w[i];
        return a;
    }
    friend WideCells operator|(WideCells a, const WideCells& b) {
        for (int i = 0; i < N; ++i) a.w[i] |= b.w[i];
        return a;
    }
    friend WideCells operator~(WideCells a) {
        for (int i = 0; i < N; ++i) a.w[i] = ~a.w[i];
        return a;
    }
    WideCells& operator&=(const WideCells& b) { return *this = *this & b; }
    WideCells& operator|=(const WideCells& b) { return *this = *this | b; }
    // Less one, borrowing across the words.
    friend WideCells operator-(WideCells a, int one) {
        (void)one;
        for (int i = 0; i < N; ++i) {
            if (a.w[i]-- != 0) break;
        }
        return a;
    }
    friend bool operator==(const WideCells& a, const WideCells& b) { return a.w == b.w; }
    friend bool operator==(const WideCells& a, int zero) { return a == WideCells(static_cast<std::uint64_t>(zero)); }
};

template <int N>
int Count(const WideCells<N>& cells) {
    int count = 0;
    for (const std::uint64_t word : cells.w) count += Count(word);
    return count;
}
inline int Lowest(std::uint64_t cells) { return std::countr_zero(cells); }
template <int N>
int Lowest(const WideCells<N>& cells) {
    for (int i = 0; i < N; ++i)
        if (cells.w[i] != 0) return 64 * i + std::countr_zero(cells.w[i]);
    return 64 * N;
}
// Visits the cells of a set in order, word by word, until `visit` says
// (true) to stop; whether it did.
template <class Visit>
bool ForEachCell(std::uint64_t cells, Visit&& visit) {
    for (; cells != 0; cells &= cells - 1) {
        if (visit(std::countr_zero(cells))) return true;
    }
    return false;
}
template <int N, class Visit>
bool ForEachCell(const WideCells<N>& cells, Visit&& visit) {
    for (int w = 0; w < N; ++w) {
        for (std::uint64_t bits = cells.w[static_cast<std::size_t>(w)]; bits != 0; bits &= bits - 1) {
            if (visit(64 * w + std::countr_zero(bits))) return true;
        }
    }
    return false;
}

// The set of cell i alone, and of cells 0 to n - 1.
template <class Cells>
Cells CellBit(int i) {
    if constexpr (std::is_same_v<Cells, std::uint64_t>) {
        return Bit(i);
    } else {
        Cells cells;
        cells.w[static_cast<std::size_t>(i / 64)] = Bit(i % 64);
        return cells;
    }
}
template <class Cells>
Cells FirstCells(int n) {
    if constexpr (std::is_same_v<Cells, std::uint64_t>) {
        return n == 64 ? ~std::uint64_t{0} : Bit(n) - 1;
    } else {
        Cells cells;
        for (int i = 0; i < n; ++i) cells.w[static_cast<std::size_t>(i / 64)] |= Bit(i % 64);
        return cells;
    }
}
// The cells a set can hold.
template <class Cells>
constexpr int kCapacity = std::is_same_v<Cells, std::uint64_t> ? 64 : static_cast<int>(sizeof(Cells) * 8);

// ------------------------------------------------------------ the position

// One open cell's number over the cells of the search around it.
template <class Cells>
struct Constraint {
    Cells cells = 0;  // those neighbours
    int mines = 0;    // how many of them are mines
};

// What the search works on: the unknown cells that are not proven mines
// (the cells of the search), in reading order, and the mines among them.
template <class Cells>
struct Position {
    std::vector<CellPosition> cells;
    std::vector<Cells> neighbours;  // per cell: the cells of the search around it
    std::vector<Constraint<Cells>> constraints;
    std::int64_t mines = 0;
    bool contradicted = false;  // an open number no placement can meet
    // The mirror images and turns that map the cells of the search onto
    // themselves and the constraints onto constraints, but the identity:
    // each as where it takes the cells of the search (0 to n - 1) and then
    // the constraints (n onwards).
    std::vector<std::vector<int>> symmetries;
};

// Checks the view; gives its number of unknown cells. kOutsideCell is
// allowed where `outside` says so.
std::int64_t CheckView(const GameView& view, bool outside = false) {
    if (view.Rows <= 0 || view.Columns <= 0) {
        throw std::invalid_argument("end-game search: a view of " + std::to_string(view.Rows) +
                                    " rows and " + std::to_string(view.Columns) +
                                    " columns has no cells");
    }
    if (view.Cells == nullptr) {
        throw std::invalid_argument("end-game search: the view has no cells");
    }
    if (view.Mines < 0) {
        throw std::invalid_argument("end-game search: a mine total of " +
                                    std::to_string(view.Mines));
    }
    std::int64_t unknown = 0;
    for (std::int32_t row = 0; row < view.Rows; ++row) {
        for (std::int32_t column = 0; column < view.Columns; ++column) {
            const int cell = view.At(row, column);
            unknown += cell == kUnknownCell ? 1 : 0;
            if (cell != kUnknownCell && (cell < 0 || cell > 8) && !(outside && cell == kOutsideCell)) {
                throw std::invalid_argument("end-game search: cell " + std::to_string(row + 1) +
                                            "," + std::to_string(column + 1) + " holds " +
                                            std::to_string(cell) +
                                            ", neither unknown nor a number 0-8");
            }
        }
    }
    return unknown;
}

// The view on a grid with a border of one cell all round, so that every
// cell has its eight neighbours at the same offsets.
class PaddedGrid {
public:
    enum : std::int8_t { kBorder, kOpen, kUnknown, kMine, kSafe };

    explicit PaddedGrid(const GameView& view)
        : rows_(view.Rows),
          columns_(view.Columns),
          width_(static_cast<std::ptrdiff_t>(view.Columns) + 2),
          state_(static_cast<std::size_t>(view.Rows + 2) * static_cast<std::size_t>(width_),
                 kBorder),
          number_(state_.size(), 0),
          around_{-width_ - 1, -width_, -width_ + 1, -1, 1, width_ - 1, width_, width_ + 1} {
        for (std::int32_t row = 0; row < view.Rows; ++row) {
            const std::int8_t* cells = view.Cells + static_cast<std::ptrdiff_t>(row) * view.Columns;
            const std::size_t first = At(row, 0);
            for (std::int32_t column = 0; column < view.Columns; ++column) {
                const bool unknown = cells[column] == kUnknownCell;
                if (cells[column] == kOutsideCell) continue;  // as the border: in no game
                state_[first + static_cast<std::size_t>(column)] = unknown ? kUnknown : kOpen;
                number_[first + static_cast<std::size_t>(column)] = unknown ? 0 : cells[column];
            }
        }
    }

    std::size_t At(std::int32_t row, std::int32_t column) const {
        return static_cast<std::size_t>(row + 1) * static_cast<std::size_t>(width_) +
               static_cast<std::size_t>(column) + 1;
    }
    CellPosition PositionOf(std::size_t at) const {
        return {static_cast<std::int32_t>(at / static_cast<std::size_t>(width_)) - 1,
                static_cast<std::int32_t>(at % static_cast<std::size_t>(width_)) - 1};
    }
    std::int32_t Rows() const { return rows_; }
    std::int32_t Columns() const { return columns_; }
    std::size_t Size() const { return state_.size(); }

    std::int8_t& State(std::size_t at) { return state_[at]; }
    std::int8_t State(std::size_t at) const { return state_[at]; }
    int Number(std::size_t at) const { return number_[at]; }

    template <class Visit>
    void ForEachNeighbour(std::size_t at, Visit visit) const {
        for (const std::ptrdiff_t offset : around_) {
            visit(static_cast<std::size_t>(static_cast<std::ptrdiff_t>(at) + offset));
        }
    }

private:
    std::int32_t rows_;
    std::int32_t columns_;
    std::ptrdiff_t width_;
    std::vector<std::int8_t> state_;
    std::vector<std::int8_t> number_;
    std::array<std::ptrdiff_t, 8> around_;
};

// What the single-cell rule (single_cell_rule.hpp) settles of a view's
// unknown cells, counting as unknown those not yet settled. Each change
// looks again at the numbers around the cell. The mines found are
// mines in every placement: the search leaves them out, so that they do not
// count against its limit of cells.
class SingleCellRules {
public:
    explicit SingleCellRules(PaddedGrid& grid)
        : grid_(grid), mines_(grid.Size(), 0), unsettled_(grid.Size(), 0), queued_(grid.Size(), 0) {
        for (std::int32_t row = 0; row < grid.Rows(); ++row) {
            for (std::size_t at = grid.At(row, 0),
                             end = at + static_cast<std::size_t>(grid.Columns());
                 at < end; ++at) {
                if (grid.State(at) != PaddedGrid::kOpen) {
                    continue;
                }
                int unknown = 0;
                grid.ForEachNeighbour(at, [&](std::size_t n) {
                    unknown += grid.State(n) == PaddedGrid::kUnknown ? 1 : 0;
                });
                unsettled_[at] = static_cast<std::int8_t>(unknown);
                if (unknown > 0) {
                    Queue(at);
                } else if (grid.Number(at) != 0) {
                    contradicted_ = true;  // a number with no unknown cell around it
                }
            }
        }
    }

    // Settles what the rules settle; false when a number can no longer be met.
    bool Run() {
        while (!pending_.empty() && !contradicted_) {
            const std::size_t at = pending_.back();
            pending_.pop_back();
            queued_[at] = 0;
            Apply(at);
        }
        return !contradicted_;
    }

    // The proven mines around an open cell.
    int MinesAround(std::size_t at) const { return mines_[at]; }
    std::int64_t Mines() const { return provenMines_; }

private:
    void Queue(std::size_t at) {
        if (queued_[at] == 0) {
            queued_[at] = 1;
            pending_.push_back(at);
        }
    }

    void Apply(std::size_t at) {
        const RuleOutcome outcome = SingleCellRule(grid_.Number(at) - mines_[at], unsettled_[at]);
        if (outcome == RuleOutcome::Unmeetable) {
            contradicted_ = true;
            return;
        }
        if (outcome == RuleOutcome::Nothing) {
            return;
        }
        const std::int8_t settled = outcome == RuleOutcome::AllSafe ? PaddedGrid::kSafe : PaddedGrid::kMine;
        const std::int8_t mine = settled == PaddedGrid::kMine ? 1 : 0;
        grid_.ForEachNeighbour(at, [&](std::size_t cell) {
            if (grid_.State(cell) != PaddedGrid::kUnknown) {
                return;
            }
            grid_.State(cell) = settled;
            provenMines_ += mine;
            grid_.ForEachNeighbour(cell, [&](std::size_t around) {
                if (grid_.State(around) == PaddedGrid::kOpen) {
                    --unsettled_[around];
                    mines_[around] = static_cast<std::int8_t>(mines_[around] + mine);
                    Queue(around);
                }
            });
        });
    }

    PaddedGrid& grid_;
    std::vector<std::int8_t> mines_;      // per open cell: proven mines around it
    std::vector<std::int8_t> unsettled_;  // per open cell: unknown cells around it not settled
    std::vector<std::int8_t> queued_;     // per open cell: 1 while in pending_
    std::vector<std::size_t> pending_;    // numbers to look at
    std::int64_t provenMines_ = 0;
    bool contradicted_ = false;
};

// The mirror images and turns of the part of the view in question (the
// smallest rectangle around the cells left and the numbers beside them:
// its rows reversed, its columns reversed, and when it is square rows and
// columns swapped, in each combination) that take the cells left onto cells
// left and those numbers onto those numbers, but the identity; each as
// where it takes the cells `left` and then the numbers `numbers` (grid
// indices, `index` numbering the cells left). What the numbers say need
// not agree: the search's key holds what each says of the cells in
// question, so a position and its image are named alike only when those
// agree (see PositionKeys).
std::vector<std::vector<int>> Symmetries(const PaddedGrid& grid, const std::vector<int>& index,
                                         const std::vector<std::size_t>& left,
                                         const std::vector<std::size_t>& numbers) {
    std::vector<std::vector<int>> symmetries;
    if (left.empty()) return symmetries;
    CellPosition first = grid.PositionOf(left.front());
    CellPosition last = first;
    for (const std::vector<std::size_t>* cells : {&left, &numbers}) {
        for (const std::size_t at : *cells) {
            const CellPosition cell = grid.PositionOf(at);
            first = {std::min(first.Row, cell.Row), std::min(first.Column, cell.Column)};
            last = {std::max(last.Row, cell.Row), std::max(last.Column, cell.Column)};
        }
    }
    const std::int32_t rows = last.Row - first.Row + 1;
    const std::int32_t columns = last.Column - first.Column + 1;
    for (int how = 1; how < 8; ++how) {
        const bool swap = (how & 4) != 0;
        if (swap && rows != columns) continue;
        const auto image = [&](std::size_t at) {
            const CellPosition cell = grid.PositionOf(at);
            CellPosition to{cell.Row - first.Row, cell.Column - first.Column};
            if (swap) to = {to.Column, to.Row};
            if ((how & 1) != 0) to.Row = rows - 1 - to.Row;
            if ((how & 2) != 0) to.Column = columns - 1 - to.Column;
            return grid.At(to.Row + first.Row, to.Column + first.Column);
        };
        // (Most views fail at once: the map is made only for those that pass.)
        const bool same =
            std::all_of(left.begin(), left.end(), [&](std::size_t at) { return index[image(at)] >= 0; }) &&
            std::all_of(numbers.begin(), numbers.end(), [&](std::size_t at) {
                return std::binary_search(numbers.begin(), numbers.end(), image(at));
            });
        if (!same) continue;
        std::vector<int> map;
        map.reserve(left.size() + numbers.size());
        for (const std::size_t at : left) map.push_back(index[image(at)]);
        for (const std::size_t at : numbers) {
            map.push_back(static_cast<int>(left.size()) +
                          static_cast<int>(std::lower_bound(numbers.begin(), numbers.end(), image(at)) -
                                           numbers.begin()));
        }
        symmetries.push_back(std::move(map));
    }
    return symmetries;
}

// The unknown cells of a view that are not proven mines, and the open
// numbers over them, or nothing when there are more than `maxCells`.
template <class Cells>
std::optional<Position<Cells>> ReadPosition(const GameView& view, std::int32_t maxCells) {
    Position<Cells> position;
    PaddedGrid grid(view);
    SingleCellRules rules(grid);
    if (!rules.Run() || rules.Mines() > view.Mines) {
        position.contradicted = true;
        return position;
    }
    position.mines = view.Mines - rules.Mines();

    // The cells left, numbered in reading order; -1 elsewhere.
    std::vector<int> index(grid.Size(), -1);
    std::vector<std::size_t> left;
    for (std::int32_t row = 0; row < grid.Rows(); ++row) {
        for (std::size_t at = grid.At(row, 0), end = at + static_cast<std::size_t>(grid.Columns());
             at < end; ++at) {
            const std::int8_t state = grid.State(at);
            if (state == PaddedGrid::kUnknown || state == PaddedGrid::kSafe) {
                if (static_cast<std::int64_t>(left.size()) >= maxCells) {
                    return std::nullopt;
                }
                index[at] = static_cast<int>(left.size());
                left.push_back(at);
                position.cells.push_back(grid.PositionOf(at));
            }
        }
    }
    const auto cellsLeftAround = [&](std::size_t at) {
        Cells cells = 0;
        grid.ForEachNeighbour(at, [&](std::size_t n) {
            if (index[n] >= 0) {
                cells |= CellBit<Cells>(index[n]);
            }
        });
        return cells;
    };
    // The numbers beside a cell left (the others are met whatever the
    // placement), each over the cells left around it: the proven mines
    // there are the same in every placement and only shift what it shows.
    std::vector<std::size_t> numbers;
    for (const std::size_t at : left) {
        position.neighbours.push_back(cellsLeftAround(at));
        grid.ForEachNeighbour(at, [&](std::size_t n) {
            if (grid.State(n) == PaddedGrid::kOpen) {
                numbers.push_back(n);
            }
        });
    }
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    for (const std::size_t at : numbers) {
        position.constraints.push_back(
            {cellsLeftAround(at), grid.Number(at) - rules.MinesAround(at)});
    }
    position.symmetries = Symmetries(grid, index, left, numbers);
    return position;
}

// ------------------------------------------------------------ the placements

// C(n, k), or more than `limit` when it is larger.
std::int64_t BinomialUpTo(int n, int k, std::int64_t limit) {
    k = std::min(k, n - k);
    std::int64_t value = 1;
    for (int i = 0; i < k; ++i) {
        value = value * (n - i) / (i + 1);  // exact: C(n, i) * (n - i) is divisible by i + 1
        if (value > limit) {
            return limit + 1;
        }
    }
    return value;
}

// Every placement of the mine total that meets every open number, cells
// beside a number decided one by one (each number bounding what is left of
// it), the cells beside no number filled in all ways at the end. Nothing
// when there are more than `limit`.
template <class Cells>
class PlacementEnumeration {
public:
    PlacementEnumeration(const Position<Cells>& position, std::int64_t limit)
        : position_(position), limit_(std::min(limit, kPlacementCeiling)) {
        // The cells beside a number are decided one group of linked cells
        // (cells that share a number) after the other, each group breadth
        // first from its first cell: a number's cells are decided close
        // together, so that a number that cannot be met is seen before the
        // cells decided since multiply the work.
        const int cells = static_cast<int>(position.cells.size());
        std::vector<Cells> linked(position.cells.size(), 0);
        Cells bordered = 0;
        for (const Constraint<Cells>& constraint : position.constraints) {
            bordered |= constraint.cells;
            for (Cells in = constraint.cells; in != 0; in &= in - 1) {
                linked[static_cast<std::size_t>(Lowest(in))] |= constraint.cells;
            }
        }
        for (Cells left = bordered; left != 0;) {
            std::size_t next = bordered_.size();
            const int first = Lowest(left);
            left &= ~CellBit<Cells>(first);
            bordered_.push_back(first);
            for (; next < bordered_.size(); ++next) {
                Cells reached = linked[static_cast<std::size_t>(bordered_[next])] & left;
                left &= ~reached;
                for (; reached != 0; reached &= reached - 1) {
                    bordered_.push_back(Lowest(reached));
                }
            }
        }
        touching_.resize(position.cells.size());
        for (int i = 0; i < cells; ++i) {
            if ((bordered & CellBit<Cells>(i)) == 0) {
                free_.push_back(i);
            }
            for (int k = 0; k < static_cast<int>(position.constraints.size()); ++k) {
                if ((position.constraints[k].cells & CellBit<Cells>(i)) != 0) {
                    touching_[static_cast<std::size_t>(i)].push_back(k);
                }
            }
        }
        for (const Constraint<Cells>& constraint : position.constraints) {
            needed_.push_back(constraint.mines);
            open_.push_back(Count(constraint.cells));
        }
    }

    std::optional<std::vector<Cells>> Run() {
        if (position_.contradicted ||
            position_.mines > static_cast<std::int64_t>(position_.cells.size())) {
            return std::vector<Cells>{};
        }
        Decide(0, 0, 0);
        if (overflow_) {
            return std::nullopt;
        }
        return std::move(placements_);
    }

private:
    // Decides bordered cell `next` onwards, `mines` of them mines so far.
    void Decide(std::size_t next, Cells placement, std::int64_t mines) {
        if (overflow_ || ++steps_ > maxSteps_) {
            overflow_ = true;
            return;
        }
        const std::int64_t left = position_.mines - mines;
        const std::int64_t cellsLeft =
            static_cast<std::int64_t>(bordered_.size() - next + free_.size());
        if (left < 0 || left > cellsLeft) {
            return;
        }
        if (next == bordered_.size()) {
            Fill(placement, static_cast<int>(left));
            return;
        }
        const int cell = bordered_[next];
        const std::vector<int>& touching = touching_[static_cast<std::size_t>(cell)];
        for (const bool mine : {false, true}) {
            bool possible = true;
            for (const int k : touching) {
                --open_[static_cast<std::size_t>(k)];
                needed_[static_cast<std::size_t>(k)] -= mine ? 1 : 0;
                const int needed = needed_[static_cast<std::size_t>(k)];
                possible = possible && needed >= 0 && needed <= open_[static_cast<std::size_t>(k)];
            }
            if (possible) {
                Decide(next + 1, mine ? placement | CellBit<Cells>(cell) : placement, mines + (mine ? 1 : 0));
            }
            for (const int k : touching) {
                ++open_[static_cast<std::size_t>(k)];
                needed_[static_cast<std::size_t>(k)] += mine ? 1 : 0;
            }
        }
    }

    // Puts `mines` mines into the cells beside no number, in every way.
    void Fill(Cells placement, int mines) {
        const std::int64_t ways = BinomialUpTo(static_cast<int>(free_.size()), mines, limit_);
        if (ways > limit_ - static_cast<std::int64_t>(placements_.size())) {
            overflow_ = true;
            return;
        }
        FillFrom(0, placement, mines);
    }

    void FillFrom(std::size_t next, Cells placement, int mines) {
        if (mines == 0) {
            placements_.push_back(placement);
            return;
        }
        for (std::size_t i = next; i + static_cast<std::size_t>(mines) <= free_.size(); ++i) {
            FillFrom(i + 1, placement | CellBit<Cells>(free_[i]), mines - 1);
        }
    }

    const Position<Cells>& position_;
    std::int64_t limit_;
    std::vector<int> bordered_;               // unknown cells beside a number
    std::vector<int> free_;                   // unknown cells beside none
    std::vector<std::vector<int>> touching_;  // per unknown cell: the constraints it is in
    std::vector<int> needed_;                 // per constraint: mines it still needs
    std::vector<int> open_;                   // per constraint: its cells not yet decided
    std::vector<Cells> placements_;
    // Numbers that no placement meets with the mine total can make the
    // cells decided in vain many: the listing gives up after this many
    // steps, as if there were too many placements.
    std::int64_t steps_ = 0;
    std::int64_t maxSteps_ = kStepsFloor + kStepsPerPlacement * (limit_ + 1);
    bool overflow_ = false;
};

// ------------------------------------------------------------ the table of positions

// Valued positions by their key (see PositionKeys), each with the number of
// its placements that best play wins, or a bound above it (see Entry).
// Open addressing, linear probing; a slot whose value is negative is empty.
// What the table holds of a position: the placements best play wins, or
// (a search cut short by a cutoff) a bound above them.
struct Entry {
    static std::int64_t Of(std::int64_t wins, bool exact) { return 2 * wins + (exact ? 1 : 0); }
    static std::int64_t Wins(std::int64_t entry) { return entry / 2; }
    // Whether it tells a search with this cutoff enough: the wins, or a
    // bound at most the cutoff.
    static bool Answers(std::int64_t entry, std::int64_t alpha) {
        return (entry & 1) != 0 || entry / 2 <= alpha;
    }
};

class PositionTable {
public:
    PositionTable(int keyWords, std::int64_t limit) : keyWords_(keyWords), limit_(limit) {
        Allocate(64);
    }

    std::int64_t Size() const { return size_; }

    std::int64_t* Find(const std::uint64_t* key, std::uint64_t hash) {
        for (std::size_t slot = hash & mask_;; slot = (slot + 1) & mask_) {
            if (values_[slot] < 0) {
                return nullptr;
            }
            if (std::equal(key, key + keyWords_,
                           &keys_[slot * static_cast<std::size_t>(keyWords_)])) {
                return &values_[slot];
            }
        }
    }

    // False when the table is full (the limit reached).
    bool Insert(const std::uint64_t* key, std::uint64_t hash, std::int64_t value) {
        if (size_ >= limit_) {
            return false;
        }
        if (static_cast<std::size_t>(size_ + 1) * 2 > values_.size()) {
            Grow();
        }
        Place(key, hash, value);
        ++size_;
        return true;
    }

private:
    void Allocate(std::size_t slots) {
        keys_.assign(slots * static_cast<std::size_t>(keyWords_), 0);
        values_.assign(slots, -1);
        mask_ = slots - 1;
    }

    void Place(const std::uint64_t* key, std::uint64_t hash, std::int64_t value) {
        std::size_t slot = hash & mask_;
        while (values_[slot] >= 0) {
            slot = (slot + 1) & mask_;
        }
        std::copy(key, key + keyWords_, &keys_[slot * static_cast<std::size_t>(keyWords_)]);
        values_[slot] = value;
    }

    void Grow() {
        std::vector<std::uint64_t> keys = std::move(keys_);
        std::vector<std::int64_t> values = std::move(values_);
        Allocate(values.size() * 2);
        for (std::size_t slot = 0; slot < values.size(); ++slot) {
            if (values[slot] >= 0) {
                const std::uint64_t* key = &keys[slot * static_cast<std::size_t>(keyWords_)];
                Place(key, Hash(key, keyWords_), values[slot]);
            }
        }
    }

public:
    static std::uint64_t Hash(const std::uint64_t* key, int words) {
        std::uint64_t hash = 0x9E3779B97F4A7C15u;
        for (int i = 0; i < words; ++i) {
            hash ^= key[i];
            hash *= 0xBF58476D1CE4E5B9u;
            hash ^= hash >> 31;
        }
        return hash;
    }

private:
    int keyWords_;
    std::int64_t limit_;
    std::vector<std::uint64_t> keys_;
    std::vector<std::int64_t> values_;
    std::size_t mask_ = 0;
    std::int64_t size_ = 0;
};

// The name of a position in the table of positions. The play left from a
// position depends only on its cells still in question, on how many mines
// they hold, and on what each number beside them (a number of the view, or
// a cell of the search opened since) says of them: how many of those
// around it are mines. The placements left, cut down to those cells, are
// exactly the ways to meet these counts, and every later move splits them
// by its count of mines among them alone (the settled cells around it add
// the same to its number in each). So the numbers shown elsewhere, and
// which settled cells are mines, are not in the key: positions that differ
// only there are one entry. Where the cells of the search and the
// constraints are their own mirror image or turn (Position::symmetries),
// a position and its image are the same play: the key is the least of
// their keys.
//
// The key, in words: a bit for each cell in question, then 16 bits of
// their mines; then four bits for each source of a count (the cells of the
// search, then the constraints of the view), the count, or 0xF where there
// is none (not an open cell, or nothing in question around it).
template <class Cells>
class PositionKeys {
public:
    explicit PositionKeys(const Position<Cells>& position)
        : position_(position),
          cells_(static_cast<int>(position.cells.size())),
          sources_(cells_ + static_cast<int>(position.constraints.size())),
          headWords_((cells_ + 16 + 63) / 64),
          words_(headWords_ + (sources_ + 15) / 16),
          image_(static_cast<std::size_t>(words_)) {}

    int Words() const { return words_; }

    // The key of the position whose cells in question are `unsettled`, one of
    // its placements `placement`, into `key` (Words() words).
    void Make(const Cells& unsettled, const Cells& placement, std::uint64_t* key) {
        counted_.clear();
        // The open cells of the search: safe in the placement and settled.
        const Cells open = ~(unsettled | placement) & FirstCells<Cells>(cells_);
        ForEachCell(open, [&](int s) {
            const Cells around = position_.neighbours[static_cast<std::size_t>(s)] & unsettled;
            if (!(around == 0)) counted_.push_back({s, Count(around & placement)});
            return false;
        });
        for (int j = cells_; j < sources_; ++j) {
            const Cells around = position_.constraints[static_cast<std::size_t>(j - cells_)].cells & unsettled;
            if (!(around == 0)) counted_.push_back({j, Count(around & placement)});
        }
        const auto mines = static_cast<std::uint64_t>(Count(placement & unsettled));
        Write(unsettled, mines, nullptr, key);
        for (const std::vector<int>& map : position_.symmetries) {
            Write(unsettled, mines, &map, image_.data());
            if (std::lexicographical_compare(image_.begin(), image_.end(), key, key + words_)) {
                std::copy(image_.begin(), image_.end(), key);
            }
        }
    }

private:
    void Write(const Cells& unsettled, std::uint64_t mines, const std::vector<int>* map,
               std::uint64_t* key) const {
        std::fill(key, key + headWords_, 0);
        std::fill(key + headWords_, key + words_, ~std::uint64_t{0});  // no count anywhere
        const auto to = [&](int source) { return map ? (*map)[static_cast<std::size_t>(source)] : source; };
        ForEachCell(unsettled, [&](int c) {
            const int at = to(c);
            key[at / 64] |= Bit(at % 64);
            return false;
        });
        key[cells_ / 64] |= mines << (cells_ % 64);
        if (cells_ % 64 > 48) key[cells_ / 64 + 1] |= mines >> (64 - cells_ % 64);
        std::uint64_t* counts = key + headWords_;
        for (const auto& [source, count] : counted_) {
            const int at = to(source);
            const int shift = 4 * (at % 16);
            counts[at / 16] &= ~(std::uint64_t{0xF} << shift) | (static_cast<std::uint64_t>(count) << shift);
        }
    }

    const Position<Cells>& position_;
    int cells_;
    int sources_;
    int headWords_;
    int words_;
    std::vector<std::pair<int, int>> counted_;  // the sources with a count, and it
    std::vector<std::uint64_t> image_;          // the key of an image being compared
};

// ------------------------------------------------------------ sets of placements

// Placements of the position (all of them, or those of a position
// reached), as bitsets of `words` words: per unknown cell those with a
// mine on it, and per cell and number those in which it is safe and shows
// that number.
template <class Cells>
struct PlacementTables {
    int cells = 0;
    std::size_t words = 0;
    std::vector<Cells> placements;
    std::vector<std::uint64_t> mine;    // [cell * words + word]
    std::vector<std::uint64_t> number;  // [(cell * kNumbers + shown) * words + word]
    std::vector<std::int8_t> shows;     // [placement * cells + cell]: its number, -1 on a mine

    PlacementTables() = default;
    PlacementTables(std::vector<Cells> all, const std::vector<Cells>& neighbours) {
        placements = std::move(all);
        shows.assign(placements.size() * neighbours.size(), -1);
        for (std::size_t p = 0; p < placements.size(); ++p) {
            for (std::size_t c = 0; c < neighbours.size(); ++c) {
                if ((placements[p] & CellBit<Cells>(static_cast<int>(c))) == 0) {
                    shows[p * neighbours.size() + c] =
                        static_cast<std::int8_t>(Count(placements[p] & neighbours[c]));
                }
            }
        }
        MakeBits(static_cast<int>(neighbours.size()));
    }

    // The tables of some of another's placements, in the same order: those
    // whose bits are set in `set`, the words lo..hi of a bitset over them.
    void Take(const PlacementTables& from, const std::uint64_t* set, std::size_t lo, std::size_t hi) {
        placements.clear();
        shows.clear();
        const auto width = static_cast<std::size_t>(from.cells);
        for (std::size_t w = lo; w < hi; ++w) {
            for (std::uint64_t bits = set[w - lo]; bits != 0; bits &= bits - 1) {
                const std::size_t p = w * 64 + static_cast<std::size_t>(std::countr_zero(bits));
                placements.push_back(from.placements[p]);
                shows.insert(shows.end(), &from.shows[p * width], &from.shows[p * width] + width);
            }
        }
        MakeBits(from.cells);
    }

private:
    void MakeBits(int cellCount) {
        cells = cellCount;
        words = (placements.size() + 63) / 64;
        mine.assign(static_cast<std::size_t>(cells) * words, 0);
        number.assign(static_cast<std::size_t>(cells) * kNumbers * words, 0);
        for (std::size_t p = 0; p < placements.size(); ++p) {
            const std::uint64_t bit = Bit(static_cast<int>(p % 64));
            for (std::size_t c = 0; c < static_cast<std::size_t>(cells); ++c) {
                const int shown = shows[p * static_cast<std::size_t>(cells) + c];
                if (shown < 0) {
                    mine[c * words + p / 64] |= bit;
                } else {
                    number[(c * kNumbers + static_cast<std::size_t>(shown)) * words + p / 64] |= bit;
                }
            }
        }
    }
};

// A set of placements of one of the search's tables (`level`, 0 for the
// whole position): the words lo..hi of a bitset over them (the others are
// 0), kept in the search's stack of words.
struct WideSet {
    std::size_t offset = 0;  // where word `lo` is in the stack
    std::size_t lo = 0;
    std::size_t hi = 0;
    int size = 0;
    std::size_t level = 0;
};

// At most 64 placements taken out of a wide set, renumbered from 0, with
// the same tables over them: every subset of them is one word.
template <class Cells>
struct NarrowTables {
    std::array<Cells, 64> placements{};
    std::array<std::uint64_t, kCapacity<Cells>> mine{};
    std::array<std::array<std::uint64_t, kNumbers>, kCapacity<Cells>> number{};
    // While they are made: per cell the mines, then the numbers.
    std::array<std::array<std::uint64_t, kNumbers + 1>, kCapacity<Cells>> shown{};
};

// ------------------------------------------------------------ the search

// What a position inherits from the one it came from: the cells still
// open to question (settled cells, a mine in every placement or safe with
// the same number in all, stay settled in every later position).
template <class Cells>
struct Settled {
    Cells unsettled = 0;

    void SettleSafe(int cell) { unsettled &= ~CellBit<Cells>(cell); }
};

template <class Cells>
class Search {
    using Settled = brenlow3::play::Settled<Cells>;

public:
    Search(const Position<Cells>& position, std::vector<Cells> placements,
           std::int64_t maxPositions, const EndGameRequest* request = nullptr)
        : position_(position),
          cells_(static_cast<int>(position.cells.size())),
          keys_(position),
          keyWords_(keys_.Words()),
          tables_(std::move(placements), position.neighbours),
          table_(keyWords_, maxPositions),
          request_(request) {}

    // The words of a key of the table of positions, each kept for a
    // position of `cells` cells and `constraints` constraints.
    static std::int64_t KeyWords(std::int64_t cells, std::int64_t constraints) {
        return (cells + 16 + 63) / 64 + (cells + constraints + 15) / 16;
    }

    // The set of every placement, pushed on the stack: where a search starts.
    WideSet EveryPlacement() {
        const int size = static_cast<int>(tables_.placements.size());
        WideSet all{stack_.size(), 0, tables_.words, size};
        stack_.insert(stack_.end(), tables_.words, ~std::uint64_t{0});
        if (size % 64 != 0) {
            stack_.back() = Bit(size % 64) - 1;
        }
        return all;
    }

    // No cell settled yet: every cell unsettled, every number unknown.
    Settled NothingSettled() const {
        Settled settled;
        settled.unsettled = FirstCells<Cells>(cells_);
        return settled;
    }

    // Every cell of the search valued on its own (each chance exact, not a
    // bound), with its safety, progress and whether its number is known.
    // Nothing when a limit of the search is reached.
    std::optional<std::vector<EndGameCellValue>> Analyse() {
        const int size = static_cast<int>(tables_.placements.size());
        const WideSet all = EveryPlacement();
        const Settled settled = NothingSettled();
        std::vector<EndGameCellValue> values = Describe();
        std::vector<CellWins> win;
        if (size <= 64) {
            win = ValueEach(Narrow(all, settled.unsettled), settled, request_->Top);
        } else {
            win = ValueEach(all, settled, request_->Top);
        }
        if (overflow_) {
            return std::nullopt;
        }
        for (int c = 0; c < cells_; ++c) {
            const CellWins& cell = win[static_cast<std::size_t>(c)];
            values[static_cast<std::size_t>(c)].WinProbability =
                static_cast<double>(cell.wins) / static_cast<double>(size);
            values[static_cast<std::size_t>(c)].Valued = cell.exact;
        }
        return values;
    }

    std::int64_t Positions() const { return table_.Size(); }

    std::optional<EndGameChoice> Choose() {
        std::optional<EndGameChoice> choice;
        const int size = static_cast<int>(tables_.placements.size());
        const WideSet all = EveryPlacement();
        const Settled settled = NothingSettled();
        if (size <= 64) {
            choice = ChooseIn(Narrow(all, settled.unsettled), settled);
        } else {
            choice = ChooseIn(all, settled);
        }
        if (overflow_ || !choice) {
            return std::nullopt;
        }
        choice->Positions = table_.Size();
        return choice;
    }

private:
    // ---- the analysis of every cell

    // The placements a cell wins, opened now with best play after: exact,
    // or (not `exact`) only a bound above it.
    struct CellWins {
        std::int64_t wins = 0;
        bool exact = true;
    };

    // The placements each cell wins, safest first: exact for the `top` best
    // (0: all) and every cell as good as the last of them; for the others a
    // bound below the last of them (a cell wins at most the placements in
    // which it is safe).
    template <class Set>
    std::vector<CellWins> ValueEach(const Set& set, const Settled& settled, int top) {
        std::vector<CellWins> win(static_cast<std::size_t>(cells_));
        const int size = Size(set);
        std::array<int, kCapacity<Cells>> mines{};
        for (int c = 0; c < cells_; ++c) mines[static_cast<std::size_t>(c)] = Mines(set, c);
        std::array<int, kCapacity<Cells>> order;
        const int count = SafestFirst(FirstCells<Cells>(cells_), mines, order);
        std::vector<std::int64_t> best;  // the exact values so far, largest first
        for (int i = 0; i < count && !overflow_; ++i) {
            const int c = order[static_cast<std::size_t>(i)];
            const int safe = size - mines[static_cast<std::size_t>(c)];
            // Below the `top`-th best so far, a cell is out.
            const bool full = top == 0 || static_cast<int>(best.size()) < top;
            const std::int64_t cutoff = full ? -1 : best[static_cast<std::size_t>(top - 1)] - 1;
            CellWins& value = win[static_cast<std::size_t>(c)];
            if (safe == 0) {
                value = {0, true};
            } else if (safe <= cutoff) {
                value = {safe, false};  // its safety bounds it
            } else {
                const std::int64_t wins = MoveValue(set, c, safe, cutoff, settled);
                value = {wins, wins > cutoff};
            }
            if (value.exact && safe > 0) {
                best.insert(std::upper_bound(best.begin(), best.end(), value.wins, std::greater<>()), value.wins);
            }
        }
        return win;
    }

    // Safety, progress and dead cells straight from the tables of the whole
    // position: the placements in which a cell is safe and shows a number,
    // and whether some other cell not safe before is safe in all of them.
    std::vector<EndGameCellValue> Describe() const {
        const std::size_t words = tables_.words;
        const double size = static_cast<double>(tables_.placements.size());
        std::vector<bool> alwaysSafe(static_cast<std::size_t>(cells_));
        for (int d = 0; d < cells_; ++d) {
            const std::uint64_t* mine = &tables_.mine[static_cast<std::size_t>(d) * words];
            alwaysSafe[static_cast<std::size_t>(d)] = std::all_of(mine, mine + words, [](std::uint64_t w) { return w == 0; });
        }
        std::vector<EndGameCellValue> values;
        for (int c = 0; c < cells_; ++c) {
            EndGameCellValue value;
            value.Cell = position_.cells[static_cast<std::size_t>(c)];
            int shown = 0;
            double safe = 0.0;
            double progress = 0.0;
            for (int k = 0; k < kNumbers; ++k) {
                const std::uint64_t* part = NumberBits(tables_, c, k);
                double count = 0.0;
                for (std::size_t w = 0; w < words; ++w) count += Count(part[w]);
                if (count == 0.0) continue;
                ++shown;
                safe += count;
                for (int d = 0; d < cells_; ++d) {
                    if (d == c || alwaysSafe[static_cast<std::size_t>(d)]) continue;
                    const std::uint64_t* mine = &tables_.mine[static_cast<std::size_t>(d) * words];
                    bool proven = true;
                    for (std::size_t w = 0; w < words && proven; ++w) proven = (mine[w] & part[w]) == 0;
                    if (proven) {
                        progress += count;
                        break;
                    }
                }
            }
            value.Safety = safe / size;
            value.Progress = progress / size;
            value.Dead = shown == 1;
            values.push_back(value);
        }
        return values;
    }

    // Every so many positions valued, the request's stop token and deadline
    // are looked at, and its budget of steps: a position counts one step for
    // each word of its set of placements (the work of looking at it).
    void CountStep(std::int64_t words) {
        if (request_ == nullptr) {
            return;
        }
        steps_ += words;
        if (steps_ < nextCheck_) {
            return;
        }
        nextCheck_ = steps_ + 1024;
        if (request_->Cancellation.stop_requested()) {
            throw CancelledError("the run was cancelled");
        }
        if (request_->Deadline && std::chrono::steady_clock::now() >= *request_->Deadline) {
            std::ostringstream text;
            text << "the run was cancelled: its time limit of " << request_->TimeLimit << " s was up";
            throw CancelledError(text.str());
        }
        if (request_->Limits.MaxSteps > 0 && steps_ > request_->Limits.MaxSteps) {
            overflow_ = true;
        }
    }

    // ---- the operations on the two kinds of sets

    int Size(const WideSet& set) const { return set.size; }
    static std::int64_t Words(const WideSet& set) { return static_cast<std::int64_t>(set.hi - set.lo); }
    static std::int64_t Words(std::uint64_t) { return 1; }
    int Size(std::uint64_t set) const { return Count(set); }

    const PlacementTables<Cells>& Level(const WideSet& set) const {
        return set.level == 0 ? tables_ : *levels_[set.level - 1];
    }

    int CountIn(const WideSet& set, const std::uint64_t* bits) const {
        int count = 0;
        for (std::size_t w = set.lo; w < set.hi; ++w) {
            count += Count(stack_[set.offset + w - set.lo] & bits[w]);
        }
        return count;
    }
    int Mines(const WideSet& set, int cell) const {
        return CountIn(set, &Level(set).mine[static_cast<std::size_t>(cell) * Level(set).words]);
    }
    int Mines(std::uint64_t set, int cell) const {
        return Count(set & narrow_->mine[static_cast<std::size_t>(cell)]);
    }
    static const std::uint64_t* NumberBits(const PlacementTables<Cells>& tables, int cell, int shown) {
        return &tables.number[(static_cast<std::size_t>(cell) * kNumbers + static_cast<std::size_t>(shown)) *
                              tables.words];
    }
    int Shows(const WideSet& set, int cell, int shown) const {
        return CountIn(set, NumberBits(Level(set), cell, shown));
    }
    int Shows(std::uint64_t set, int cell, int shown) const {
        return Count(
            set & narrow_->number[static_cast<std::size_t>(cell)][static_cast<std::size_t>(shown)]);
    }

    // One placement of a (non-empty) set.
    Cells AnyPlacement(const WideSet& set) const {
        std::size_t w = set.lo;
        while (stack_[set.offset + w - set.lo] == 0) {
            ++w;
        }
        return Level(set).placements[w * 64 + static_cast<std::size_t>(
                                                    std::countr_zero(stack_[set.offset + w - set.lo]))];
    }
    Cells AnyPlacement(std::uint64_t set) const {
        return narrow_->placements[static_cast<std::size_t>(std::countr_zero(set))];
    }

    // The placements that best play wins in the part of `set` in which
    // `cell` is safe and shows `shown` (0 when there is none).
    std::int64_t WeightedOutcome(const WideSet& set, int cell, int shown, const Settled& settled,
                                 std::int64_t alpha) {
        const std::size_t mark = stack_.size();
        const std::uint64_t* bits = NumberBits(Level(set), cell, shown);
        WideSet part{mark, set.hi, set.lo, 0, set.level};
        for (std::size_t w = set.lo; w < set.hi; ++w) {
            const std::uint64_t word = stack_[set.offset + w - set.lo] & bits[w];
            if (word != 0) {
                part.lo = std::min(part.lo, w);
                part.hi = w + 1;
                part.size += Count(word);
            }
        }
        for (std::size_t w = part.lo; w < part.hi; ++w) {
            stack_.push_back(stack_[set.offset + w - set.lo] & bits[w]);
        }
        std::int64_t wins = 0;
        if (part.size > 64 && (part.hi - part.lo) * 64 > kSparse * static_cast<std::size_t>(part.size)) {
            // Spread thin over the words of its table: its own table, that
            // every later set works on, costs less than the words.
            const std::optional<std::int64_t> known = Known(part, settled, alpha);
            wins = known ? *known : Value(Compact(part), settled, alpha);
            if (!known) --depth_;
        } else if (part.size > 64) {
            wins = Value(part, settled, alpha);
        } else if (part.size > 1) {
            // Few enough to renumber: the whole subtree works on single words.
            // Only one such subtree is ever being valued at a time. A
            // position valued before is looked up first, when its few words
            // cost less to settle than the renumbering.
            const std::optional<std::int64_t> known =
                part.hi - part.lo < 64 ? Known(part, settled, alpha) : std::nullopt;
            wins = known ? *known : Value(Narrow(part, settled.unsettled), settled, alpha);
        } else if (part.size == 1) {
            wins = 1;
        }
        stack_.resize(mark);
        return wins;
    }
    // The wins of a position of more than two placements in the table, if
    // it is there (once the cells safe in all of them are opened) with its
    // wins, or with a bound at most `alpha`.
    std::optional<std::int64_t> Known(const WideSet& set, Settled settled, std::int64_t alpha) {
        std::array<int, kCapacity<Cells>> mines;
        if (set.size <= 2 || Settle(set, set.size, settled, mines) >= 0) {
            return std::nullopt;
        }
        const std::size_t key = PushKey(settled.unsettled, AnyPlacement(set));
        const std::int64_t* known = table_.Find(&keyStack_[key], PositionTable::Hash(&keyStack_[key], keyWords_));
        keyStack_.resize(key);
        if (known == nullptr || !Entry::Answers(*known, alpha)) return std::nullopt;
        return Entry::Wins(*known);
    }

    // A set of more than 64 placements is given a table of its own when
    // its words hold more than this many bits for each of its placements.
    static constexpr std::size_t kSparse = 4;

    // The set in a table of its own (the next level), pushed on the stack:
    // every placement of the table.
    WideSet Compact(const WideSet& set) {
        if (depth_ == levels_.size()) levels_.push_back(std::make_unique<PlacementTables<Cells>>());
        PlacementTables<Cells>& tables = *levels_[depth_++];
        tables.Take(Level(set), &stack_[set.offset], set.lo, set.hi);
        WideSet all{stack_.size(), 0, tables.words, set.size, depth_};
        stack_.insert(stack_.end(), tables.words, ~std::uint64_t{0});
        if (set.size % 64 != 0) stack_.back() = Bit(set.size % 64) - 1;
        return all;
    }

    std::int64_t WeightedOutcome(std::uint64_t set, int cell, int shown, const Settled& settled,
                                 std::int64_t alpha) {
        const std::uint64_t part =
            set & narrow_->number[static_cast<std::size_t>(cell)][static_cast<std::size_t>(shown)];
        return part == 0 ? 0 : Value(part, settled, alpha);
    }

    // The key of a position pushed on the stack of keys; where it starts.
    std::size_t PushKey(const Cells& unsettled, const Cells& placement) {
        const std::size_t at = keyStack_.size();
        keyStack_.resize(at + static_cast<std::size_t>(keyWords_));
        keys_.Make(unsettled, placement, &keyStack_[at]);
        return at;
    }

    // Renumbers the placements of a wide set of at most 64 from 0 into the
    // narrow tables, for the cells still open to question, and gives the
    // set of all of them.
    std::uint64_t Narrow(const WideSet& set, const Cells& unsettled) {
        if (!narrow_) {
            narrow_ = std::make_unique_for_overwrite<NarrowTables<Cells>>();
        }
        NarrowTables<Cells>& narrow = *narrow_;
        const PlacementTables<Cells>& tables = Level(set);
        // The cells in question, listed once for every placement to visit;
        // each placement's number on a cell, or -1 for a mine, picks the
        // bitset it goes in (mine first, then the numbers).
        std::array<std::uint16_t, kCapacity<Cells>> list;
        std::size_t listed = 0;
        ForEachCell(unsettled, [&](int c) {
            narrow.shown[static_cast<std::size_t>(c)].fill(0);
            list[listed++] = static_cast<std::uint16_t>(c);
            return false;
        });
        int next = 0;
        for (std::size_t w = set.lo; w < set.hi; ++w) {
            for (std::uint64_t word = stack_[set.offset + w - set.lo]; word != 0;
                 word &= word - 1) {
                const std::size_t p = w * 64 + static_cast<std::size_t>(std::countr_zero(word));
                narrow.placements[static_cast<std::size_t>(next)] = tables.placements[p];
                const std::int8_t* shows = &tables.shows[p * static_cast<std::size_t>(cells_)];
                const std::uint64_t bit = Bit(next);
                for (std::size_t i = 0; i < listed; ++i) {
                    const std::size_t c = list[i];
                    narrow.shown[c][static_cast<std::size_t>(shows[c] + 1)] |= bit;
                }
                ++next;
            }
        }
        for (std::size_t i = 0; i < listed; ++i) {
            const std::size_t c = list[i];
            narrow.mine[c] = narrow.shown[c][0];
            std::copy(narrow.shown[c].begin() + 1, narrow.shown[c].end(), narrow.number[c].begin());
        }
        return next == 64 ? ~std::uint64_t{0} : Bit(next) - 1;
    }

    // ---- the values

    // The cells of `settled` still open to question in the set, with their
    // mines; a cell found settled is taken out.
    // Stops at a safe cell whose number differs between placements, and
    // gives it; -1 when there is none (every safe cell's number is known).
    template <class Set>
    int Settle(const Set& set, int size, Settled& settled,
               std::array<int, kCapacity<Cells>>& mines) const {
        const Cells any = AnyPlacement(set);
        int open = -1;
        ForEachCell(Cells(settled.unsettled), [&](int c) {
            const int m = Mines(set, c);
            mines[static_cast<std::size_t>(c)] = m;
            if (m == size) {
                settled.unsettled &= ~CellBit<Cells>(c);
            } else if (m == 0) {
                const int shown = Count(any & position_.neighbours[static_cast<std::size_t>(c)]);
                if (Shows(set, c, shown) != size) {
                    open = c;
                    return true;
                }
                settled.SettleSafe(c);
            }
            return false;
        });
        return open;
    }

    // The placements that best play wins from a position with these
    // placements left (at least one), opening every cell safe in all of
    // them first; when that is at most `alpha`, only a bound above it at
    // most `alpha` (what is below `alpha` is of no use to the caller).
    template <class Set>
    std::int64_t Value(const Set& set, Settled settled, std::int64_t alpha) {
        const int size = Size(set);
        CountStep(Words(set));
        if (size == 1) {
            return 1;
        }
        std::array<int, kCapacity<Cells>> mines;
        const int open = Settle(set, size, settled, mines);
        if (open >= 0) {
            // A safe cell whose number is not yet known: open it, and go on
            // in each of the positions its number leads to.
            if constexpr (std::is_same_v<Set, std::uint64_t>) {
                return OpenAll(set, settled, open, alpha);
            } else {
                return MoveValue(set, open, size, alpha, settled, false);
            }
        }
        // Every safe cell is open. Two placements left: any cell not settled
        // is a mine in exactly one of them, and opening it tells which.
        if (size == 2) {
            return 1;
        }
        const std::size_t key = PushKey(settled.unsettled, AnyPlacement(set));
        const std::uint64_t hash = PositionTable::Hash(&keyStack_[key], keyWords_);
        std::int64_t* known = table_.Find(&keyStack_[key], hash);
        if (known != nullptr && Entry::Answers(*known, alpha)) {
            keyStack_.resize(key);
            return Entry::Wins(*known);
        }
        std::array<int, kCapacity<Cells>> order;
        const int candidates = SafestFirst(settled.unsettled, mines, order);
        // The most that any cell valued so far may win, and the most that
        // the cells left may (their chances to be safe): each cell's value
        // is exact when it is above the cutoff it was valued with.
        std::int64_t best = 0;
        for (int i = 0; i < candidates && !overflow_; ++i) {
            const int c = order[static_cast<std::size_t>(i)];
            const int safe = size - mines[static_cast<std::size_t>(c)];
            const std::int64_t cutoff = std::max(best, alpha);
            if (safe <= cutoff) {
                best = std::max<std::int64_t>(best, safe);  // a cell wins at most where it is safe
                break;
            }
            best = std::max(best, MoveValue(set, c, safe, cutoff, settled));
        }
        if (!overflow_) {
            // (The table may have grown since it was looked at.)
            const std::int64_t entry = Entry::Of(best, best > alpha);
            if (known != nullptr) {
                *table_.Find(&keyStack_[key], hash) = entry;  // a tighter bound, or the wins
            } else if (!table_.Insert(&keyStack_[key], hash, entry)) {
                overflow_ = true;
            }
        }
        keyStack_.resize(key);
        return overflow_ ? 0 : best;
    }

    // The placements that best play wins from a position of a single word
    // whose cells safe in all its placements, from `first` on, are opened
    // at once: the set split by what they all show, each part valued (a
    // bound at most `alpha` when the wins are at most `alpha`, as Value).
    std::int64_t OpenAll(std::uint64_t set, Settled settled, int first, std::int64_t alpha) {
        std::array<std::uint64_t, 64> parts;
        std::array<std::uint64_t, 64> split;
        int count = 1;
        parts[0] = set;
        const NarrowTables<Cells>& narrow = *narrow_;
        ForEachCell(Cells(settled.unsettled), [&](int c) {
            if (c < first || (set & narrow.mine[static_cast<std::size_t>(c)]) != 0) return false;
            settled.SettleSafe(c);  // its number is the same in each part
            int next = 0;
            for (int g = 0; g < count; ++g) {
                for (const std::uint64_t shows : narrow.number[static_cast<std::size_t>(c)]) {
                    const std::uint64_t part = parts[static_cast<std::size_t>(g)] & shows;
                    if (part != 0) split[static_cast<std::size_t>(next++)] = part;
                }
            }
            parts = split;
            count = next;
            return false;
        });
        std::int64_t sum = 0;
        std::int64_t unknown = Count(set);  // placements of the parts not yet valued
        for (int g = 0; g < count && !overflow_; ++g) {
            const std::uint64_t part = parts[static_cast<std::size_t>(g)];
            const int size = Count(part);
            sum += Value(part, settled, alpha - sum - (unknown - size));
            unknown -= size;
            if (sum + unknown <= alpha) break;
        }
        return sum + unknown;
    }

    // The placements that best play wins when `cell` (safe in `safe` of the
    // set's placements) is opened; once it is clear that they are at most
    // `cutoff`, only a bound at most `cutoff`. Each number it may show is
    // valued against what the others leave to reach: the most it must win
    // for the cell to win more than `cutoff` if all the others won as much
    // as their bounds (`bounded`: see Bound; else their placements).
    template <class Set>
    std::int64_t MoveValue(const Set& set, int cell, int safe, std::int64_t cutoff, const Settled& settled,
                           bool bounded = true) {
        if (safe <= cutoff) {
            return safe;
        }
        // What each number may win at most, and all of them.
        std::array<std::int64_t, kNumbers> bounds{};
        std::int64_t unknown = 0;  // the bounds of the outcomes not yet valued
        for (int k = 0; k < kNumbers; ++k) {
            const int part = Shows(set, cell, k);
            bounds[static_cast<std::size_t>(k)] = bounded && part > 2 ? Bound(set, cell, k, part, settled.unsettled) : part;
            unknown += bounds[static_cast<std::size_t>(k)];
        }
        // The largest outcomes first: the likeliest to show that the cell
        // cannot beat the cutoff.
        std::array<int, kNumbers> order{0, 1, 2, 3, 4, 5, 6, 7, 8};
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            return bounds[static_cast<std::size_t>(a)] > bounds[static_cast<std::size_t>(b)];
        });
        std::int64_t sum = 0;  // the wins of the outcomes valued
        for (int i = 0; i < kNumbers && unknown > cutoff - sum && !overflow_; ++i) {
            const int k = order[static_cast<std::size_t>(i)];
            const std::int64_t bound = bounds[static_cast<std::size_t>(k)];
            if (bound == 0) {
                break;
            }
            sum += WeightedOutcome(set, cell, k, settled, cutoff - sum - (unknown - bound));
            unknown -= bound;
        }
        return sum + unknown;
    }

    // A bound above the placements that best play wins where `cell` shows
    // `shown` (`part` placements): the first move there, when no cell is
    // left to open without risk, wins at most the placements where it is
    // safe. A cell safe in all of them is opened first, and costs nothing
    // when its number is the same in all; when it is not, the bound is the
    // part's size.
    std::int64_t Bound(const WideSet& set, int cell, int shown, int part, const Cells& unsettled) const {
        const PlacementTables<Cells>& tables = Level(set);
        const std::uint64_t* showing = NumberBits(tables, cell, shown);
        return BoundBy(part, cell, unsettled, [&](const std::uint64_t* bits) {
            int count = 0;
            for (std::size_t w = set.lo; w < set.hi; ++w) {
                count += Count(stack_[set.offset + w - set.lo] & showing[w] & bits[w]);
            }
            return count;
        }, [&](int d) { return &tables.mine[static_cast<std::size_t>(d) * tables.words]; },
           [&](int d, int k) { return NumberBits(tables, d, k); },
           [&] {
               std::size_t w = set.lo;
               while ((stack_[set.offset + w - set.lo] & showing[w]) == 0) ++w;
               return tables.placements[w * 64 + static_cast<std::size_t>(std::countr_zero(
                                                      stack_[set.offset + w - set.lo] & showing[w]))];
           });
    }
    std::int64_t Bound(std::uint64_t set, int cell, int shown, int part, const Cells& unsettled) const {
        const std::uint64_t in = set & narrow_->number[static_cast<std::size_t>(cell)][static_cast<std::size_t>(shown)];
        return BoundBy(part, cell, unsettled, [&](const std::uint64_t* bits) { return Count(in & *bits); },
                       [&](int d) { return &narrow_->mine[static_cast<std::size_t>(d)]; },
                       [&](int d, int k) {
                           return &narrow_->number[static_cast<std::size_t>(d)][static_cast<std::size_t>(k)];
                       },
                       [&] { return narrow_->placements[static_cast<std::size_t>(std::countr_zero(in))]; });
    }
    // The bound of a part, counting with `count` the part's placements in
    // a bitset of the tables (`mine` of a cell, `number` of a cell and what
    // it shows), `any` one of its placements.
    template <class CountIn, class MineBits, class NumberOf, class AnyOne>
    std::int64_t BoundBy(int part, int cell, const Cells& unsettled, CountIn count, MineBits mine,
                         NumberOf number, AnyOne any) const {
        int fewest = part;  // the fewest mines on a cell that is not a mine in all
        bool free = false;
        std::optional<Cells> one;
        ForEachCell(unsettled, [&](int d) {
            if (d == cell) return false;
            const int m = count(mine(d));
            if (m == 0) {
                if (!one) one = any();
                const int seen = Count(*one & position_.neighbours[static_cast<std::size_t>(d)]);
                free = count(number(d, seen)) != part;
                return free;
            }
            if (m < part) fewest = std::min(fewest, m);
            return false;
        });
        if (free || fewest == part) return part;
        return part - fewest;
    }

    // The cells not settled, safest first, then in reading order.
    static int SafestFirst(const Cells& unsettled, const std::array<int, kCapacity<Cells>>& mines,
                           std::array<int, kCapacity<Cells>>& order) {
        int count = 0;
        ForEachCell(unsettled, [&](int c) {
            int at = count++;
            while (at > 0 &&
                   mines[static_cast<std::size_t>(order[static_cast<std::size_t>(at - 1)])] >
                       mines[static_cast<std::size_t>(c)]) {
                order[static_cast<std::size_t>(at)] = order[static_cast<std::size_t>(at - 1)];
                --at;
            }
            order[static_cast<std::size_t>(at)] = c;
            return false;
        });
        return count;
    }

    template <class Set>
    std::optional<EndGameChoice> ChooseIn(const Set& set, Settled settled) {
        const int size = Size(set);
        for (int c = 0; c < cells_; ++c) {
            if (Mines(set, c) == 0) {
                // Safe in every placement: opening it first costs nothing.
                return EndGameChoice{position_.cells[static_cast<std::size_t>(c)],
                                     static_cast<double>(Value(set, settled, -1)) / size, false, 0};
            }
        }
        std::array<int, kCapacity<Cells>> mines;
        (void)Settle(set, size, settled, mines);  // no safe cell: only mines are settled
        std::array<int, kCapacity<Cells>> order;
        const int candidates = SafestFirst(settled.unsettled, mines, order);
        if (candidates == 0) {
            return std::nullopt;  // every unknown cell is a mine
        }
        // Cells in order of their chance to be a mine, then of reading: a
        // later cell must win more placements to be chosen.
        std::optional<EndGameChoice> choice;
        std::int64_t cutoff = -1;
        for (int i = 0; i < candidates && !overflow_; ++i) {
            const int c = order[static_cast<std::size_t>(i)];
            const int safe = size - mines[static_cast<std::size_t>(c)];
            if (safe <= cutoff) {
                break;
            }
            const std::int64_t wins = MoveValue(set, c, safe, cutoff, settled);
            if (wins > cutoff) {
                cutoff = wins;
                choice = EndGameChoice{position_.cells[static_cast<std::size_t>(c)],
                                       static_cast<double>(wins) / size, size == 2, 0};
            }
        }
        return choice;
    }

    const Position<Cells>& position_;
    int cells_;
    PositionKeys<Cells> keys_;
    int keyWords_;
    PlacementTables<Cells> tables_;
    PositionTable table_;
    std::vector<std::uint64_t> stack_;      // the words of the wide sets being valued
    std::vector<std::uint64_t> keyStack_;   // the keys of the positions being valued
    // The tables of sets being valued that have their own (levels 1 to
    // depth_), kept to be used again.
    std::vector<std::unique_ptr<PlacementTables<Cells>>> levels_;
    std::size_t depth_ = 0;
    std::unique_ptr<NarrowTables<Cells>> narrow_;  // the tables the single-word sets refer to
    bool overflow_ = false;                 // the table of positions is full, or the steps used up
    const EndGameRequest* request_;         // the limits of an analysis, or none
    std::int64_t steps_ = 0;                // positions valued, by their words
    std::int64_t nextCheck_ = 1024;
};

}  // namespace

std::optional<EndGameChoice> SearchEndGame(const GameView& view, const EndGameLimits& limits) {
    const std::int64_t unknown = CheckView(view);
    // The player's search holds a placement in one word.
    const std::int32_t maxCells = std::clamp(limits.MaxUnknownCells, 0, 64);
    // However many of the unknown cells turn out to be mines, this many are
    // left to search.
    if (unknown - view.Mines > maxCells || limits.MaxPlacements <= 0) {
        return std::nullopt;
    }
    std::optional<Position<std::uint64_t>> position = ReadPosition<std::uint64_t>(view, maxCells);
    if (!position || position->cells.empty()) {
        return std::nullopt;
    }
    std::optional<std::vector<std::uint64_t>> placements =
        PlacementEnumeration<std::uint64_t>(*position, limits.MaxPlacements).Run();
    if (!placements || placements->empty()) {
        return std::nullopt;
    }
    return Search<std::uint64_t>(*position, std::move(*placements), std::max<std::int64_t>(limits.MaxPositions, 0))
        .Choose();
}

namespace {

// The analysis of a position read with sets of `Cells`.
template <class Cells>
std::optional<EndGameAnalysis> AnalysePosition(const GameView& view, const EndGameRequest& request,
                                               const Position<Cells>& position) {
    const EndGameLimits& limits = request.Limits;
    if (position.contradicted) {
        return std::nullopt;
    }
    std::optional<std::vector<Cells>> placements = PlacementEnumeration<Cells>(position, limits.MaxPlacements).Run();
    if (!placements || placements->empty()) {
        return std::nullopt;
    }
    EndGameAnalysis analysis;
    analysis.Placements = static_cast<std::int64_t>(placements->size());
    std::vector<EndGameCellValue> values;
    if (!position.cells.empty()) {
        // The table of positions within its memory: each slot a key (see
        // PositionKeys) and a value, up to four slots a position (the table
        // doubles when half full).
        const std::int64_t keyWords = Search<Cells>::KeyWords(static_cast<std::int64_t>(position.cells.size()),
                                                              static_cast<std::int64_t>(position.constraints.size()));
        const std::int64_t fits = kAnalysisTableBytes / (4 * 8 * (keyWords + 1));
        Search<Cells> search(position, std::move(*placements),
                             std::clamp<std::int64_t>(limits.MaxPositions, 0, fits), &request);
        std::optional<std::vector<EndGameCellValue>> valued = search.Analyse();
        if (!valued) {
            return std::nullopt;
        }
        values = std::move(*valued);
        analysis.Positions = search.Positions();
    }
    // Every unknown cell of the view in reading order: those the numbers
    // alone prove mines are not in the search.
    std::size_t next = 0;
    for (std::int32_t row = 0; row < view.Rows; ++row) {
        for (std::int32_t column = 0; column < view.Columns; ++column) {
            if (view.At(row, column) != kUnknownCell) continue;
            if (next < values.size() && values[next].Cell == CellPosition{row, column}) {
                analysis.Cells.push_back(values[next++]);
            } else {
                EndGameCellValue mine;
                mine.Cell = {row, column};
                mine.Valued = true;
                analysis.Cells.push_back(mine);
            }
        }
    }
    return analysis;
}

}  // namespace

std::optional<EndGameAnalysis> AnalyseEndGame(const GameView& view, const EndGameRequest& request) {
    const std::int64_t unknown = CheckView(view, true);
    const EndGameLimits& limits = request.Limits;
    const std::int32_t maxCells = std::clamp(limits.MaxUnknownCells, 0, kMaxCells);
    if (unknown - view.Mines > maxCells || limits.MaxPlacements <= 0 || unknown == 0) {
        return std::nullopt;
    }
    // In the narrowest sets that hold the cells of the search: one word for
    // up to 64, two for 128, four for 256.
    if (const auto position = ReadPosition<std::uint64_t>(view, std::min(maxCells, 64))) {
        return AnalysePosition(view, request, *position);
    }
    if (maxCells > 64) {
        if (const auto position = ReadPosition<WideCells<2>>(view, std::min(maxCells, 128))) {
            return AnalysePosition(view, request, *position);
        }
    }
    if (maxCells > 128) {
        if (const auto position = ReadPosition<WideCells<4>>(view, maxCells)) {
            return AnalysePosition(view, request, *position);
        }
    }
    return std::nullopt;
}

}  // namespace brenlow3::play

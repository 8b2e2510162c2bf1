#include "end_game_search.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace brenlow3::play {

namespace {

// Chances closer than this count as equal when choosing the move.
constexpr double kTie = 1e-12;
// The numbers a cell can show.
constexpr int kNumbers = 9;
// A placement is one word: bit i set for a mine on unknown cell i.
constexpr int kMaxCells = 64;
// Placements beyond this are never enumerated, whatever the limit says (it
// keeps the counting of completions inside 64 bits).
constexpr std::int64_t kPlacementCeiling = std::int64_t{1} << 40;

std::uint64_t Bit(int i) { return std::uint64_t{1} << i; }

// ------------------------------------------------------------ the position

// One open cell's number over its unknown neighbours.
struct Constraint {
    std::uint64_t cells = 0;  // the unknown neighbours
    int mines = 0;            // how many of them are mines
};

struct Position {
    std::vector<CellPosition> cells;       // the unknown cells, in reading order
    std::vector<std::uint64_t> neighbours;  // per unknown cell: its unknown neighbours
    std::vector<Constraint> constraints;
    std::int64_t mines = 0;
    bool contradicted = false;  // an open number no placement can meet
};

void CheckView(const GameView& view) {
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
    for (std::int32_t row = 0; row < view.Rows; ++row) {
        for (std::int32_t column = 0; column < view.Columns; ++column) {
            const int cell = view.At(row, column);
            if (cell != kUnknownCell && (cell < 0 || cell > 8)) {
                throw std::invalid_argument("end-game search: cell " + std::to_string(row + 1) +
                                            "," + std::to_string(column + 1) + " holds " +
                                            std::to_string(cell) +
                                            ", neither unknown nor a number 0-8");
            }
        }
    }
}

template <class Visit>
void ForEachNeighbour(const GameView& view, std::int32_t row, std::int32_t column, Visit visit) {
    for (std::int32_t r = std::max(row - 1, 0); r <= std::min(row + 1, view.Rows - 1); ++r) {
        for (std::int32_t c = std::max(column - 1, 0); c <= std::min(column + 1, view.Columns - 1);
             ++c) {
            if (r != row || c != column) {
                visit(r, c);
            }
        }
    }
}

// The unknown cells and the open numbers of a view, or nothing when it has
// more unknown cells than `maxCells`.
std::optional<Position> ReadPosition(const GameView& view, std::int32_t maxCells) {
    const std::size_t columns = static_cast<std::size_t>(view.Columns);
    std::vector<int> index(static_cast<std::size_t>(view.Rows) * columns, -1);
    Position position;
    position.mines = view.Mines;
    for (std::int32_t row = 0; row < view.Rows; ++row) {
        for (std::int32_t column = 0; column < view.Columns; ++column) {
            if (view.At(row, column) == kUnknownCell) {
                if (static_cast<std::int64_t>(position.cells.size()) >= maxCells) {
                    return std::nullopt;
                }
                index[static_cast<std::size_t>(row) * columns + static_cast<std::size_t>(column)] =
                    static_cast<int>(position.cells.size());
                position.cells.push_back({row, column});
            }
        }
    }
    const auto unknownNeighbours = [&](std::int32_t row, std::int32_t column) {
        std::uint64_t cells = 0;
        ForEachNeighbour(view, row, column, [&](std::int32_t r, std::int32_t c) {
            const int i = index[static_cast<std::size_t>(r) * columns + static_cast<std::size_t>(c)];
            if (i >= 0) {
                cells |= Bit(i);
            }
        });
        return cells;
    };
    for (const CellPosition& cell : position.cells) {
        position.neighbours.push_back(unknownNeighbours(cell.Row, cell.Column));
    }
    for (std::int32_t row = 0; row < view.Rows; ++row) {
        for (std::int32_t column = 0; column < view.Columns; ++column) {
            const int number = view.At(row, column);
            if (number == kUnknownCell) {
                continue;
            }
            const std::uint64_t cells = unknownNeighbours(row, column);
            if (number > std::popcount(cells)) {
                position.contradicted = true;
            } else if (cells != 0) {
                position.constraints.push_back({cells, number});
            }
        }
    }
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
class PlacementEnumeration {
public:
    PlacementEnumeration(const Position& position, std::int64_t limit)
        : position_(position), limit_(std::min(limit, kPlacementCeiling)) {
        std::uint64_t bordered = 0;
        for (const Constraint& constraint : position.constraints) {
            bordered |= constraint.cells;
        }
        touching_.resize(position.cells.size());
        for (int i = 0; i < static_cast<int>(position.cells.size()); ++i) {
            if ((bordered & Bit(i)) != 0) {
                bordered_.push_back(i);
            } else {
                free_.push_back(i);
            }
            for (int k = 0; k < static_cast<int>(position.constraints.size()); ++k) {
                if ((position.constraints[k].cells & Bit(i)) != 0) {
                    touching_[static_cast<std::size_t>(i)].push_back(k);
                }
            }
        }
        for (const Constraint& constraint : position.constraints) {
            needed_.push_back(constraint.mines);
            open_.push_back(std::popcount(constraint.cells));
        }
    }

    std::optional<std::vector<std::uint64_t>> Run() {
        if (position_.contradicted || position_.mines > static_cast<std::int64_t>(position_.cells.size())) {
            return std::vector<std::uint64_t>{};
        }
        Decide(0, 0, 0);
        if (overflow_) {
            return std::nullopt;
        }
        return std::move(placements_);
    }

private:
    // Decides bordered cell `next` onwards, `mines` of them mines so far.
    void Decide(std::size_t next, std::uint64_t placement, std::int64_t mines) {
        if (overflow_) {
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
                Decide(next + 1, mine ? placement | Bit(cell) : placement, mines + (mine ? 1 : 0));
            }
            for (const int k : touching) {
                ++open_[static_cast<std::size_t>(k)];
                needed_[static_cast<std::size_t>(k)] += mine ? 1 : 0;
            }
        }
    }

    // Puts `mines` mines into the cells beside no number, in every way.
    void Fill(std::uint64_t placement, int mines) {
        const std::int64_t ways = BinomialUpTo(static_cast<int>(free_.size()), mines, limit_);
        if (ways > limit_ - static_cast<std::int64_t>(placements_.size())) {
            overflow_ = true;
            return;
        }
        FillFrom(0, placement, mines);
    }

    void FillFrom(std::size_t next, std::uint64_t placement, int mines) {
        if (mines == 0) {
            placements_.push_back(placement);
            return;
        }
        for (std::size_t i = next; i + static_cast<std::size_t>(mines) <= free_.size(); ++i) {
            FillFrom(i + 1, placement | Bit(free_[i]), mines - 1);
        }
    }

    const Position& position_;
    std::int64_t limit_;
    std::vector<int> bordered_;              // unknown cells beside a number
    std::vector<int> free_;                  // unknown cells beside none
    std::vector<std::vector<int>> touching_;  // per unknown cell: the constraints it is in
    std::vector<int> needed_;                // per constraint: mines it still needs
    std::vector<int> open_;                  // per constraint: its cells not yet decided
    std::vector<std::uint64_t> placements_;
    bool overflow_ = false;
};

// ------------------------------------------------------------ the table of positions

// Valued positions by their key: per unknown cell four bits, its number when
// it is open, 0xF when it is not. Open addressing, linear probing; a slot
// whose value is negative is empty.
class PositionTable {
public:
    PositionTable(int keyWords, std::int64_t limit) : keyWords_(keyWords), limit_(limit) {
        Allocate(1024);
    }

    std::int64_t Size() const { return size_; }

    const double* Find(const std::uint64_t* key, std::uint64_t hash) const {
        for (std::size_t slot = hash & mask_;; slot = (slot + 1) & mask_) {
            if (values_[slot] < 0) {
                return nullptr;
            }
            if (std::equal(key, key + keyWords_, &keys_[slot * static_cast<std::size_t>(keyWords_)])) {
                return &values_[slot];
            }
        }
    }

    // False when the table is full (the limit reached).
    bool Insert(const std::uint64_t* key, std::uint64_t hash, double value) {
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
        values_.assign(slots, -1.0);
        mask_ = slots - 1;
    }

    void Place(const std::uint64_t* key, std::uint64_t hash, double value) {
        std::size_t slot = hash & mask_;
        while (values_[slot] >= 0) {
            slot = (slot + 1) & mask_;
        }
        std::copy(key, key + keyWords_, &keys_[slot * static_cast<std::size_t>(keyWords_)]);
        values_[slot] = value;
    }

    void Grow() {
        std::vector<std::uint64_t> keys = std::move(keys_);
        std::vector<double> values = std::move(values_);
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
    std::vector<double> values_;
    std::size_t mask_ = 0;
    std::int64_t size_ = 0;
};

// ------------------------------------------------------------ sets of placements

// The placements of the whole position, as bitsets of `words` words: per
// unknown cell those with a mine on it, and per cell and number those in
// which it is safe and shows that number.
struct PlacementTables {
    int cells = 0;
    std::size_t words = 0;
    std::vector<std::uint64_t> placements;
    std::vector<std::uint64_t> mine;    // [cell * words + word]
    std::vector<std::uint64_t> number;  // [(cell * kNumbers + shown) * words + word]

    PlacementTables(std::vector<std::uint64_t> all, const std::vector<std::uint64_t>& neighbours)
        : cells(static_cast<int>(neighbours.size())),
          words((all.size() + 63) / 64),
          placements(std::move(all)),
          mine(static_cast<std::size_t>(cells) * words, 0),
          number(static_cast<std::size_t>(cells) * kNumbers * words, 0) {
        for (std::size_t p = 0; p < placements.size(); ++p) {
            const std::uint64_t bit = Bit(static_cast<int>(p % 64));
            for (int c = 0; c < cells; ++c) {
                if ((placements[p] & Bit(c)) != 0) {
                    mine[static_cast<std::size_t>(c) * words + p / 64] |= bit;
                } else {
                    const int shown = std::popcount(placements[p] & neighbours[static_cast<std::size_t>(c)]);
                    number[(static_cast<std::size_t>(c) * kNumbers + static_cast<std::size_t>(shown)) * words +
                           p / 64] |= bit;
                }
            }
        }
    }
};

// A set of the position's placements: the words lo..hi of a bitset over
// all of them (the others are 0), kept in the search's stack of words.
struct WideSet {
    std::size_t offset = 0;  // where word `lo` is in the stack
    std::size_t lo = 0;
    std::size_t hi = 0;
    int size = 0;
};

// At most 64 placements taken out of a wide set, renumbered from 0, with
// the same tables over them: every subset of them is one word.
struct NarrowTables {
    std::array<std::uint64_t, 64> placements{};
    std::array<std::uint64_t, kMaxCells> mine{};
    std::array<std::array<std::uint64_t, kNumbers>, kMaxCells> number{};
};

// ------------------------------------------------------------ the search

class Search {
public:
    Search(const Position& position, std::vector<std::uint64_t> placements, std::int64_t maxPositions)
        : position_(position),
          cells_(static_cast<int>(position.cells.size())),
          keyWords_((cells_ + 15) / 16),
          tables_(std::move(placements), position.neighbours),
          table_(keyWords_, maxPositions) {}

    std::optional<EndGameChoice> Choose() {
        std::optional<EndGameChoice> choice;
        const int size = static_cast<int>(tables_.placements.size());
        WideSet all{stack_.size(), 0, tables_.words, size};
        stack_.insert(stack_.end(), tables_.words, ~std::uint64_t{0});
        if (size % 64 != 0) {
            stack_.back() = Bit(size % 64) - 1;
        }
        if (size <= 64) {
            choice = ChooseIn(Narrow(all));
        } else {
            choice = ChooseIn(all);
        }
        if (overflow_ || !choice) {
            return std::nullopt;
        }
        choice->Positions = table_.Size();
        return choice;
    }

private:
    // ---- the operations on the two kinds of sets

    int Size(const WideSet& set) const { return set.size; }
    int Size(std::uint64_t set) const { return std::popcount(set); }

    int CountIn(const WideSet& set, const std::uint64_t* bits) const {
        int count = 0;
        for (std::size_t w = set.lo; w < set.hi; ++w) {
            count += std::popcount(stack_[set.offset + w - set.lo] & bits[w]);
        }
        return count;
    }
    int Mines(const WideSet& set, int cell) const {
        return CountIn(set, &tables_.mine[static_cast<std::size_t>(cell) * tables_.words]);
    }
    int Mines(std::uint64_t set, int cell) const {
        return std::popcount(set & narrow_->mine[static_cast<std::size_t>(cell)]);
    }
    const std::uint64_t* NumberBits(int cell, int shown) const {
        return &tables_.number[(static_cast<std::size_t>(cell) * kNumbers + static_cast<std::size_t>(shown)) *
                               tables_.words];
    }
    int Shows(const WideSet& set, int cell, int shown) const { return CountIn(set, NumberBits(cell, shown)); }
    int Shows(std::uint64_t set, int cell, int shown) const {
        return std::popcount(set & narrow_->number[static_cast<std::size_t>(cell)][static_cast<std::size_t>(shown)]);
    }

    // One placement of a (non-empty) set.
    std::uint64_t AnyPlacement(const WideSet& set) const {
        std::size_t w = set.lo;
        while (stack_[set.offset + w - set.lo] == 0) {
            ++w;
        }
        return tables_.placements[w * 64 + static_cast<std::size_t>(std::countr_zero(stack_[set.offset + w - set.lo]))];
    }
    std::uint64_t AnyPlacement(std::uint64_t set) const {
        return narrow_->placements[static_cast<std::size_t>(std::countr_zero(set))];
    }

    // The value of the part of `set` in which `cell` is safe and shows
    // `shown` (0 when there is none), times its number of placements.
    double WeightedOutcome(const WideSet& set, int cell, int shown) {
        const std::size_t mark = stack_.size();
        const std::uint64_t* bits = NumberBits(cell, shown);
        WideSet part{mark, set.hi, set.lo, 0};
        for (std::size_t w = set.lo; w < set.hi; ++w) {
            const std::uint64_t word = stack_[set.offset + w - set.lo] & bits[w];
            if (word != 0) {
                part.lo = std::min(part.lo, w);
                part.hi = w + 1;
                part.size += std::popcount(word);
            }
        }
        for (std::size_t w = part.lo; w < part.hi; ++w) {
            stack_.push_back(stack_[set.offset + w - set.lo] & bits[w]);
        }
        double value = 0.0;
        if (part.size > 64) {
            value = Value(part);
        } else if (part.size > 1) {
            // Few enough to renumber: the whole subtree works on single words.
            // Only one such subtree is ever being valued at a time.
            value = Value(Narrow(part));
        } else if (part.size == 1) {
            value = 1.0;
        }
        stack_.resize(mark);
        return value * part.size;
    }
    double WeightedOutcome(std::uint64_t set, int cell, int shown) {
        const std::uint64_t part =
            set & narrow_->number[static_cast<std::size_t>(cell)][static_cast<std::size_t>(shown)];
        const int size = std::popcount(part);
        return size == 0 ? 0.0 : Value(part) * size;
    }

    // Renumbers the placements of a wide set of at most 64 from 0 into the
    // narrow tables, and gives the set of all of them.
    std::uint64_t Narrow(const WideSet& set) {
        if (!narrow_) {
            narrow_ = std::make_unique<NarrowTables>();
        }
        NarrowTables& narrow = *narrow_;
        narrow.mine.fill(0);
        for (auto& shown : narrow.number) {
            shown.fill(0);
        }
        int next = 0;
        for (std::size_t w = set.lo; w < set.hi; ++w) {
            for (std::uint64_t word = stack_[set.offset + w - set.lo]; word != 0; word &= word - 1) {
                const std::uint64_t placement =
                    tables_.placements[w * 64 + static_cast<std::size_t>(std::countr_zero(word))];
                narrow.placements[static_cast<std::size_t>(next)] = placement;
                for (int c = 0; c < cells_; ++c) {
                    if ((placement & Bit(c)) != 0) {
                        narrow.mine[static_cast<std::size_t>(c)] |= Bit(next);
                    } else {
                        const int shown =
                            std::popcount(placement & position_.neighbours[static_cast<std::size_t>(c)]);
                        narrow.number[static_cast<std::size_t>(c)][static_cast<std::size_t>(shown)] |= Bit(next);
                    }
                }
                ++next;
            }
        }
        return next == 64 ? ~std::uint64_t{0} : Bit(next) - 1;
    }

    // ---- the values

    // The chance to win from a position with these placements left (at
    // least one), opening every cell safe in all of them first.
    template <class Set>
    double Value(const Set& set) {
        const int size = Size(set);
        if (size == 1) {
            return 1.0;
        }
        std::array<int, kMaxCells> mines{};
        for (int c = 0; c < cells_; ++c) {
            mines[static_cast<std::size_t>(c)] = Mines(set, c);
        }
        // A safe cell whose number is not yet known: open it, and go on in
        // each of the positions its number leads to.
        const std::uint64_t any = AnyPlacement(set);
        for (int c = 0; c < cells_; ++c) {
            if (mines[static_cast<std::size_t>(c)] != 0) {
                continue;
            }
            const int shown = std::popcount(any & position_.neighbours[static_cast<std::size_t>(c)]);
            if (Shows(set, c, shown) == size) {
                continue;
            }
            double sum = 0.0;
            for (int k = 0; k < kNumbers && !overflow_; ++k) {
                sum += WeightedOutcome(set, c, k);
            }
            return sum / size;
        }
        // Every safe cell is open. Two placements left: any cell not settled
        // is a mine in exactly one of them, and opening it tells which.
        if (size == 2) {
            return 0.5;
        }
        std::array<std::uint64_t, 4> key;
        key.fill(~std::uint64_t{0});
        for (int c = 0; c < cells_; ++c) {
            if (mines[static_cast<std::size_t>(c)] == 0) {
                const std::uint64_t shown =
                    static_cast<std::uint64_t>(std::popcount(any & position_.neighbours[static_cast<std::size_t>(c)]));
                key[static_cast<std::size_t>(c / 16)] &= ~(std::uint64_t{0xF} << (4 * (c % 16))) | (shown << (4 * (c % 16)));
            }
        }
        const std::uint64_t hash = PositionTable::Hash(key.data(), keyWords_);
        if (const double* known = table_.Find(key.data(), hash)) {
            return *known;
        }
        std::array<int, kMaxCells> order{};
        const int candidates = SafestFirst(mines, size, order);
        double best = 0.0;
        for (int i = 0; i < candidates && !overflow_; ++i) {
            const int c = order[static_cast<std::size_t>(i)];
            if (static_cast<double>(size - mines[static_cast<std::size_t>(c)]) <= best * size) {
                break;  // a cell can do no better than its chance to be safe
            }
            best = std::max(best, MoveValue(set, c, size - mines[static_cast<std::size_t>(c)], best));
        }
        if (overflow_) {
            return 0.0;
        }
        if (!table_.Insert(key.data(), hash, best)) {
            overflow_ = true;
            return 0.0;
        }
        return best;
    }

    // The chance to win when `cell` (safe in `safe` of the set's
    // placements) is opened; once it is clear that it is at most `cutoff`,
    // only a bound at most `cutoff`.
    template <class Set>
    double MoveValue(const Set& set, int cell, int safe, double cutoff) {
        const double size = Size(set);
        double sum = 0.0;     // the outcomes valued, each times its placements
        double unknown = safe;  // placements of the outcomes not yet valued
        for (int k = 0; k < kNumbers && unknown > 0 && !overflow_; ++k) {
            const int part = Shows(set, cell, k);
            if (part == 0) {
                continue;
            }
            sum += WeightedOutcome(set, cell, k);
            unknown -= part;
            if (sum + unknown <= cutoff * size) {
                return (sum + unknown) / size;
            }
        }
        return sum / size;
    }

    // The cells not settled in the set, safest first, then in reading order.
    int SafestFirst(const std::array<int, kMaxCells>& mines, int size, std::array<int, kMaxCells>& order) const {
        int count = 0;
        for (int c = 0; c < cells_; ++c) {
            if (mines[static_cast<std::size_t>(c)] > 0 && mines[static_cast<std::size_t>(c)] < size) {
                order[static_cast<std::size_t>(count++)] = c;
            }
        }
        std::stable_sort(order.begin(), order.begin() + count, [&](int a, int b) {
            return mines[static_cast<std::size_t>(a)] < mines[static_cast<std::size_t>(b)];
        });
        return count;
    }

    template <class Set>
    std::optional<EndGameChoice> ChooseIn(const Set& set) {
        const int size = Size(set);
        std::array<int, kMaxCells> mines{};
        for (int c = 0; c < cells_; ++c) {
            mines[static_cast<std::size_t>(c)] = Mines(set, c);
        }
        for (int c = 0; c < cells_; ++c) {
            if (mines[static_cast<std::size_t>(c)] == 0) {
                const double value = Value(set);
                return EndGameChoice{position_.cells[static_cast<std::size_t>(c)], value, false, 0};
            }
        }
        std::array<int, kMaxCells> order{};
        const int candidates = SafestFirst(mines, size, order);
        if (candidates == 0) {
            return std::nullopt;  // every unknown cell is a mine
        }
        // Cells in order of their chance to be a mine, then of reading: a
        // later cell must be better by more than kTie to be chosen.
        std::optional<EndGameChoice> choice;
        for (int i = 0; i < candidates && !overflow_; ++i) {
            const int c = order[static_cast<std::size_t>(i)];
            const int safe = size - mines[static_cast<std::size_t>(c)];
            const double cutoff = choice ? choice->WinProbability + kTie : -1.0;
            if (static_cast<double>(safe) <= cutoff * size) {
                break;
            }
            const double value = MoveValue(set, c, safe, cutoff);
            if (value > cutoff) {
                choice = EndGameChoice{position_.cells[static_cast<std::size_t>(c)], value, size == 2, 0};
            }
        }
        return choice;
    }

    const Position& position_;
    int cells_;
    int keyWords_;
    PlacementTables tables_;
    PositionTable table_;
    std::vector<std::uint64_t> stack_;  // the words of the wide sets being valued
    std::unique_ptr<NarrowTables> narrow_;  // the tables the single-word sets refer to
    bool overflow_ = false;           // the table of positions is full
};

}  // namespace

std::optional<EndGameChoice> SearchEndGame(const GameView& view, const EndGameLimits& limits) {
    CheckView(view);
    const std::int32_t maxCells = std::clamp(limits.MaxUnknownCells, 0, kMaxCells);
    std::optional<Position> position = ReadPosition(view, maxCells);
    if (!position || position->cells.empty() || limits.MaxPlacements <= 0) {
        return std::nullopt;
    }
    std::optional<std::vector<std::uint64_t>> placements =
        PlacementEnumeration(*position, limits.MaxPlacements).Run();
    if (!placements || placements->empty()) {
        return std::nullopt;
    }
    return Search(*position, std::move(*placements), std::max<std::int64_t>(limits.MaxPositions, 0)).Choose();
}

}  // namespace brenlow3::play

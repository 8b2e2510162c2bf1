// The advice on a position. The probabilities come from the exact engine
// (the same counts as the `probabilities` command). With a mine total (given,
// or one that every placement has) the end-game search then values every
// covered cell exactly, when the position is within its reach; its tables
// give each cell's progress and whether its number is already known.
// Beyond it, the cells are ranked as the player ranks them: proven safe
// cells, then a forced 50/50, then among the safest cells (within the
// player's tolerance of the safest) the likeliest to make progress; each
// number a cell could show is then counted by the engine, the board with the
// cell open showing it, to give the cell's progress and whether it is dead.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "brenlow3/advice.hpp"
#include "brenlow3/board.hpp"
#include "brenlow3/errors.hpp"
#include "brenlow3/play.hpp"
#include "brenlow3/probability.hpp"
#include "common/deadline.hpp"
#include "end_game_search.hpp"
#include "probability/mine_total_check.hpp"
#include "solver/number_reading.hpp"

namespace brenlow3 {
namespace {

using Clock = std::chrono::steady_clock;

// What the search of an advice may take: cells of up to four words of
// placements; any position of up to 20 covered cells has at most
// C(20, 10) = 184,756 placements.
constexpr std::int32_t kSearchCells = 256;
constexpr std::int64_t kSearchPlacements = 200000;
constexpr std::int64_t kSearchPositions = std::int64_t{1} << 22;
// Positions valued in all, by the words of their sets of placements: a few
// seconds of work (one to three million a second; 21 covered cells with
// nothing open and 7 mines are given up after five). A position of at most
// 20 cells to search has more, so that every one is valued exactly: the
// hardest measured, 20 covered cells with nothing open, need less than
// 2^25 (about ten seconds).
constexpr std::int64_t kSearchSteps = std::int64_t{1} << 24;
constexpr std::int64_t kSmallSearchSteps = std::int64_t{1} << 26;
constexpr std::int64_t kSmallSearchCells = 20;
// The player's tolerance: cells within this of the lowest mine probability
// count as the safest.
constexpr double kTolerance = 0.03;
// The safest cells whose progress is counted before they are ranked (each
// costs up to nine counts of the board).
constexpr std::size_t kProgressCandidates = 32;

// The time limit and the stop token, shared by every count and the search.
class Budget {
public:
    explicit Budget(const AdviceOptions& options)
        : stop_(options.Cancellation), deadline_(options.TimeLimit) {}

    ProbabilityOptions Engine(std::optional<std::int64_t> total) const {
        Check();
        ProbabilityOptions engine;
        engine.MineTotal = total;
        engine.Cancellation = stop_;
        engine.TimeLimit = deadline_.SecondsLeft();
        return engine;
    }

    play::EndGameRequest Request() const {
        play::EndGameRequest request;
        request.Limits.MaxUnknownCells = kSearchCells;
        request.Limits.MaxPlacements = kSearchPlacements;
        request.Limits.MaxPositions = kSearchPositions;
        request.Limits.MaxSteps = kSearchSteps;
        request.Cancellation = stop_;
        request.Deadline = deadline_.At();
        request.TimeLimit = deadline_.Seconds();
        return request;
    }

    void Check() const {
        if (stop_.stop_requested()) throw CancelledError("the run was cancelled");
        if (deadline_.Passed()) throw TimeUp();
    }

    // A count cut short by the time left is the whole advice's time limit.
    MineProbabilities Count(const Board& board, std::optional<std::int64_t> total) const {
        try {
            return ComputeMineProbabilities(board, Engine(total));
        } catch (const CancelledError&) {
            Check();
            throw;
        }
    }

private:
    CancelledError TimeUp() const {
        std::ostringstream text;
        text << "the run was cancelled: its time limit of " << deadline_.Seconds() << " s was up";
        return CancelledError(text.str());
    }

    std::stop_token stop_;
    detail::Deadline deadline_;
};

// The board read once: what each cell is, and its neighbours.
class Position {
public:
    enum Kind : std::uint8_t { kCovered, kNumber, kMine, kNothing };

    Position(const Board& board, const MineProbabilities& probabilities)
        : rows_(board.RowCount()), columns_(board.ColumnCount()) {
        kind_.resize(static_cast<std::size_t>(rows_) * static_cast<std::size_t>(columns_));
        number_.resize(kind_.size(), 0);
        probability_.resize(kind_.size(), 0.0);
        for (std::int32_t y = 0; y < rows_; ++y) {
            for (std::int32_t x = 0; x < columns_; ++x) {
                const std::size_t at = Index(y, x);
                const std::string& text = board.Value(y, x);
                if (text == "?") {
                    kind_[at] = kCovered;
                    covered_.push_back({y, x});
                    probability_[at] = probabilities.Probability(y, x);
                } else if (text == "M") {
                    kind_[at] = kMine;
                } else if (text == "N" || text.empty()) {
                    kind_[at] = kNothing;
                } else {
                    kind_[at] = kNumber;
                    number_[at] = detail::LeadingNumber16(text);
                }
            }
        }
    }

    std::int32_t Rows() const { return rows_; }
    std::int32_t Columns() const { return columns_; }
    std::size_t Index(std::int32_t y, std::int32_t x) const {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(columns_) + static_cast<std::size_t>(x);
    }
    std::size_t Index(CellPosition cell) const { return Index(cell.Row, cell.Column); }
    Kind KindOf(CellPosition cell) const { return static_cast<Kind>(kind_[Index(cell)]); }
    std::int32_t NumberOf(CellPosition cell) const { return number_[Index(cell)]; }
    double ProbabilityOf(CellPosition cell) const { return probability_[Index(cell)]; }
    bool Uncertain(CellPosition cell) const {
        const double p = ProbabilityOf(cell);
        return KindOf(cell) == kCovered && p != 0.0 && p != 1.0;
    }
    const std::vector<CellPosition>& Covered() const { return covered_; }

    template <class Visit>
    void ForEachNeighbour(CellPosition cell, Visit&& visit) const {
        for (std::int32_t y = cell.Row - 1; y <= cell.Row + 1; ++y) {
            for (std::int32_t x = cell.Column - 1; x <= cell.Column + 1; ++x) {
                if ((y != cell.Row || x != cell.Column) && y >= 0 && y < rows_ && x >= 0 && x < columns_)
                    visit(CellPosition{y, x});
            }
        }
    }
    bool Beside(CellPosition a, CellPosition b) const {
        return !(a == b) && std::abs(a.Row - b.Row) <= 1 && std::abs(a.Column - b.Column) <= 1;
    }

    // Whether the cell is a mine in every placement: known, or certain.
    bool Mine(CellPosition cell) const {
        return KindOf(cell) == kMine || (KindOf(cell) == kCovered && ProbabilityOf(cell) == 1.0);
    }

    // The view the end-game search is given for the mine total `total`:
    // every mine of every placement (known, or certain) taken out (as a cell
    // in no game, each number beside it one lower, the total one lower):
    // each placement of the rest is one placement of the position, and each
    // number shown is the true one less those mines, so every chance is the
    // same with fewer cells to search. "N" and blank cells are in no game.
    // Nothing when a number, once lowered, is not 0-8 (no placement meets it).
    std::optional<std::vector<std::int8_t>> SearchCells(std::int64_t total, std::int64_t& mines) const {
        std::vector<std::int8_t> cells(kind_.size(), play::kOutsideCell);
        mines = total;
        for (std::int32_t y = 0; y < rows_; ++y) {
            for (std::int32_t x = 0; x < columns_; ++x) {
                const CellPosition cell{y, x};
                const std::size_t at = Index(cell);
                if (Mine(cell)) {
                    --mines;
                    continue;
                }
                if (kind_[at] == kCovered) cells[at] = kUnknownCell;
                if (kind_[at] != kNumber) continue;
                std::int32_t shown = number_[at];
                ForEachNeighbour(cell, [&](CellPosition n) { shown -= Mine(n) ? 1 : 0; });
                if (shown < 0 || shown > 8) return std::nullopt;
                cells[at] = static_cast<std::int8_t>(shown);
            }
        }
        if (mines < 0) return std::nullopt;
        return cells;
    }

private:
    std::int32_t rows_;
    std::int32_t columns_;
    std::vector<std::uint8_t> kind_;
    std::vector<std::int16_t> number_;
    std::vector<double> probability_;
    std::vector<CellPosition> covered_;
};

// A cell's number once open, counted by the engine: the board with the cell
// showing each number it can show.
class OpeningCounts {
public:
    OpeningCounts(const Board& board, const MineProbabilities& before, std::optional<std::int64_t> total,
                  const Budget& budget)
        : before_(before), total_(total), budget_(budget) {
        work_.Import(board);
        for (const CellPosition& cell : before.SafeCells()) safe_.push_back(cell);
    }

    // The numbers the cell can show, from the fewest mines around it to the
    // most its neighbours allow.
    std::pair<std::int32_t, std::int32_t> Range(const Position& position, CellPosition cell) const {
        std::int32_t low = 0;
        std::int32_t high = 0;
        position.ForEachNeighbour(cell, [&](CellPosition n) {
            const Position::Kind kind = position.KindOf(n);
            if (kind == Position::kMine || (kind == Position::kCovered && position.ProbabilityOf(n) == 1.0)) {
                ++low;
                ++high;
            } else if (position.Uncertain(n)) {
                ++high;
            }
        });
        return {low, high};
    }

    // Whether the cell shows one number in every placement where it is safe
    // (the engine asked until a second number is possible).
    bool Dead(const Position& position, CellPosition cell) {
        const auto [low, high] = Range(position, cell);
        if (low == high) return true;
        // A free neighbour (covered, in question, beside no number) tells
        // at once, mostly: without a total it is a mine in as many
        // placements as not, whatever the rest, so the cell's number varies;
        // with one, when another free cell not beside the cell can hold the
        // mine instead, the two change places and the number changes.
        if (const std::optional<CellPosition> free = FreeNeighbour(position, cell)) {
            if (!total_ || Exchangeable(position, cell, *free)) return false;
        }
        int possible = 0;
        for (std::int32_t k = low; k <= high && possible < 2; ++k) possible += Shows(cell, k).Consistent() ? 1 : 0;
        return possible == 1;
    }

    // The chance the cell is safe and its number proves another cell safe.
    double Progress(const Position& position, CellPosition cell) {
        const auto [low, high] = Range(position, cell);
        mpz_class proving = 0;
        for (std::int32_t k = low; k <= high; ++k) {
            const MineProbabilities after = Shows(cell, k);
            if (!after.Consistent()) continue;
            const std::vector<CellPosition> safe = after.SafeCells();
            const bool proves = std::any_of(safe.begin(), safe.end(), [&](const CellPosition& s) {
                return std::find(safe_.begin(), safe_.end(), s) == safe_.end();
            });
            if (proves) proving += after.Placements();
        }
        return mpq_class(proving, before_.Placements()).get_d();
    }

private:
    // A covered cell in question with no numbered cell around it: nothing
    // but the total ties it to the rest.
    static bool Free(const Position& position, CellPosition cell) {
        if (!position.Uncertain(cell)) return false;
        bool numbered = false;
        position.ForEachNeighbour(cell, [&](CellPosition m) { numbered = numbered || position.KindOf(m) == Position::kNumber; });
        return !numbered;
    }

    static std::optional<CellPosition> FreeNeighbour(const Position& position, CellPosition cell) {
        std::optional<CellPosition> free;
        position.ForEachNeighbour(cell, [&](CellPosition n) {
            if (!free && Free(position, n)) free = n;
        });
        return free;
    }

    // With the total: whether some placement with `cell` safe puts a mine
    // on its free neighbour `free` and none on a free cell not beside it.
    // The free cells other than `cell` are alike (nothing tells them apart
    // but their place), so for a free `cell` the answer is the same for all
    // and is counted once.
    bool Exchangeable(const Position& position, CellPosition cell, CellPosition free) {
        if (!freeCells_) {
            freeCells_.emplace();
            for (const CellPosition& other : position.Covered())
                if (Free(position, other)) freeCells_->push_back(other);
        }
        // At most nine free cells are the cell or beside it.
        std::optional<CellPosition> far;
        for (const CellPosition& other : *freeCells_) {
            if (!(other == cell) && !position.Beside(other, cell)) {
                far = other;
                break;
            }
        }
        if (!far) return false;
        const bool alike = Free(position, cell);
        if (alike && freeSwap_) return *freeSwap_;
        work_.Value(cell.Row, cell.Column, "N");
        work_.Value(free.Row, free.Column, "M");
        work_.Value(far->Row, far->Column, "N");
        const bool possible = budget_.Count(work_, total_).Consistent();
        for (const CellPosition& back : {cell, free, *far}) work_.Value(back.Row, back.Column, "?");
        if (alike) freeSwap_ = possible;
        return possible;
    }

    MineProbabilities Shows(CellPosition cell, std::int32_t k) {
        work_.Value(cell.Row, cell.Column, std::to_string(k));
        MineProbabilities after = budget_.Count(work_, total_);
        work_.Value(cell.Row, cell.Column, "?");
        return after;
    }

    const MineProbabilities& before_;
    std::optional<std::int64_t> total_;
    const Budget& budget_;
    Board work_;
    std::vector<CellPosition> safe_;
    std::optional<bool> freeSwap_;  // Exchangeable for a free cell, once counted
    std::optional<std::vector<CellPosition>> freeCells_;  // the free cells, once listed
};

// The mine total every placement has, when they all have the same: the
// expected number of mines is then a whole number, and the count with that
// total is the count without one.
std::optional<std::int64_t> DecidedTotal(const Board& board, const Position& position,
                                         const MineProbabilities& probabilities, const Budget& budget) {
    double expected = 0.0;
    std::int64_t known = 0;
    for (std::int32_t y = 0; y < position.Rows(); ++y)
        for (std::int32_t x = 0; x < position.Columns(); ++x) known += position.KindOf({y, x}) == Position::kMine;
    for (const CellPosition& cell : position.Covered()) expected += position.ProbabilityOf(cell);
    const double whole = std::round(expected);
    if (std::abs(expected - whole) > 1e-6) return std::nullopt;
    const std::int64_t total = known + static_cast<std::int64_t>(whole);
    const MineProbabilities with = budget.Count(board, total);
    if (!with.Consistent() || with.Placements() != probabilities.Placements()) return std::nullopt;
    return total;
}

// Forced 50/50s: two covered cells with one mine between them in every
// placement, every number beside either beside both and with no other cell
// of it in question, and no covered cell that may be opened beside one of
// them and not the other. Nothing can ever tell them apart.
std::vector<std::pair<CellPosition, CellPosition>> ForcedPairs(const Board& board, const Position& position,
                                                               const MineProbabilities& probabilities,
                                                               std::optional<std::int64_t> total,
                                                               const Budget& budget) {
    std::vector<std::pair<CellPosition, CellPosition>> pairs;
    const auto half = [&](CellPosition cell) {
        return position.KindOf(cell) == Position::kCovered && probabilities.Exact(cell.Row, cell.Column) == mpq_class(1, 2);
    };
    // The numbers beside `a` and `b`: all beside both, none with another
    // cell in question. Whether there is one.
    const auto numbersAgree = [&](CellPosition a, CellPosition b, bool& numbered) {
        bool agree = true;
        for (const CellPosition& cell : {a, b}) {
            position.ForEachNeighbour(cell, [&](CellPosition n) {
                if (position.KindOf(n) != Position::kNumber) return;
                numbered = true;
                if (!position.Beside(n, a) || !position.Beside(n, b)) agree = false;
                position.ForEachNeighbour(n, [&](CellPosition m) {
                    if (!(m == a) && !(m == b) && position.Uncertain(m)) agree = false;
                });
            });
        }
        return agree;
    };
    // The covered cells beside `cell` that may still be opened, but `other`.
    const auto openable = [&](CellPosition cell, CellPosition other) {
        std::vector<std::size_t> around;
        position.ForEachNeighbour(cell, [&](CellPosition n) {
            if (!(n == other) && position.KindOf(n) == Position::kCovered && position.ProbabilityOf(n) != 1.0)
                around.push_back(position.Index(n));
        });
        return around;
    };
    std::vector<bool> taken(static_cast<std::size_t>(position.Rows()) * static_cast<std::size_t>(position.Columns()));
    for (const CellPosition& a : position.Covered()) {
        if (taken[position.Index(a)] || !half(a)) continue;
        for (std::int32_t y = a.Row; y <= a.Row + 2 && y < position.Rows(); ++y) {
            for (std::int32_t x = std::max(0, a.Column - 2); x <= a.Column + 2 && x < position.Columns(); ++x) {
                const CellPosition b{y, x};
                if (position.Index(b) <= position.Index(a) || taken[position.Index(b)] || !half(b)) continue;
                bool numbered = false;
                if (!numbersAgree(a, b, numbered)) continue;
                std::vector<std::size_t> aroundA = openable(a, b);
                std::vector<std::size_t> aroundB = openable(b, a);
                std::sort(aroundA.begin(), aroundA.end());
                std::sort(aroundB.begin(), aroundB.end());
                if (aroundA != aroundB) continue;
                if (!numbered) {
                    // Beside no number: only the total can put one mine between
                    // them; neither both mines nor both safe may be possible.
                    Board work;
                    work.Import(board);
                    bool possible = false;
                    for (const char* both : {"M", "N"}) {
                        work.Value(a.Row, a.Column, both);
                        work.Value(b.Row, b.Column, both);
                        possible = possible || budget.Count(work, total).Consistent();
                    }
                    if (possible) continue;
                }
                pairs.emplace_back(a, b);
                taken[position.Index(a)] = true;
                taken[position.Index(b)] = true;
                break;
            }
            if (taken[position.Index(a)]) break;
        }
    }
    return pairs;
}

int Border(const Position& position, CellPosition cell) {
    return (cell.Row == 0 || cell.Row == position.Rows() - 1) + (cell.Column == 0 || cell.Column == position.Columns() - 1);
}

bool ReadingOrder(const CellPosition& a, const CellPosition& b) {
    return a.Row != b.Row ? a.Row < b.Row : a.Column < b.Column;
}

// Every covered cell valued by the search: safe cells first, then by the
// chance to win, the safety, the progress and the reading order.
void RankExactly(const Position& position, std::vector<AdvisedMove>& moves) {
    std::sort(moves.begin(), moves.end(), [&](const AdvisedMove& a, const AdvisedMove& b) {
        const bool safeA = position.ProbabilityOf(a.Cell) == 0.0;
        const bool safeB = position.ProbabilityOf(b.Cell) == 0.0;
        if (safeA != safeB) return safeA;
        if (a.Exact != b.Exact) return a.Exact;
        if (*a.WinChance != *b.WinChance) return *a.WinChance > *b.WinChance;
        if (a.Safety != b.Safety) return a.Safety > b.Safety;
        if (a.Progress != b.Progress) return a.Progress > b.Progress;
        return ReadingOrder(a.Cell, b.Cell);
    });
}

// The player's order without the search: proven safe cells (the likeliest
// to make progress first), the first forced 50/50, the safest cells by
// their chance to be safe and make progress (corners and edges first among
// equals), then every other cell by its safety.
std::vector<AdvisedMove> RankAsThePlayer(const Position& position, OpeningCounts& counts,
                                         const std::vector<std::pair<CellPosition, CellPosition>>& pairs,
                                         std::size_t top) {
    std::vector<AdvisedMove> moves;
    for (const CellPosition& cell : position.Covered()) moves.push_back({cell, 1.0 - position.ProbabilityOf(cell), 0.0, {}, false});
    double safest = 0.0;
    const auto safe = [&](const AdvisedMove& move) { return position.ProbabilityOf(move.Cell) == 0.0; };
    for (const AdvisedMove& move : moves) safest = std::max(safest, safe(move) ? 0.0 : move.Safety);
    const auto paired = [&](const AdvisedMove& move) { return !pairs.empty() && move.Cell == pairs.front().first; };
    const auto band = [&](const AdvisedMove& move) { return move.Safety > 0.0 && move.Safety >= safest - kTolerance - 1e-12; };
    const auto tier = [&](const AdvisedMove& move) { return safe(move) ? 0 : paired(move) ? 1 : band(move) ? 2 : 3; };
    // The cells whose progress counts for the order: the proven safe cells
    // and the safest, the first kProgressCandidates of each by safety, corners
    // and edges, reading order.
    std::vector<bool> counted(moves.size(), false);
    std::vector<std::size_t> order(moves.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        if (moves[a].Safety != moves[b].Safety) return moves[a].Safety > moves[b].Safety;
        return Border(position, moves[a].Cell) > Border(position, moves[b].Cell);
    });
    std::size_t safeCounted = 0;
    std::size_t bandCounted = 0;
    for (const std::size_t i : order) {
        std::size_t& taken = safe(moves[i]) ? safeCounted : bandCounted;
        if (tier(moves[i]) == 1 || tier(moves[i]) == 3 || taken >= kProgressCandidates) continue;
        moves[i].Progress = counts.Progress(position, moves[i].Cell);
        counted[i] = true;
        ++taken;
    }
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const AdvisedMove& x = moves[a];
        const AdvisedMove& y = moves[b];
        if (tier(x) != tier(y)) return tier(x) < tier(y);
        if (counted[a] != counted[b]) return static_cast<bool>(counted[a]);
        if (tier(x) == 0 && x.Progress != y.Progress) return x.Progress > y.Progress;
        if (tier(x) == 2) {
            const double scoreX = x.Safety * x.Progress;
            const double scoreY = y.Safety * y.Progress;
            if (std::abs(scoreX - scoreY) > 1e-9) return scoreX > scoreY;
            if (Border(position, x.Cell) != Border(position, y.Cell))
                return Border(position, x.Cell) > Border(position, y.Cell);
        }
        if (x.Safety != y.Safety) return x.Safety > y.Safety;
        return ReadingOrder(x.Cell, y.Cell);
    });
    std::vector<AdvisedMove> ranked;
    for (std::size_t i = 0; i < order.size() && ranked.size() < top; ++i) {
        AdvisedMove move = moves[order[i]];
        if (!counted[order[i]] && move.Safety > 0.0) move.Progress = counts.Progress(position, move.Cell);
        ranked.push_back(move);
    }
    return ranked;
}

void CheckOptions(const Board& board, const AdviceOptions& options) {
    if (options.Top < 1) throw std::invalid_argument("advice: " + std::to_string(options.Top) + " moves to list; at least 1");
    probability::CheckMineTotal(options.MineTotal, board.RowCount(), board.ColumnCount());
    if (options.TimeLimit && !(*options.TimeLimit > 0.0)) {
        std::ostringstream text;
        text << "advice: a time limit of " << *options.TimeLimit << " s; it must be a number above 0";
        throw std::invalid_argument(text.str());
    }
}

}  // namespace

Advice Advise(const Board& board, const AdviceOptions& options) {
    CheckOptions(board, options);
    const Budget budget(options);
    Advice advice;
    advice.MineTotal = options.MineTotal;
    const MineProbabilities probabilities = budget.Count(board, options.MineTotal);
    if (!probabilities.Consistent()) {
        advice.Consistent = false;
        advice.Reason = probabilities.Reason();
        advice.Conflict = probabilities.Conflict();
        return advice;
    }
    advice.Safe = probabilities.SafeCells();
    advice.MinesCertain = probabilities.MineCells();
    const Position position(board, probabilities);
    // Nothing covered, or only certain mines: the game is won, no move left.
    if (advice.MinesCertain.size() == position.Covered().size()) return advice;

    const std::optional<std::int64_t> total =
        options.MineTotal ? options.MineTotal : DecidedTotal(board, position, probabilities, budget);
    std::optional<play::EndGameAnalysis> analysis;
    std::int64_t mines = 0;
    std::optional<std::vector<std::int8_t>> cells;
    if (total && options.ExactSearch) cells = position.SearchCells(*total, mines);
    if (cells) {
        const GameView view{position.Rows(), position.Columns(), mines, cells->data()};
        play::EndGameRequest request = budget.Request();
        request.Top = options.Top;
        if (std::count(cells->begin(), cells->end(), kUnknownCell) <= kSmallSearchCells) {
            request.Limits.MaxSteps = kSmallSearchSteps;
        }
        analysis = play::AnalyseEndGame(view, request);  // its cells in reading order
    }
    advice.FiftyFifty = ForcedPairs(board, position, probabilities, options.MineTotal, budget);

    const auto top = static_cast<std::size_t>(options.Top);
    if (analysis) {
        std::vector<AdvisedMove> moves;
        for (const play::EndGameCellValue& value : analysis->Cells) {
            const double safety = 1.0 - position.ProbabilityOf(value.Cell);
            moves.push_back({value.Cell, safety, value.Progress, value.WinProbability, value.Valued});
            if (value.Dead) advice.Dead.push_back(value.Cell);
        }
        // The certain mines, left out of the search: opening one loses.
        for (const CellPosition& cell : advice.MinesCertain) moves.push_back({cell, 0.0, 0.0, 0.0, true});
        RankExactly(position, moves);
        if (moves.size() > top) moves.resize(top);
        // (Cells below the top are valued only as far as needed to leave them out.)
        for (AdvisedMove& move : moves)
            if (!move.Exact) move.WinChance.reset();
        advice.Moves = std::move(moves);
    } else {
        OpeningCounts counts(board, probabilities, options.MineTotal, budget);
        for (const CellPosition& cell : position.Covered())
            if (position.ProbabilityOf(cell) != 1.0 && counts.Dead(position, cell)) advice.Dead.push_back(cell);
        advice.Moves = RankAsThePlayer(position, counts, advice.FiftyFifty, top);
    }
    if (!advice.Moves.empty()) advice.Best = advice.Moves.front();
    return advice;
}

}  // namespace brenlow3

// The engine: reads the cells, builds the constraints, narrows each
// component by its bounds, counts the open parts, and puts the counts
// together, with or without a mine total, into one exact share per class of
// cells.
#include <algorithm>
#include <array>
#include <cstdint>
#include <new>
#include <span>
#include <sstream>
#include <stdexcept>
#include <utility>

#include "brenlow3/board.hpp"
#include "brenlow3/board_file.hpp"
#include "brenlow3/errors.hpp"
#include "brenlow3/probability.hpp"
#include "cell_model.hpp"
#include "combine.hpp"
#include "constraint_graph.hpp"
#include "exact_text.hpp"
#include "part_count.hpp"
#include "work_guard.hpp"
#include "group_ways.hpp"

namespace brenlow3 {

namespace probability {

class ResultBuilder {
public:
    ResultBuilder(const CellModel& model, MineProbabilities& result) : result_(result) {
        result_.rows_ = model.rows;
        result_.columns_ = model.columns;
        result_.shareOf_.assign(model.kinds.size(), MineProbabilities::kNotUnknown);
        for (std::size_t cell = 0; cell < model.kinds.size(); ++cell) {
            if (model.kinds[cell] == CellKind::Unknown) result_.shareOf_[cell] = MineProbabilities::kNoShare;
        }
    }

    void Inconsistent(Inconsistency cause, std::string reason, std::vector<CellPosition> conflict) {
        result_.inconsistency_ = cause;
        result_.reason_ = std::move(reason);
        result_.conflict_ = std::move(conflict);
        result_.placements_ = 0;
        result_.shares_.clear();
        result_.denominators_.clear();
        for (std::int32_t& share : result_.shareOf_) {
            if (share != MineProbabilities::kNotUnknown) share = MineProbabilities::kNoShare;
        }
    }

    void Placements(mpz_class placements) { result_.placements_ = std::move(placements); }

    std::int32_t Denominator(mpz_class denominator) {
        result_.denominators_.push_back(std::move(denominator));
        return static_cast<std::int32_t>(result_.denominators_.size() - 1);
    }

    std::int32_t Share(mpz_class numerator, std::int32_t denominator) {
        MineProbabilities::Share share;
        share.nearest = NearestDouble(numerator, result_.denominators_[static_cast<std::size_t>(denominator)]);
        share.numerator = std::move(numerator);
        share.denominator = denominator;
        result_.shares_.push_back(std::move(share));
        return static_cast<std::int32_t>(result_.shares_.size() - 1);
    }

    void Assign(std::size_t cell, std::int32_t share) { result_.shareOf_[cell] = share; }

    ProbabilityStatistics& Statistics() { return result_.statistics_; }

private:
    MineProbabilities& result_;
};

namespace {

struct CountedPart {
    SubProblem part;
    PartCounts counts;
};

std::string CellList(const std::vector<CellPosition>& cells, std::size_t most = 12) {
    std::ostringstream text;
    const std::size_t shown = std::min<std::size_t>(cells.size(), most);
    for (std::size_t i = 0; i < shown; ++i) {
        text << (i == 0 ? "" : " ") << cells[i].Row + 1 << ',' << cells[i].Column + 1;
    }
    if (cells.size() > shown) text << " and " << cells.size() - shown << " more";
    return text.str();
}

std::vector<CellPosition> NumberedCells(const CellModel& model, const ConstraintGraph& graph,
                                        std::span<const std::int32_t> component) {
    std::vector<CellPosition> cells;
    for (const std::int32_t k : component) {
        const std::size_t cell = graph.constraints[static_cast<std::size_t>(k)].cell;
        cells.push_back({model.RowOf(cell), model.ColumnOf(cell)});
    }
    return cells;
}

// The numbered cells of a part, in reading order.
std::vector<CellPosition> NumberedCellsOf(const CellModel& model, const ConstraintGraph& graph, const SubProblem& part) {
    std::vector<std::int32_t> constraints;
    for (const SubProblem::Con& con : part.cons) constraints.push_back(con.constraint);
    std::sort(constraints.begin(), constraints.end());
    return NumberedCells(model, graph, constraints);
}

// A part that no sweep can count: the failure names its numbered cells (a
// few of them) and says how wide the part was found.
[[noreturn]] void RefuseWidePart(const CellModel& model, const ConstraintGraph& graph, const SubProblem& part,
                                 const TooWideError& error) {
    constexpr std::size_t kCellsNamed = 6;
    const std::vector<CellPosition> cells = NumberedCellsOf(model, graph, part);
    std::string text = "the numbers at " + CellList(cells, kCellsNamed) +
                       " form a part too wide to count exactly: ";
    if (error.TooManyStates()) {
        text += "at best " + std::to_string(error.Width()) + " of them open at once, and more than " +
                std::to_string(kMaxStatesInAll) + " states to pass";
    } else {
        text += "at best " + std::to_string(error.Width()) + " of them open at once, more than the " +
                std::to_string(kMaxOpenConstraints) + " a count can hold";
    }
    throw TooWideError(std::move(text), error.Width(), error.TooManyStates());
}

// `model` gives up its cells once the constraints are built: what follows
// needs only its shape.
// What the cell model holds for every cell: its kind and its number.
constexpr std::size_t kModelBytesPerCell = sizeof(CellKind) + sizeof(std::int16_t);
// What the count holds besides for every cell of the board: the result's
// share of it, the graph's group and, while it is built, constraint.
constexpr std::size_t kCountBytesPerCell = 3 * sizeof(std::int32_t);

void Compute(CellModel&& model, const ProbabilityOptions& options, MineProbabilities& result) {
    WorkGuard guard(options);
    guard.CheckNow();
    guard.Acquire(model.kinds.size() * (kModelBytesPerCell + kCountBytesPerCell));
    ResultBuilder builder(model, result);
    const ConstraintGraph graph = BuildConstraintGraph(model, &guard);
    const std::size_t cells = model.kinds.size();
    FreeMemory(model.kinds);
    FreeMemory(model.numbers);
    guard.CheckNow();
    ProbabilityStatistics& statistics = builder.Statistics();
    statistics.groups = static_cast<std::int64_t>(graph.groups.size());
    statistics.components = static_cast<std::int64_t>(graph.ComponentCount());
    const Tally tally = options.MineTotal ? Tally::ByMines : Tally::Total;

    // Each component: its settled groups and its counted parts. The first
    // component without a placement ends the work. Settled groups take their
    // shares at once: m mines among s cells, C(s, m) ways, m/s a cell.
    // Without a total so do the parts, which are independent: a cell's share
    // is its part's mined count over its part's total, the placements
    // multiply, and a part keeps only its total. With a total the parts are
    // kept whole for the combination below.
    ReduceScratch scratch(graph);
    std::vector<std::int32_t> shareOfGroup(graph.groups.size(), -1);
    SmallFactors settledWays;
    std::int64_t settledMines = 0;
    std::int64_t settledGroups = 0;
    std::array<std::int32_t, 9> denominatorOfSize{};
    denominatorOfSize.fill(-1);
    std::array<std::array<std::int32_t, 9>, 9> settledShare{};
    for (auto& row : settledShare) row.fill(-1);
    std::vector<CountedPart> parts;     // with a total
    std::vector<mpz_class> partTotals;  // without one
    std::int64_t partCount = 0;
    for (std::size_t c = 0; c < graph.ComponentCount(); ++c) {
        const std::span<const std::int32_t> component = graph.Component(c);
        guard.Tick(static_cast<std::uint32_t>(component.size()));
        ReducedComponent reduced = ReduceComponent(graph, component, scratch, &guard);
        bool consistent = reduced.consistent;
        if (consistent) {
            for (SubProblem& part : reduced.parts) {
                CountInfo info;
                PartCounts counts;
                try {
                    counts = CountPart(part, tally, &info, &guard);
                } catch (const TooWideError& error) {
                    RefuseWidePart(model, graph, part, error);
                }
                statistics.backtracked += info.backtracked ? 1 : 0;
                statistics.bigParts += info.big ? 1 : 0;
                statistics.maxWidth = std::max(statistics.maxWidth, info.width);
                statistics.maxStates = std::max(statistics.maxStates, info.maxStates);
                statistics.largestPart = std::max(statistics.largestPart, static_cast<std::int64_t>(part.vars.size()));
                if (counts.total.Empty()) {
                    consistent = false;
                    break;
                }
                ++partCount;
                if (options.MineTotal) {
                    parts.push_back({std::move(part), std::move(counts)});
                    continue;
                }
                guard.Tick(static_cast<std::uint32_t>(part.vars.size()));
                const std::int32_t denominator = builder.Denominator(counts.total.coef.front());
                for (std::size_t v = 0; v < part.vars.size(); ++v) {
                    MinePoly& mined = counts.mined[v];
                    shareOfGroup[static_cast<std::size_t>(part.vars[v].group)] =
                        builder.Share(mined.Empty() ? mpz_class(0) : std::move(mined.coef.front()), denominator);
                }
                partTotals.push_back(std::move(counts.total.coef.front()));
                part = SubProblem{};  // its lists are let go
            }
        }
        if (!consistent) {
            std::vector<CellPosition> conflict = NumberedCells(model, graph, component);
            std::string reason = (conflict.size() == 1 ? "no placement satisfies the number at "
                                                       : "no placement satisfies the numbers at ") +
                                 CellList(conflict);
            builder.Inconsistent(Inconsistency::Numbers, std::move(reason), std::move(conflict));
            return;
        }
        for (const FixedGroup& f : reduced.fixed) {
            guard.Tick();
            const std::int32_t size = graph.groups[static_cast<std::size_t>(f.group)].size;
            settledWays.Multiply(probability::kGroupWays[static_cast<std::size_t>(size)][static_cast<std::size_t>(f.mines)]);
            settledMines += f.mines;
            ++settledGroups;
            auto& share = settledShare[static_cast<std::size_t>(size)][static_cast<std::size_t>(f.mines)];
            if (share < 0) {
                auto& denominator = denominatorOfSize[static_cast<std::size_t>(size)];
                if (denominator < 0) denominator = builder.Denominator(mpz_class(size));
                share = builder.Share(mpz_class(f.mines), denominator);
            }
            shareOfGroup[static_cast<std::size_t>(f.group)] = share;
        }
    }
    statistics.settledGroups = settledGroups;
    statistics.parts = partCount;
    mpz_class settled = settledWays.Product();

    std::int32_t freeShare = -1;
    if (!options.MineTotal) {
        std::vector<mpz_class> factors;
        factors.reserve(partTotals.size() + 2);
        factors.push_back(settled);
        mpz_class freeWays;
        mpz_ui_pow_ui(freeWays.get_mpz_t(), 2, static_cast<unsigned long>(graph.freeCells));
        factors.push_back(freeWays);
        for (mpz_class& total : partTotals) factors.push_back(std::move(total));
        FreeMemory(partTotals);
        guard.CheckNow();
        builder.Placements(ProductOf(std::move(factors)));
        guard.CheckNow();
        if (graph.freeCells > 0) freeShare = builder.Share(mpz_class(1), builder.Denominator(mpz_class(2)));
    } else {
        const std::int64_t total = *options.MineTotal;
        const std::int64_t marked = graph.markedMines;
        if (total < marked) {
            builder.Inconsistent(Inconsistency::MineTotal,
                                 "the mine total " + std::to_string(total) + " is less than the " +
                                     std::to_string(marked) + " mines marked on the board",
                                 {});
            return;
        }
        if (total > marked + graph.unknownCells) {
            builder.Inconsistent(Inconsistency::MineTotal,
                                 "the mine total " + std::to_string(total) + " is more than the " +
                                     std::to_string(marked) + " marked mines and " +
                                     std::to_string(graph.unknownCells) + " unknown cells together",
                                 {});
            return;
        }
        std::vector<const MinePoly*> polys;
        std::int64_t fewest = marked + settledMines;
        std::int64_t most = marked + settledMines + graph.freeCells;
        for (const CountedPart& counted : parts) {
            polys.push_back(&counted.counts.total);
            fewest += counted.counts.total.offset;
            most += counted.counts.total.offset + static_cast<std::int64_t>(counted.counts.total.coef.size()) - 1;
        }
        CombineOptions combine;
        combine.commonFactorOut = true;
        // Before each product: the stop and the time limit, and room for the
        // product on top of what the count holds (it is let go again as the
        // tree goes on, so it is not kept charged).
        combine.check = [&guard](std::uint64_t bytes) {
            guard.CheckNow();
            guard.Acquire(static_cast<std::size_t>(bytes));
            guard.Release(static_cast<std::size_t>(bytes));
        };
        Combined combined = CombineWithTotal(polys, graph.freeCells, total - marked - settledMines, combine);
        if (sgn(combined.total) == 0) {
            const std::string range = fewest == most ? "exactly " + std::to_string(fewest)
                                                     : "from " + std::to_string(fewest) + " to " + std::to_string(most);
            const bool within = total >= fewest && total <= most;
            builder.Inconsistent(Inconsistency::MineTotal,
                                 "no placement that satisfies the numbers has " + std::string(within ? "exactly " : "") +
                                     std::to_string(total) + " mines in all; they have " + range,
                                 {});
            return;
        }
        const std::int32_t denominator = builder.Denominator(combined.denominator);
        for (std::size_t p = 0; p < parts.size(); ++p) {
            const CountedPart& counted = parts[p];
            std::vector<mpz_class> weights = std::move(combined.weights[p]);  // let go after its groups
            const std::int32_t offset = counted.counts.total.offset;
            for (std::size_t v = 0; v < counted.part.vars.size(); ++v) {
                const MinePoly& mined = counted.counts.mined[v];
                guard.Tick(static_cast<std::uint32_t>(mined.coef.size()) + 1);
                mpz_class numerator;
                for (std::size_t j = 0; j < mined.coef.size(); ++j) {
                    const auto at = static_cast<std::size_t>(mined.offset - offset) + j;
                    mpz_addmul(numerator.get_mpz_t(), mined.coef[j].get_mpz_t(), weights[at].get_mpz_t());
                }
                shareOfGroup[static_cast<std::size_t>(counted.part.vars[v].group)] =
                    builder.Share(std::move(numerator), denominator);
            }
        }
        if (graph.freeCells > 0) {
            freeShare = builder.Share(combined.freeMined, combined.denominator == combined.total
                                                              ? denominator
                                                              : builder.Denominator(combined.total));
        }
        builder.Placements(settled * combined.total);
    }

    for (std::size_t cell = 0; cell < cells; ++cell) {
        guard.Tick();
        const std::int32_t group = graph.groupOfCell[cell];
        if (group == kNotUnknown) continue;
        builder.Assign(cell, group == kFreeCell ? freeShare : shareOfGroup[static_cast<std::size_t>(group)]);
    }
}

// Before the cell model of rows x columns cells is made: a MemoryError
// when it and the count's tables of every cell would not fit the budget.
void CheckCellsFitTheBudget(std::int64_t rows, std::int64_t columns, const ProbabilityOptions& options) {
    if (!options.MemoryBudget) return;
    ProbabilityOptions budgetOnly;
    budgetOnly.MemoryBudget = options.MemoryBudget;
    WorkGuard guard(budgetOnly);
    guard.Acquire(static_cast<std::size_t>(rows * columns) * (kModelBytesPerCell + kCountBytesPerCell));
}

}  // namespace
}  // namespace probability

MineProbabilities::MineProbabilities(MineProbabilities&& other) noexcept { TakeFrom(other); }

MineProbabilities& MineProbabilities::operator=(MineProbabilities&& other) noexcept {
    if (this != &other) TakeFrom(other);
    return *this;
}

void MineProbabilities::TakeFrom(MineProbabilities& other) noexcept {
    rows_ = std::exchange(other.rows_, 0);
    columns_ = std::exchange(other.columns_, 0);
    inconsistency_ = std::exchange(other.inconsistency_, Inconsistency::None);
    reason_ = std::move(other.reason_);
    other.reason_.clear();
    conflict_ = std::move(other.conflict_);
    other.conflict_.clear();
    // A moved-to mpz_class swaps: give the source a fresh 0 (which holds no limbs).
    placements_ = std::move(other.placements_);
    other.placements_ = mpz_class();
    shareOf_ = std::move(other.shareOf_);
    other.shareOf_.clear();
    shares_ = std::move(other.shares_);
    other.shares_.clear();
    denominators_ = std::move(other.denominators_);
    other.denominators_.clear();
    statistics_ = std::exchange(other.statistics_, ProbabilityStatistics{});
}

std::size_t MineProbabilities::Index(std::int32_t row, std::int32_t column) const {
    if (row < 0 || row >= rows_ || column < 0 || column >= columns_) {
        throw std::out_of_range("cell " + std::to_string(row + 1) + "," + std::to_string(column + 1) +
                                " is outside the board");
    }
    return static_cast<std::size_t>(row) * static_cast<std::size_t>(columns_) + static_cast<std::size_t>(column);
}

bool MineProbabilities::IsUnknown(std::int32_t row, std::int32_t column) const {
    return shareOf_[Index(row, column)] != kNotUnknown;
}

const MineProbabilities::Share& MineProbabilities::ShareOf(std::int32_t row, std::int32_t column) const {
    const std::int32_t share = shareOf_[Index(row, column)];
    if (share < 0) {
        throw std::out_of_range("cell " + std::to_string(row + 1) + "," + std::to_string(column + 1) +
                                (Consistent() ? " is not an unknown cell" : " has no probability: the board is inconsistent"));
    }
    return shares_[static_cast<std::size_t>(share)];
}

std::int32_t MineProbabilities::ShareIndex(std::int32_t row, std::int32_t column) const {
    return std::max(shareOf_[Index(row, column)], std::int32_t{-1});
}

mpq_class MineProbabilities::Exact(std::int32_t row, std::int32_t column) const {
    const Share& share = ShareOf(row, column);
    mpq_class exact(share.numerator, denominators_[static_cast<std::size_t>(share.denominator)]);
    exact.canonicalize();
    return exact;
}

double MineProbabilities::Probability(std::int32_t row, std::int32_t column) const {
    return ShareOf(row, column).nearest;
}

std::string MineProbabilities::Decimal(std::int32_t row, std::int32_t column, int digits) const {
    const Share& share = ShareOf(row, column);
    return probability::DecimalText(share.numerator, denominators_[static_cast<std::size_t>(share.denominator)],
                                    std::max(digits, 1));
}

std::vector<CellPosition> MineProbabilities::CertainCells(bool one) const {
    std::vector<char> certain(shares_.size(), 0);
    for (std::size_t s = 0; s < shares_.size(); ++s) {
        const Share& share = shares_[s];
        certain[s] = one ? share.numerator == denominators_[static_cast<std::size_t>(share.denominator)]
                         : sgn(share.numerator) == 0;
    }
    std::vector<CellPosition> cells;
    for (std::size_t i = 0; i < shareOf_.size(); ++i) {
        const std::int32_t share = shareOf_[i];
        if (share >= 0 && certain[static_cast<std::size_t>(share)]) {
            cells.push_back({static_cast<std::int32_t>(i / static_cast<std::size_t>(columns_)),
                             static_cast<std::int32_t>(i % static_cast<std::size_t>(columns_))});
        }
    }
    return cells;
}

std::vector<CellPosition> MineProbabilities::SafeCells() const { return CertainCells(false); }
std::vector<CellPosition> MineProbabilities::MineCells() const { return CertainCells(true); }

MineProbabilities ComputeMineProbabilities(const Board& board, const ProbabilityOptions& options) {
    try {
        probability::CheckCellsFitTheBudget(board.RowCount(), board.ColumnCount(), options);
        probability::CellModel model = probability::ReadCellModel(board);
        MineProbabilities result;
        probability::Compute(std::move(model), options, result);
        return result;
    } catch (const std::bad_alloc&) {
        throw MemoryError("out of memory while counting the probabilities");
    }
}

ProbabilityResult Probabilities(const Board& board, const ProbabilityOptions& options) {
    return ComputeMineProbabilities(board, options);
}

MineProbabilities ComputeMineProbabilities(const BoardTexts& board, const ProbabilityOptions& options) {
    probability::CheckCellsFitTheBudget(board.Rows(), board.Columns(), options);
    probability::CellModel model = probability::ReadCellModel(board);
    MineProbabilities result;
    probability::Compute(std::move(model), options, result);
    return result;
}

MineProbabilities ComputeMineProbabilities(const std::string& path, const ProbabilityOptions& options) {
    try {
        const BoardTexts board = ReadBoardTexts(path);
        return ComputeMineProbabilities(board, options);
    } catch (Error& error) {
        error.SetFile(path);
        throw;
    } catch (const std::bad_alloc&) {
        MemoryError error("out of memory while counting the placements");
        error.SetFile(path);
        throw error;
    }
}

}  // namespace brenlow3

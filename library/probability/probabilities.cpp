// The engine: reads the cells, builds the constraints, narrows each
// component by its bounds, counts the open parts, and puts the counts
// together, with or without a mine total, into one exact share per class of
// cells.
#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <sstream>
#include <stdexcept>
#include <utility>

#include "brenlow3/board.hpp"
#include "brenlow3/board_file.hpp"
#include "brenlow3/errors.hpp"
#include "brenlow3/probability.hpp"
#include "bounded_weights.hpp"
#include "cell_model.hpp"
#include "combine.hpp"
#include "constraint_graph.hpp"
#include "engine_tuning.hpp"
#include "exact_text.hpp"
#include "mine_total_check.hpp"
#include "part_count.hpp"
#include "work_guard.hpp"
#include "gmp_memory.hpp"
#include "group_ways.hpp"

namespace brenlow3 {

namespace probability {

class ResultBuilder {
public:
    // Reads model.kinds, so it has to run before Compute() frees that list. IsUnknown() later
    // relies on the marks set here.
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
        result_.model_.reset();
        for (std::int32_t& share : result_.shareOf_) {
            if (share != MineProbabilities::kNotUnknown) share = MineProbabilities::kNoShare;
        }
    }

    void Placements(mpz_class placements) { result_.placements_ = std::move(placements); }

    // The returned index stays valid as the list grows, which a reference to the number would not.
    std::int32_t Denominator(mpz_class denominator) {
        result_.denominators_.push_back(std::move(denominator));
        return static_cast<std::int32_t>(result_.denominators_.size() - 1);
    }

    // `denominator` must be an index that Denominator() has returned. The nearest double is worked
    // out before the numerator is moved away.
    std::int32_t Share(mpz_class numerator, std::int32_t denominator) {
        MineProbabilities::Share share;
        share.nearest = NearestDouble(numerator, result_.denominators_[static_cast<std::size_t>(denominator)]);
        share.numerator = std::move(numerator);
        share.denominator = denominator;
        result_.shares_.push_back(std::move(share));
        return static_cast<std::int32_t>(result_.shares_.size() - 1);
    }

    // A share that the bounds decide: part `part` of the model, its
    // variable `variable`.
    std::int32_t Bounded(const probability::BoundedShare& bounded, std::int32_t part, std::int32_t variable) {
        MineProbabilities::Share share;
        share.denominator = MineProbabilities::kBounded;
        share.nearest = bounded.nearest;
        share.low = bounded.low;
        share.high = bounded.high;
        share.text = bounded.text;
        share.part = part;
        share.variable = variable;
        result_.shares_.push_back(std::move(share));
        return static_cast<std::int32_t>(result_.shares_.size() - 1);
    }

    void Model(std::shared_ptr<const TotalModel> model) { result_.model_ = std::move(model); }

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

struct RangedPart {
    SubProblem part;
    PartRange range;
};

// What a range holds until its part is counted: the sweep's order.
std::size_t BytesOf(const PartRange& range) { return HeapBytes(range.order.capacity() * sizeof(std::int32_t)); }

// Positions are written as row,column counted from 1. With 14 cells and `most` at 12, the text
// lists twelve and ends in " and 2 more".
std::string CellList(const std::vector<CellPosition>& cells, std::size_t most = 12) {
    std::ostringstream text;
    const std::size_t shown = std::min<std::size_t>(cells.size(), most);
    for (std::size_t i = 0; i < shown; ++i) {
        text << (i == 0 ? "" : " ") << cells[i].Row + 1 << ',' << cells[i].Column + 1;
    }
    if (cells.size() > shown) text << " and " << cells.size() - shown << " more";
    return text.str();
}

// `component` holds indices into graph.constraints. Their order is kept, so the caller decides the
// order in which the cells are named.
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
    // Sorting the indices makes the order of the cells independent of how the part lists its
    // constraints.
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
    // In this case the width may well be within kMaxOpenConstraints, say 20, because the number of
    // states ruled the order out. The other branch is for a width above that limit.
    if (error.TooManyStates()) {
        text += "at best " + std::to_string(error.Width()) + " of them open at once, and more than " +
                std::to_string(kMaxStatesInAll) + " states to pass";
    } else {
        text += "at best " + std::to_string(error.Width()) + " of them open at once, more than the " +
                std::to_string(kMaxOpenConstraints) + " a count can hold";
    }
    // The same type is thrown again with the cells named, so a caller can still read the width and
    // the cause from it.
    throw TooWideError(std::move(text), error.Width(), error.TooManyStates());
}

// `model` gives up its cells once the constraints are built: what follows
// needs only its shape.
// What the cell model holds for every cell: its kind and its number.
constexpr std::size_t kModelBytesPerCell = sizeof(CellKind) + sizeof(std::int16_t);
// What the count holds besides for every cell of the board: the result's
// share of it, the graph's group and, while it is built, constraint.
constexpr std::size_t kCountBytesPerCell = 3 * sizeof(std::int32_t);

// The shares of one board, phase by phase: the components, each reduced and
// its parts counted; then the shares of the parts and the free cells,
// without or with a mine total; then each cell's share.
//
// Each component gives its settled groups and its counted parts. The first
// component without a placement ends the work. Settled groups take their
// shares at once: m mines among s cells, C(s, m) ways, m/s a cell. Without a
// total so do the parts, which are independent: a cell's share is its part's
// mined count over its part's total, the placements multiply, and a part
// keeps only its total. With a total the parts are kept whole for the
// combination, and first only ranged: each one's fewest and most mines, so
// that a total out of their reach is found before any count by mine number.
class ShareCount {
public:
    ShareCount(const CellModel& model, const ConstraintGraph& graph, const ProbabilityOptions& options,
               const EngineTuning& tuning, WorkGuard& guard, ResultBuilder& builder)
        : model_(model),
          tuning_(tuning),
          graph_(graph),
          options_(options),
          guard_(guard),
          builder_(builder),
          statistics_(builder.Statistics()),
          tally_(options.MineTotal ? Tally::ByMines : Tally::Total),
          shareOfGroup_(graph.groups.size(), -1) {
        denominatorOfSize_.fill(-1);
        for (auto& row : settledShare_) row.fill(-1);
    }

    // Every component; false when one has no placement (the result says so).
    bool TakeComponents() {
        ReduceScratch scratch(graph_);
        for (std::size_t c = 0; c < graph_.ComponentCount(); ++c) {
            const std::span<const std::int32_t> component = graph_.Component(c);
            guard_.Tick(static_cast<std::uint32_t>(component.size()));
            ReducedComponent reduced = ReduceComponent(graph_, component, scratch, &guard_);
            std::size_t partBytes = 0;
            for (const SubProblem& part : reduced.parts) partBytes += BytesOf(part);
            // The parts are held while they are counted; with a total they
            // are kept to the end.
            if (options_.MineTotal) guard_.Acquire(partBytes);
            const HeldBytes held(guard_, options_.MineTotal ? 0 : partBytes);
            if (!reduced.consistent || !TakeParts(reduced.parts)) {
                RefuseComponent(component);
                return false;
            }
            for (const FixedGroup& f : reduced.fixed) TakeSettled(f);
        }
        statistics_.settledGroups = settledGroups_;
        statistics_.parts = partCount_;
        return true;
    }

    // Without a total: the placements multiply, and a free cell is a mine in
    // half of them.
    void ShareWithoutTotal() {
        std::vector<mpz_class> factors;
        factors.reserve(partTotals_.size() + 2);
        factors.push_back(settledWays_.Product());
        mpz_class freeWays;
        mpz_ui_pow_ui(freeWays.get_mpz_t(), 2, static_cast<unsigned long>(graph_.freeCells));
        factors.push_back(freeWays);
        for (mpz_class& total : partTotals_) factors.push_back(std::move(total));
        FreeMemory(partTotals_);
        guard_.CheckNow();
        builder_.Placements(ProductOf(std::move(factors)));
        guard_.CheckNow();
        if (graph_.freeCells > 0) freeShare_ = builder_.Share(mpz_class(1), builder_.Denominator(mpz_class(2)));
    }

    // With a total: the parts and the free cells combined to that many mines
    // in all; false when no placement has it (the result says so).
    bool ShareWithTotal(std::int64_t total) {
        const std::int64_t marked = graph_.markedMines;
        if (total < marked) {
            builder_.Inconsistent(Inconsistency::MineTotal,
                                  "the mine total " + std::to_string(total) + " is less than the " +
                                      std::to_string(marked) + " mines marked on the board",
                                  {});
            return false;
        }
        if (total > marked + graph_.unknownCells) {
            builder_.Inconsistent(Inconsistency::MineTotal,
                                  "the mine total " + std::to_string(total) + " is more than the " +
                                      std::to_string(marked) + " marked mines and " +
                                      std::to_string(graph_.unknownCells) + " unknown cells together",
                                  {});
            return false;
        }
        if (Ranged()) {
            // The parts' ranges alone may put the total out of reach; else
            // each is counted along the order its range was found in.
            const std::int64_t fewest = marked + settledMines_ + fewestOfParts_;
            const std::int64_t most = marked + settledMines_ + graph_.freeCells + mostOfParts_;
            if (total < fewest || total > most) return TotalOutOfReach(total, fewest, most);
            for (RangedPart& pending : ranged_) {
                const std::size_t orderBytes = BytesOf(pending.range);
                PartCounts counts = CountPartAfterRange(pending.part, std::move(pending.range), tally_, nullptr, &guard_);
                guard_.Release(orderBytes);
                parts_.push_back({std::move(pending.part), std::move(counts)});
            }
            FreeMemory(ranged_);
        }
        const mpz_class settled = settledWays_.Product();
        std::vector<const MinePoly*> polys;
        std::int64_t fewest = marked + settledMines_;
        std::int64_t most = marked + settledMines_ + graph_.freeCells;
        for (const CountedPart& counted : parts_) {
            polys.push_back(&counted.counts.total);
            fewest += counted.counts.total.offset;
            most += counted.counts.total.offset + static_cast<std::int64_t>(counted.counts.total.coef.size()) - 1;
        }
        // Before each product: the stop and the time limit, and room for the
        // product on top of what the count holds (it is let go again as the
        // tree goes on, so it is not kept charged).
        const ProductCheck check = [this](std::uint64_t bytes) {
            guard_.CheckNow();
            guard_.Acquire(static_cast<std::size_t>(bytes));
            guard_.Release(static_cast<std::size_t>(bytes));
        };
        const std::int64_t mines = total - marked - settledMines_;
        {
            std::vector<const PartCounts*> counts;
            counts.reserve(parts_.size());
            for (const CountedPart& counted : parts_) counts.push_back(&counted.counts);
            // The tilt of the bounds comes from the free cells: without
            // them, the exact way.
            if (graph_.freeCells > 0 && ExactWeightBits(counts, graph_.freeCells, mines) >= tuning_.boundedFromBits) {
                BoundedOptions bounded;
                bounded.check = check;
                bounded.keptBits = tuning_.keptBits;
                BoundedCombined combined = CombineWithBounds(counts, graph_.freeCells, mines, bounded);
                if (sgn(combined.total) == 0) return TotalOutOfReach(total, fewest, most);
                // Each part the bounds leave open is counted exactly
                // against all the others: past a few, the exact way down
                // the tree costs less.
                std::size_t open = 0;
                for (const std::vector<BoundedShare>& shares : combined.shares) {
                    open += std::any_of(shares.begin(), shares.end(), [](const BoundedShare& share) {
                        return share.kind == BoundedShare::Kind::Undecided;
                    });
                }
                if (open <= tuning_.mostExactParts) return ShareWithBounds(settled, mines, std::move(combined), check);
            }
        }
        CombineOptions combine;
        combine.commonFactorOut = true;
        combine.check = check;
        Combined combined = CombineWithTotal(polys, graph_.freeCells, mines, combine);
        if (sgn(combined.total) == 0) return TotalOutOfReach(total, fewest, most);
        const std::int32_t denominator = builder_.Denominator(combined.denominator);
        for (std::size_t p = 0; p < parts_.size(); ++p) SharePart(parts_[p], std::move(combined.weights[p]), denominator);
        if (graph_.freeCells > 0) {
            freeShare_ = builder_.Share(combined.freeMined, combined.denominator == combined.total
                                                                ? denominator
                                                                : builder_.Denominator(combined.total));
        }
        builder_.Placements(settled * combined.total);
        return true;
    }

    // Each unknown cell takes the share of its group, or the free cells'.
    void AssignCells(std::size_t cells) {
        for (std::size_t cell = 0; cell < cells; ++cell) {
            guard_.Tick();
            const std::int32_t group = graph_.groupOfCell[cell];
            if (group == kNotUnknown) continue;
            builder_.Assign(cell, group == kFreeCell ? freeShare_ : shareOfGroup_[static_cast<std::size_t>(group)]);
        }
    }

private:
    // No placement has the total (the result says so): false.
    bool TotalOutOfReach(std::int64_t total, std::int64_t fewest, std::int64_t most) {
        const std::string range = fewest == most ? "exactly " + std::to_string(fewest)
                                                 : "from " + std::to_string(fewest) + " to " + std::to_string(most);
        const bool within = total >= fewest && total <= most;
        builder_.Inconsistent(Inconsistency::MineTotal,
                              "no placement that satisfies the numbers has " + std::string(within ? "exactly " : "") +
                                  std::to_string(total) + " mines in all; they have " + range,
                              {});
        return false;
    }

    // The large-board path: the exact count and the shares by bounds
    // (`combined`), the exact fraction only of those that the bounds leave
    // open (part by part); the parts' counts stay with the result, for the
    // exact fractions asked for later.
    bool ShareWithBounds(const mpz_class& settled, std::int64_t mines, BoundedCombined combined,
                         const ProductCheck& check) {
        auto model = std::make_shared<TotalModel>();
        model->freeCells = graph_.freeCells;
        model->mines = mines;
        model->parts.reserve(parts_.size());
        std::vector<std::vector<std::int32_t>> groups(parts_.size());
        for (std::size_t p = 0; p < parts_.size(); ++p) {
            for (const SubProblem::Var& var : parts_[p].part.vars) groups[p].push_back(var.group);
            model->parts.push_back(std::move(parts_[p].counts));
        }
        FreeMemory(parts_);
        std::vector<const PartCounts*> counts;
        counts.reserve(model->parts.size());
        for (const PartCounts& part : model->parts) counts.push_back(&part);
        const std::int32_t whole = builder_.Denominator(combined.total);
        std::int32_t one = -1;
        for (std::size_t p = 0; p < counts.size(); ++p) {
            const std::vector<BoundedShare>& shares = combined.shares[p];
            std::optional<ExactPartShares> exact;
            std::int32_t exactDenominator = -1;
            for (std::size_t v = 0; v < shares.size(); ++v) {
                guard_.Tick();
                const BoundedShare& share = shares[v];
                std::int32_t index = -1;
                if (share.kind == BoundedShare::Kind::Decided) {
                    index = builder_.Bounded(share, static_cast<std::int32_t>(p), static_cast<std::int32_t>(v));
                } else if (share.kind == BoundedShare::Kind::Undecided) {
                    if (!exact) {
                        exact = ExactSharesOfPart(counts, p, graph_.freeCells, mines, check);
                        exactDenominator = builder_.Denominator(exact->denominator);
                    }
                    index = builder_.Share(exact->numerators[v], exactDenominator);
                } else {
                    if (one < 0) one = builder_.Denominator(mpz_class(1));
                    index = builder_.Share(mpz_class(share.kind == BoundedShare::Kind::One ? 1 : 0), one);
                }
                shareOfGroup_[static_cast<std::size_t>(groups[p][v])] = index;
            }
        }
        if (graph_.freeCells > 0) freeShare_ = builder_.Share(combined.freeMined, whole);
        builder_.Placements(settled * combined.total);
        builder_.Model(std::move(model));
        return true;
    }

    // The parts of a component, counted; false when one has no placement.
    bool TakeParts(std::vector<SubProblem>& parts) {
        for (SubProblem& part : parts) {
            CountInfo info;
            if (Ranged()) {
                if (!TakeRange(part, info)) return false;
                continue;
            }
            PartCounts counts;
            try {
                counts = CountPart(part, tally_, &info, &guard_);
            } catch (const TooWideError& error) {
                RefuseWidePart(model_, graph_, part, error);
            }
            Record(part, info);
            if (counts.total.Empty()) return false;
            ++partCount_;
            if (options_.MineTotal) {
                parts_.push_back({std::move(part), std::move(counts)});
                continue;
            }
            guard_.Tick(static_cast<std::uint32_t>(part.vars.size()));
            const std::int32_t denominator = builder_.Denominator(counts.total.coef.front());
            for (std::size_t v = 0; v < part.vars.size(); ++v) {
                MinePoly& mined = counts.mined[v];
                shareOfGroup_[static_cast<std::size_t>(part.vars[v].group)] =
                    builder_.Share(mined.Empty() ? mpz_class(0) : std::move(mined.coef.front()), denominator);
            }
            partTotals_.push_back(std::move(counts.total.coef.front()));
            part = SubProblem{};  // its lists are let go
        }
        return true;
    }

    // What the count (or the range) of a part tells the statistics.
    void Record(const SubProblem& part, const CountInfo& info) {
        statistics_.backtracked += info.backtracked ? 1 : 0;
        statistics_.bigParts += info.big ? 1 : 0;
        statistics_.maxWidth = std::max(statistics_.maxWidth, info.width);
        statistics_.maxStates = std::max(statistics_.maxStates, info.maxStates);
        statistics_.largestPart = std::max(statistics_.largestPart, static_cast<std::int64_t>(part.vars.size()));
    }

    // With a total, before any count by mine number: the part's fewest and
    // most mines, and the order its count will take; false when it has no
    // placement. What is learnt of the part is what its count would tell.
    bool TakeRange(SubProblem& part, CountInfo& info) {
        PartRange range;
        try {
            range = RangeOfPart(part, &info, &guard_);
        } catch (const TooWideError& error) {
            RefuseWidePart(model_, graph_, part, error);
        }
        Record(part, info);
        if (!range.placed) return false;
        ++partCount_;
        fewestOfParts_ += range.fewest;
        mostOfParts_ += range.most;
        guard_.Acquire(BytesOf(range));  // until the part is counted
        ranged_.push_back({std::move(part), std::move(range)});
        return true;
    }

    // The parts are ranged before they are counted.
    bool Ranged() const { return options_.MineTotal && tuning_.rangeFirst; }

    // A group with one possible count: m mines among s cells, one share for
    // every group of the same s and m.
    void TakeSettled(const FixedGroup& f) {
        guard_.Tick();
        const auto size = static_cast<std::size_t>(graph_.groups[static_cast<std::size_t>(f.group)].size);
        const auto mines = static_cast<std::size_t>(f.mines);
        settledWays_.Multiply(probability::kGroupWays[size][mines]);
        settledMines_ += f.mines;
        ++settledGroups_;
        std::int32_t& share = settledShare_[size][mines];
        if (share < 0) {
            std::int32_t& denominator = denominatorOfSize_[size];
            if (denominator < 0) denominator = builder_.Denominator(mpz_class(static_cast<unsigned long>(size)));
            share = builder_.Share(mpz_class(f.mines), denominator);
        }
        shareOfGroup_[static_cast<std::size_t>(f.group)] = share;
    }

    // The shares of a part's groups under a mine total: each group's mined
    // counts weighed by what the rest of the board allows.
    void SharePart(const CountedPart& counted, std::vector<mpz_class> weights, std::int32_t denominator) {
        const std::int32_t offset = counted.counts.total.offset;
        for (std::size_t v = 0; v < counted.part.vars.size(); ++v) {
            const MinePoly& mined = counted.counts.mined[v];
            guard_.Tick(static_cast<std::uint32_t>(mined.coef.size()) + 1);
            mpz_class numerator;
            for (std::size_t j = 0; j < mined.coef.size(); ++j) {
                const auto at = static_cast<std::size_t>(mined.offset - offset) + j;
                mpz_addmul(numerator.get_mpz_t(), mined.coef[j].get_mpz_t(), weights[at].get_mpz_t());
            }
            shareOfGroup_[static_cast<std::size_t>(counted.part.vars[v].group)] =
                builder_.Share(std::move(numerator), denominator);
        }
    }

    // A component without a placement: the result names its numbers.
    void RefuseComponent(std::span<const std::int32_t> component) {
        std::vector<CellPosition> conflict = NumberedCells(model_, graph_, component);
        std::string reason = (conflict.size() == 1 ? "no placement satisfies the number at "
                                                   : "no placement satisfies the numbers at ") +
                             CellList(conflict);
        builder_.Inconsistent(Inconsistency::Numbers, std::move(reason), std::move(conflict));
    }

    const CellModel& model_;  // its shape alone: the cells are let go
    const EngineTuning& tuning_;
    const ConstraintGraph& graph_;
    const ProbabilityOptions& options_;
    WorkGuard& guard_;
    ResultBuilder& builder_;
    ProbabilityStatistics& statistics_;
    const Tally tally_;
    std::vector<std::int32_t> shareOfGroup_;
    SmallFactors settledWays_;
    std::int64_t settledMines_ = 0;
    std::int64_t settledGroups_ = 0;
    std::array<std::int32_t, 9> denominatorOfSize_{};
    std::array<std::array<std::int32_t, 9>, 9> settledShare_{};
    std::vector<CountedPart> parts_;     // with a total
    std::vector<RangedPart> ranged_;     // with a total, before the counts
    std::int64_t fewestOfParts_ = 0;
    std::int64_t mostOfParts_ = 0;
    std::vector<mpz_class> partTotals_;  // without one
    std::int64_t partCount_ = 0;
    std::int32_t freeShare_ = -1;
};

// The count itself. GMP's numbers and temporaries are charged to the
// guard while it runs (GmpMemoryScope), and a count that went past its
// budget fails at its end if it has not failed before.
void Count(CellModel&& model, const ProbabilityOptions& options, const EngineTuning& tuning, WorkGuard& guard,
           MineProbabilities& result);

void Compute(CellModel&& model, const ProbabilityOptions& options, const EngineTuning& tuning,
             MineProbabilities& result) {
    WorkGuard guard(options);
    const GmpMemoryScope charged(guard);
    Count(std::move(model), options, tuning, guard, result);
    guard.CheckMemory();
}

void Count(CellModel&& model, const ProbabilityOptions& options, const EngineTuning& tuning, WorkGuard& guard,
           MineProbabilities& result) {
    guard.CheckNow();
    guard.Acquire(model.kinds.size() * (kModelBytesPerCell + kCountBytesPerCell));
    ResultBuilder builder(model, result);
    const ConstraintGraph graph = BuildConstraintGraph(model, &guard);
    guard.Acquire(ListBytesOf(graph));  // kept to the end of the count
    const std::size_t cells = model.kinds.size();
    FreeMemory(model.kinds);
    FreeMemory(model.numbers);
    guard.CheckNow();
    ProbabilityStatistics& statistics = builder.Statistics();
    statistics.groups = static_cast<std::int64_t>(graph.groups.size());
    statistics.components = static_cast<std::int64_t>(graph.ComponentCount());
    ShareCount count(model, graph, options, tuning, guard, builder);
    if (!count.TakeComponents()) return;
    if (!options.MineTotal) {
        count.ShareWithoutTotal();
    } else if (!count.ShareWithTotal(*options.MineTotal)) {
        return;
    }
    count.AssignCells(cells);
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

MineProbabilities ComputeMineProbabilitiesTuned(const Board& board, const ProbabilityOptions& options,
                                                const EngineTuning& tuning) {
    try {
        CheckMineTotal(options.MineTotal, board.RowCount(), board.ColumnCount());
        CheckCellsFitTheBudget(board.RowCount(), board.ColumnCount(), options);
        CellModel model = ReadCellModel(board);
        MineProbabilities result;
        Compute(std::move(model), options, tuning, result);
        return result;
    } catch (const std::bad_alloc&) {
        throw MemoryError("out of memory while counting the probabilities");
    }
}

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
    model_ = std::move(other.model_);
    statistics_ = std::exchange(other.statistics_, ProbabilityStatistics{});
}

// Cells are stored row by row. Both factors are widened before the multiplication, so the index of
// a large board is not worked out in 32 bits. The failure text counts from 1.
std::size_t MineProbabilities::Index(std::int32_t row, std::int32_t column) const {
    if (row < 0 || row >= rows_ || column < 0 || column >= columns_) {
        throw std::out_of_range("cell " + std::to_string(row + 1) + "," + std::to_string(column + 1) +
                                " is outside the board");
    }
    return static_cast<std::size_t>(row) * static_cast<std::size_t>(columns_) + static_cast<std::size_t>(column);
}

// Stays true for the unknown cells of an inconsistent board, although ShareOf() fails on them.
bool MineProbabilities::IsUnknown(std::int32_t row, std::int32_t column) const {
    return shareOf_[Index(row, column)] != kNotUnknown;
}

// A negative entry is a mark, not an index. On an inconsistent board the second text is used even
// for a cell that is not unknown.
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

mpq_class MineProbabilities::ExactOf(const Share& share) const {
    mpq_class exact;
    if (share.denominator == kBounded) {
        probability::ExactPartShares shares = model_->ExactShares(static_cast<std::size_t>(share.part));
        exact = mpq_class(shares.numerators[static_cast<std::size_t>(share.variable)], shares.denominator);
    } else {
        exact = mpq_class(share.numerator, denominators_[static_cast<std::size_t>(share.denominator)]);
    }
    exact.canonicalize();
    return exact;
}

std::vector<mpq_class> MineProbabilities::ShareFractions() const {
    std::vector<mpq_class> fractions;
    if (!Consistent()) return fractions;
    fractions.reserve(shares_.size());
    std::vector<probability::ExactPartShares> all;
    for (const Share& share : shares_) {
        if (share.denominator != kBounded) {
            fractions.push_back(ExactOf(share));
            continue;
        }
        if (all.empty()) all = model_->AllExactShares();
        const probability::ExactPartShares& part = all[static_cast<std::size_t>(share.part)];
        mpq_class exact(part.numerators[static_cast<std::size_t>(share.variable)], part.denominator);
        exact.canonicalize();
        fractions.push_back(std::move(exact));
    }
    return fractions;
}

mpq_class MineProbabilities::Exact(std::int32_t row, std::int32_t column) const {
    return ExactOf(ShareOf(row, column));
}

double MineProbabilities::Probability(std::int32_t row, std::int32_t column) const {
    return ShareOf(row, column).nearest;
}

std::string MineProbabilities::Decimal(std::int32_t row, std::int32_t column, int digits) const {
    const Share& share = ShareOf(row, column);
    digits = std::max(digits, 1);
    if (share.denominator != kBounded) {
        return probability::DecimalText(share.numerator, denominators_[static_cast<std::size_t>(share.denominator)],
                                        digits);
    }
    // A bounded share lies strictly between 0 and 1, within low..high: the
    // text of both is the text of every value between them.
    if (digits == static_cast<int>(share.text.size()) - 2) return std::string(share.text.begin(), share.text.end());
    if (share.low > 0.0 && share.high < 1.0) {
        const mpq_class low(share.low);
        const mpq_class high(share.high);
        std::string text = probability::DecimalText(low.get_num(), low.get_den(), digits);
        if (text == probability::DecimalText(high.get_num(), high.get_den(), digits)) return text;
    }
    const mpq_class exact = ExactOf(share);
    return probability::DecimalText(exact.get_num(), exact.get_den(), digits);
}

std::vector<CellPosition> MineProbabilities::CertainCells(bool one) const {
    std::vector<char> certain(shares_.size(), 0);
    for (std::size_t s = 0; s < shares_.size(); ++s) {
        const Share& share = shares_[s];
        // A bounded share is never 0 or 1.
        if (share.denominator == kBounded) continue;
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
    return probability::ComputeMineProbabilitiesTuned(board, options, probability::EngineTuning{});
}

ProbabilityResult Probabilities(const Board& board, const ProbabilityOptions& options) {
    return ComputeMineProbabilities(board, options);
}

MineProbabilities ComputeMineProbabilities(const BoardTexts& board, const ProbabilityOptions& options) {
    probability::CheckMineTotal(options.MineTotal, board.Rows(), board.Columns());
    probability::CheckCellsFitTheBudget(board.Rows(), board.Columns(), options);
    probability::CellModel model = probability::ReadCellModel(board);
    MineProbabilities result;
    probability::Compute(std::move(model), options, probability::EngineTuning{}, result);
    return result;
}

MineProbabilities ComputeMineProbabilities(const std::string& path, const ProbabilityOptions& options) {
    try {
        const BoardTexts board = ReadBoardTexts(path);
        return ComputeMineProbabilities(board, options);
    } catch (Error& error) {
        // The file is set on the caught object itself and `throw;` passes that object on, so a
        // more specific error type reaches the caller unchanged.
        error.SetFile(path);
        throw;
    } catch (const std::bad_alloc&) {
        MemoryError error("out of memory while counting the placements");
        error.SetFile(path);
        throw error;
    }
}

}  // namespace brenlow3

/*
 * Works out, for the unknown cells of a position, the chance that each is a mine and whether that
 * is already certain. Unknown cells beside open numbers are split into components that share no
 * number, and cells with the same numbers are merged into groups. Each component is then counted
 * alone by its number of mines, by enumeration, from a cache or through the library's engine, and
 * the counts are joined with each other and with the cells off the frontier under the mine total.
 * Chances come from scaled doubles, certainties from whole counts. The working arrays are flat,
 * addressed by begin offsets and rebuilt by each Compute, so the queries at the end answer for the
 * latest call and need it made first.
 */
#include "frontier_probabilities.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>

#include "brenlow3/board.hpp"
#include "brenlow3/errors.hpp"
#include "brenlow3/probability.hpp"
#include "probability/group_ways.hpp"

namespace brenlow3::play {
namespace {

// Fills the unused places of a signature and marks its end. It is larger than any constraint index
// in use, so it sorts last.
constexpr std::int32_t kNoSignature = std::numeric_limits<std::int32_t>::max();
// A cell has at most eight neighbours, so at most eight numbers can touch it.
constexpr std::size_t kSignatureWidth = 8;
// Past this many operations the exact combination gives way to the density.
constexpr double kCombineBudget = 4.0e6;
// Seconds the library's engine may take on one component.
constexpr double kEngineSeconds = 2.0;

// Turns a signed index into a container index. The index must not be negative: -1 would become a
// huge one.
template <class T>
std::size_t At(T index) {
    return static_cast<std::size_t>(index);
}

// The convolution of a (length la) and the k = lo..hi values of b into out,
// scaled so that its largest value is 1.
void Convolve(const double* a, std::size_t la, const double* b, std::size_t lb, std::vector<double>& out) {
    // The result is appended, so one vector can hold a chain of convolutions. Growing it may move
    // its storage, so a and b must not point into out; both lengths must be at least 1.
    const std::size_t begin = out.size();
    out.resize(begin + la + lb - 1, 0.0);
    double* result = out.data() + begin;
    for (std::size_t i = 0; i < la; ++i) {
        if (a[i] == 0.0) continue;
        for (std::size_t j = 0; j < lb; ++j) result[i + j] += a[i] * b[j];
    }
    // Without this scaling a long chain of products could leave the range of a double. The lost
    // factor does no harm because callers use ratios within one result. For example 1,2 with 1,1
    // gives 1,3,2 and is stored as 1/3, 1, 2/3.
    double largest = 0.0;
    for (std::size_t i = 0; i < la + lb - 1; ++i) largest = std::max(largest, result[i]);
    // An all-zero result stays zero instead of being divided by zero.
    if (largest > 0.0)
        for (std::size_t i = 0; i < la + lb - 1; ++i) result[i] /= largest;
}

// The yes-or-no form of Convolve: entry s is set when some i + j = s has both inputs set. It
// involves no rounding, so certainties can rest on it. It appends to out under the same rule about
// storage.
void ConvolveSupport(const std::uint8_t* a, std::size_t la, const std::uint8_t* b, std::size_t lb,
                     std::vector<std::uint8_t>& out) {
    const std::size_t begin = out.size();
    out.resize(begin + la + lb - 1, 0);
    std::uint8_t* result = out.data() + begin;
    for (std::size_t i = 0; i < la; ++i) {
        if (!a[i]) continue;
        for (std::size_t j = 0; j < lb; ++j) result[i + j] |= b[j];
    }
}

}  // namespace

// Returns false when the numbers, or the numbers with the mine total, admit no placement; the
// results are then not to be read.
bool FrontierProbabilities::Compute(PositionKnowledge& knowledge) {
    // The pointer is kept, not a copy: Probability and CertaintyOf read cell states through it, so
    // the knowledge must outlive those calls.
    knowledge_ = &knowledge;
    const auto cellCount = At(knowledge.CellCount());
    // The arrays by cell are refilled when the cell count changes and otherwise kept from call to
    // call. An entry counts as visited when its stamp equals the current one, which saves clearing
    // the whole board each time.
    if (stampOf_.size() != cellCount) {
        stampOf_.assign(cellCount, 0);
        groupOf_.assign(cellCount, -1);
        constraintOf_.assign(cellCount, -1);
        stamp_ = 0;
    }
    // When the counter comes round to 0, stamps left from long ago could match new ones, so they
    // are wiped and counting restarts at 1.
    if (++stamp_ == 0) {
        std::fill(stampOf_.begin(), stampOf_.end(), 0);
        stamp_ = 1;
    }
    components_.clear();
    groups_.clear();
    cells_.clear();
    constraints_.clear();
    constraintCells_.clear();
    constraintGroups_.clear();
    // Starts with a 0 so that the constraints of group g are the range from entry g to entry g +
    // 1, the last group included.
    groupConstraintBegin_.assign(1, 0);
    groupConstraints_.clear();
    totals_.clear();
    normal_.clear();
    groupCountBegin_.clear();
    groupMines_.clear();
    outside_.clear();
    engineMines_.clear();
    leafWeight_.clear();
    leafMines_.clear();
    leafOffset_.clear();
    leafGroups_.clear();
    leafCounts_.clear();
    approximate_ = false;

    FindComponents(knowledge);
    for (std::size_t c = 0; c < components_.size(); ++c) {
        const auto component = static_cast<std::int32_t>(c);
        // A component too large to enumerate falls back on the engine, which also sets its method,
        // so Combine finds a method for each component.
        if (!Enumerate(component)) CountWithEngine(knowledge, component);
    }
    return Combine(knowledge);
}

// Floods outwards from a number to its unknown cells, from those to their other numbers, and so
// on; whatever is reached forms one component. Stamps mark both kinds of cell, so none is entered
// twice. Two components share no number and are linked through the mine total alone.
void FrontierProbabilities::FindComponents(PositionKnowledge& knowledge) {
    for (const std::int32_t start : knowledge.Boundary()) {
        if (stampOf_[At(start)] == stamp_) continue;
        const auto constraintBegin = static_cast<std::int32_t>(constraints_.size());
        work_.clear();
        auto addConstraint = [&](std::int32_t cell) {
            stampOf_[At(cell)] = stamp_;
            constraintOf_[At(cell)] = static_cast<std::int32_t>(constraints_.size());
            constraints_.push_back({knowledge.MissingMines(cell), 0, 0});
            constraintCells_.push_back(cell);
        };
        addConstraint(start);
        // The list of constraints is its own queue and grows while the loop runs, hence the index
        // and the size read again at each turn. The number's cell is copied out because the vector
        // may move.
        for (std::size_t next = At(constraintBegin); next < constraints_.size(); ++next) {
            const std::int32_t open = constraintCells_[next];
            knowledge.ForEachNeighbour(open, [&](std::int32_t cell) {
                if (knowledge.State(cell) != Knowledge::Unknown || stampOf_[At(cell)] == stamp_) return;
                stampOf_[At(cell)] = stamp_;
                work_.push_back(cell);
                knowledge.ForEachNeighbour(cell, [&](std::int32_t other) {
                    if (knowledge.State(other) == Knowledge::Open && stampOf_[At(other)] != stamp_)
                        addConstraint(other);
                });
            });
        }
        components_.emplace_back();
        BuildGroups(knowledge, static_cast<std::int32_t>(components_.size() - 1), constraintBegin,
                    static_cast<std::int32_t>(constraints_.size()));
    }
}

// Merges the cells in work_ that touch exactly the same numbers. Such cells are interchangeable,
// so only how many of them are mines matters: three of them give 4 choices (0 to 3 mines) instead
// of 8 arrangements. The groups, their cells and their links to the constraints are appended as
// contiguous ranges, which the later steps rely on.
void FrontierProbabilities::BuildGroups(PositionKnowledge& knowledge, std::int32_t component,
                                        std::int32_t constraintBegin, std::int32_t constraintEnd) {
    // Each cell's signature: its numbered neighbours, in increasing order.
    signature_.assign(work_.size() * kSignatureWidth, kNoSignature);
    for (std::size_t i = 0; i < work_.size(); ++i) {
        std::int32_t* signature = signature_.data() + i * kSignatureWidth;
        std::size_t used = 0;
        knowledge.ForEachNeighbour(work_[i], [&](std::int32_t other) {
            // The constraint index is set for each of these numbers, because FindComponents added
            // the open neighbours of a cell as soon as it reached the cell.
            if (knowledge.State(other) == Knowledge::Open) signature[used++] = constraintOf_[At(other)];
        });
        std::sort(signature, signature + used);
    }
    // Holds positions in work_, not cells, so that a position also finds the signature.
    sortedCells_.resize(work_.size());
    for (std::size_t i = 0; i < work_.size(); ++i) sortedCells_[i] = static_cast<std::int32_t>(i);
    auto signatureOf = [&](std::int32_t i) { return signature_.data() + At(i) * kSignatureWidth; };
    // Sorting puts equal signatures side by side, so comparing with the previous one is enough to
    // tell where a new group starts.
    std::sort(sortedCells_.begin(), sortedCells_.end(), [&](std::int32_t a, std::int32_t b) {
        return std::lexicographical_compare(signatureOf(a), signatureOf(a) + kSignatureWidth, signatureOf(b),
                                            signatureOf(b) + kSignatureWidth);
    });

    FrontierComponent& record = components_[At(component)];
    record.GroupBegin = static_cast<std::int32_t>(groups_.size());
    record.CellCount = static_cast<std::int32_t>(work_.size());
    const std::size_t pairsBegin = constraintGroups_.size();
    for (std::size_t i = 0; i < sortedCells_.size(); ++i) {
        const std::int32_t* signature = signatureOf(sortedCells_[i]);
        const bool fresh = i == 0 || !std::equal(signature, signature + kSignatureWidth, signatureOf(sortedCells_[i - 1]));
        if (fresh) {
            const auto group = static_cast<std::int32_t>(groups_.size());
            groups_.push_back({component, static_cast<std::int32_t>(cells_.size()), 0, 0.0, Certainty::None});
            for (std::size_t s = 0; s < kSignatureWidth && signature[s] != kNoSignature; ++s) {
                groupConstraints_.push_back(signature[s]);
                constraintGroups_.push_back(group);  // placed below by constraint
            }
            // Written after the group's constraints are appended, so it closes this group's range
            // and opens the next.
            groupConstraintBegin_.push_back(static_cast<std::int32_t>(groupConstraints_.size()));
        }
        const std::int32_t cell = work_[At(sortedCells_[i])];
        groupOf_[At(cell)] = static_cast<std::int32_t>(groups_.size() - 1);
        cells_.push_back(cell);
        ++groups_.back().Size;
    }
    record.GroupCount = static_cast<std::int32_t>(groups_.size()) - record.GroupBegin;

    record.ConstraintBegin = constraintBegin;
    record.ConstraintEnd = constraintEnd;

    // The groups of each constraint, in the slots just made (one per pair).
    for (std::int32_t g = record.GroupBegin; g < static_cast<std::int32_t>(groups_.size()); ++g)
        for (std::int32_t p = groupConstraintBegin_[At(g)]; p < groupConstraintBegin_[At(g) + 1]; ++p)
            ++constraints_[At(groupConstraints_[At(p)])].GroupCount;
    // A counting sort: the counts become start offsets, then GroupCount restarts at 0 to serve as
    // the write position below, and ends at the count again. With counts 2, 1, 3 and a first slot
    // of 10, the starts are 10, 12 and 13.
    auto begin = static_cast<std::int32_t>(pairsBegin);
    for (std::int32_t c = constraintBegin; c < constraintEnd; ++c) {
        constraints_[At(c)].GroupBegin = begin;
        begin += constraints_[At(c)].GroupCount;
        constraints_[At(c)].GroupCount = 0;
    }
    for (std::int32_t g = record.GroupBegin; g < static_cast<std::int32_t>(groups_.size()); ++g)
        for (std::int32_t p = groupConstraintBegin_[At(g)]; p < groupConstraintBegin_[At(g) + 1]; ++p) {
            Constraint& constraint = constraints_[At(groupConstraints_[At(p)])];
            constraintGroups_[At(constraint.GroupBegin + constraint.GroupCount++)] = g;
        }
}

// Counts the placements of one component for each number of mines k: how many there are, and how
// many mines each group holds summed over them. Returns false when the work or a 64-bit count goes
// out of bounds, and the caller must then use CountWithEngine.
bool FrontierProbabilities::Enumerate(std::int32_t component) {
    FrontierComponent& record = components_[At(component)];
    const std::int32_t groupCount = record.GroupCount;
    std::int32_t maxMines = 0;
    for (std::int32_t g = 0; g < groupCount; ++g) maxMines += groups_[At(record.GroupBegin + g)].Size;
    record.MaxMines = maxMines;
    // These ranges are made before any early return because CountWithEngine clears the component's
    // part of totals_ and Combine walks the arrays by the same offsets.
    record.CountBegin = static_cast<std::int32_t>(totals_.size());
    totals_.resize(totals_.size() + At(maxMines) + 1, 0);
    normal_.resize(totals_.size(), 0.0);
    outside_.resize(totals_.size(), 0.0);
    // Values of an earlier call may remain here; SettleCertainties writes the range of each
    // enumerated component before it is read.
    allowed_.resize(totals_.size(), 0);
    engineMines_.resize(components_.size(), 0.0);
    // Computed in doubles so that the product cannot overflow an integer. For example 1500 groups
    // over 3000 cells need 1500 x 3001 = 4,501,500 counts and are refused.
    const double countCells = static_cast<double>(groupCount) * static_cast<double>(maxMines + 1);
    if (countCells > 4.0e6) return false;  // even the counts would not fit in bounds
    for (std::int32_t g = 0; g < groupCount; ++g) {
        // A component refused above stored no offsets, so the resize also fills the gap it left. A
        // plain append would put later offsets under the wrong groups.
        if (groupCountBegin_.size() <= At(record.GroupBegin + g)) groupCountBegin_.resize(At(record.GroupBegin + g) + 1);
        groupCountBegin_[At(record.GroupBegin + g)] = static_cast<std::int32_t>(groupMines_.size());
        groupMines_.resize(groupMines_.size() + At(maxMines) + 1, 0);
    }

    // Fills key_, which must stay unchanged until PutInCache stores it.
    DescribeComponent(component);
    const std::uint64_t hash = ComponentCache::HashOf(key_);
    if (const CachedComponent* entry = cache_.Find(hash, key_)) return TakeFromCache(component, *entry);

    // The order of the groups: each next to the ones before where it can be,
    // so that the numbers bound the choices early.
    order_.clear();
    value_.assign(At(groupCount), 0);
    std::vector<std::uint8_t>& seen = value_;  // reused: value_ is set again below
    for (std::int32_t first = 0; first < groupCount; ++first) {
        if (seen[At(first)]) continue;
        seen[At(first)] = 1;
        order_.push_back(first);
        // order_ is both the result and the queue, starting at the group just added. It holds
        // group numbers local to the component, counted from GroupBegin.
        for (std::size_t next = order_.size() - 1; next < order_.size(); ++next) {
            const std::int32_t g = record.GroupBegin + order_[next];
            for (std::int32_t p = groupConstraintBegin_[At(g)]; p < groupConstraintBegin_[At(g) + 1]; ++p) {
                const Constraint& constraint = constraints_[At(groupConstraints_[At(p)])];
                for (std::int32_t q = 0; q < constraint.GroupCount; ++q) {
                    const std::int32_t other = constraintGroups_[At(constraint.GroupBegin + q)] - record.GroupBegin;
                    if (!seen[At(other)]) {
                        seen[At(other)] = 1;
                        order_.push_back(other);
                    }
                }
            }
        }
    }
    std::fill(value_.begin(), value_.end(), 0);
    // Constraint indices run over the whole position, so the arrays are sized for all of them, but
    // only the entries of this component are reset.
    sum_.resize(constraints_.size());
    capacity_.resize(constraints_.size());
    for (std::int32_t g = 0; g < groupCount; ++g) {
        const std::int32_t group = record.GroupBegin + g;
        for (std::int32_t p = groupConstraintBegin_[At(group)]; p < groupConstraintBegin_[At(group) + 1]; ++p) {
            sum_[At(groupConstraints_[At(p)])] = 0;
            capacity_[At(groupConstraints_[At(p)])] = 0;
        }
    }
    // Two values per number steer the descent: sum_ is the mines already placed beside it,
    // capacity_ the cells of its groups still undecided. A number beside groups of 2 and 3 cells
    // starts with sum 0 and capacity 5.
    for (std::int32_t g = 0; g < groupCount; ++g) {
        const std::int32_t group = record.GroupBegin + g;
        for (std::int32_t p = groupConstraintBegin_[At(group)]; p < groupConstraintBegin_[At(group) + 1]; ++p)
            capacity_[At(groupConstraints_[At(p)])] += groups_[At(group)].Size;
    }

    // Descend reads these fields instead of taking them as arguments; they must be set for this
    // component before the first call.
    groupBase_ = record.GroupBegin;
    countBase_ = record.CountBegin;
    width_ = groupCount;
    steps_ = 0;
    failed_ = false;
    record.LeafBegin = static_cast<std::int32_t>(leafCounts_.size());
    const std::size_t leafGroupsBegin = leafGroups_.size();
    // Cuts the leaf arrays back to where this component began, so that the leaves of earlier
    // components stay in place.
    auto dropLeaves = [&] {
        leafCounts_.resize(At(record.LeafBegin));
        leafMines_.resize(At(record.LeafBegin));
        leafOffset_.resize(At(record.LeafBegin));
        leafGroups_.resize(leafGroupsBegin);
        record.LeafCount = 0;
    };
    // The leaf budget is shared by all components of the position, not given to each.
    keepLeaves_ = static_cast<std::int32_t>(leafCounts_.size()) < kLeafBudget;
    Descend(0, 1, 0);
    // Some tallies may be half filled here. They are not used: the method stays other than
    // enumerated, and the leaves already stored are removed.
    if (failed_) {
        dropLeaves();
        return false;
    }
    // Descend may have turned keepLeaves_ off midway, which leaves a partial list. The counts are
    // complete all the same, so the component still counts as enumerated and is cached without
    // leaves.
    record.LeafCount = static_cast<std::int32_t>(leafCounts_.size()) - record.LeafBegin;
    record.LeavesKept = keepLeaves_;
    if (!keepLeaves_) dropLeaves();  // too many to keep: none of this component's are
    PutInCache(component);
    record.Method = CountMethod::Enumerated;
    return true;
}

// Writes all that the count depends on as one flat list of integers. Lengths come before the lists
// they measure, so two different components cannot give the same list. Constraints are numbered
// from the component's own start, so it is recognised even when it comes at another place among
// the components; cells keep their board index.
void FrontierProbabilities::DescribeComponent(std::int32_t component) {
    const FrontierComponent& record = components_[At(component)];
    key_.clear();
    key_.push_back(record.GroupCount);
    key_.push_back(record.ConstraintEnd - record.ConstraintBegin);
    for (std::int32_t c = record.ConstraintBegin; c < record.ConstraintEnd; ++c) {
        key_.push_back(constraintCells_[At(c)]);
        key_.push_back(constraints_[At(c)].Missing);
    }
    for (std::int32_t g = record.GroupBegin; g < record.GroupBegin + record.GroupCount; ++g) {
        const FrontierGroup& group = groups_[At(g)];
        key_.push_back(group.Size);
        for (std::int32_t i = group.CellBegin; i < group.CellBegin + group.Size; ++i) key_.push_back(cells_[At(i)]);
        key_.push_back(groupConstraintBegin_[At(g) + 1] - groupConstraintBegin_[At(g)]);
        for (std::int32_t p = groupConstraintBegin_[At(g)]; p < groupConstraintBegin_[At(g) + 1]; ++p)
            key_.push_back(groupConstraints_[At(p)] - record.ConstraintBegin);
    }
}

// Copies a stored count into the ranges Enumerate has just made. An equal key means equal group
// sizes, hence the same MaxMines and the same row width. The mines by group are stored as rows:
// with width 4, group 2 takes entries 8 to 11.
bool FrontierProbabilities::TakeFromCache(std::int32_t component, const CachedComponent& entry) {
    FrontierComponent& record = components_[At(component)];
    const auto width = At(record.MaxMines) + 1;
    std::copy(entry.Totals.begin(), entry.Totals.end(), totals_.begin() + record.CountBegin);
    for (std::int32_t g = 0; g < record.GroupCount; ++g)
        std::copy(entry.GroupMines.begin() + static_cast<std::ptrdiff_t>(At(g) * width),
                  entry.GroupMines.begin() + static_cast<std::ptrdiff_t>((At(g) + 1) * width),
                  groupMines_.begin() + groupCountBegin_[At(record.GroupBegin + g)]);
    record.LeafBegin = static_cast<std::int32_t>(leafCounts_.size());
    const auto leaves = static_cast<std::int32_t>(entry.LeafCounts.size());
    // Leaves are taken whole or not at all. If they would pass the shared budget, the component is
    // used with its counts alone.
    record.LeavesKept = entry.LeavesKept && record.LeafBegin + leaves <= kLeafBudget;
    record.LeafCount = record.LeavesKept ? leaves : 0;
    if (record.LeavesKept) {
        // The offsets are rebased on the present end of leafGroups_, so they must be worked out
        // before the block is appended; afterwards they would all lie too far on.
        for (std::int32_t leaf = 0; leaf < leaves; ++leaf)
            leafOffset_.push_back(static_cast<std::int32_t>(leafGroups_.size() + At(leaf) * At(record.GroupCount)));
        leafGroups_.insert(leafGroups_.end(), entry.LeafGroups.begin(), entry.LeafGroups.end());
        leafCounts_.insert(leafCounts_.end(), entry.LeafCounts.begin(), entry.LeafCounts.end());
        leafMines_.insert(leafMines_.end(), entry.LeafMines.begin(), entry.LeafMines.end());
    }
    record.Method = CountMethod::Enumerated;
    return true;
}

// Stores the component under the key left by DescribeComponent. It must run after Enumerate has
// settled the leaves, because LeavesKept and the leaf range are copied as they stand.
void FrontierProbabilities::PutInCache(std::int32_t component) {
    const FrontierComponent& record = components_[At(component)];
    CachedComponent& entry = cache_.Next();
    entry.Hash = ComponentCache::HashOf(key_);
    entry.Key = key_;
    entry.MaxMines = record.MaxMines;
    const auto width = At(record.MaxMines) + 1;
    entry.Totals.assign(totals_.begin() + record.CountBegin, totals_.begin() + record.CountBegin + static_cast<std::ptrdiff_t>(width));
    entry.GroupMines.resize(width * At(record.GroupCount));
    for (std::int32_t g = 0; g < record.GroupCount; ++g)
        std::copy(groupMines_.begin() + groupCountBegin_[At(record.GroupBegin + g)],
                  groupMines_.begin() + groupCountBegin_[At(record.GroupBegin + g)] + static_cast<std::ptrdiff_t>(width),
                  entry.GroupMines.begin() + static_cast<std::ptrdiff_t>(At(g) * width));
    entry.LeavesKept = record.LeavesKept;
    // Cleared before the test below, so that a component without kept leaves leaves none in the
    // entry.
    entry.LeafGroups.clear();
    entry.LeafCounts.clear();
    entry.LeafMines.clear();
    if (record.LeavesKept && record.LeafCount > 0) {
        // The leaves of a component lie one after another, GroupCount values each, so the first
        // offset and the count give the whole block.
        const auto first = At(leafOffset_[At(record.LeafBegin)]);
        entry.LeafGroups.assign(leafGroups_.begin() + static_cast<std::ptrdiff_t>(first),
                                leafGroups_.begin() + static_cast<std::ptrdiff_t>(first + At(record.LeafCount) * At(record.GroupCount)));
        entry.LeafCounts.assign(leafCounts_.begin() + record.LeafBegin, leafCounts_.begin() + record.LeafBegin + record.LeafCount);
        entry.LeafMines.assign(leafMines_.begin() + record.LeafBegin, leafMines_.begin() + record.LeafBegin + record.LeafCount);
    }
}

// Chooses the number of mines of one group after another, in the order of order_. The weight is
// the number of ways to place the mines inside the groups chosen so far, the product of the ways
// of each, so a finished choice stands for that many placements. Failure is passed up through
// failed_, which the callers look at instead of the result.
bool FrontierProbabilities::Descend(std::int32_t depth, std::uint64_t weight, std::int32_t mines) {
    if (++steps_ > kStepBudget) {
        failed_ = true;
        return false;
    }
    // All groups are chosen and each number beside them is met exactly, by the bounds further
    // down, so nothing is checked here.
    if (depth == width_) {
        std::uint64_t& total = totals_[At(countBase_ + mines)];
        if (__builtin_add_overflow(total, weight, &total)) {
            failed_ = true;
            return false;
        }
        // Adds the mines of each group over the placements of this choice. For a lone group of 3
        // cells with 2 mines the weight is 3 and 6 is added; 6 mines over 3 placements of 3 cells
        // is a chance of 2/3.
        for (std::int32_t g = 0; g < width_; ++g) {
            const std::uint8_t x = value_[At(g)];
            if (x == 0) continue;
            std::uint64_t add = 0;
            std::uint64_t& count = groupMines_[At(groupCountBegin_[At(groupBase_ + g)] + mines)];
            if (__builtin_mul_overflow(weight, static_cast<std::uint64_t>(x), &add) ||
                __builtin_add_overflow(count, add, &count)) {
                failed_ = true;
                return false;
            }
        }
        if (keepLeaves_) {
            // Past the budget the leaves stop being stored but the counting goes on; Enumerate
            // removes the ones already stored.
            if (static_cast<std::int32_t>(leafCounts_.size()) >= kLeafBudget) {
                keepLeaves_ = false;
            } else {
                // The values are stored in the order of the component's groups, not in the order
                // they were chosen.
                leafOffset_.push_back(static_cast<std::int32_t>(leafGroups_.size()));
                leafGroups_.insert(leafGroups_.end(), value_.begin(), value_.begin() + width_);
                leafCounts_.push_back(weight);
                leafMines_.push_back(mines);
            }
        }
        return true;
    }
    const std::int32_t local = order_[At(depth)];
    const std::int32_t group = groupBase_ + local;
    const std::int32_t size = groups_[At(group)].Size;
    const std::int32_t pBegin = groupConstraintBegin_[At(group)];
    const std::int32_t pEnd = groupConstraintBegin_[At(group) + 1];
    std::int32_t low = 0;
    std::int32_t high = size;
    // Each number narrows the choice: the group must supply what the other undecided cells cannot
    // hold, and no more than is still needed. With 3 mines needed, capacity 4 and a group of 2,
    // the others hold at most 2, so x runs from 1 to 2. For the last group of a number the others
    // hold 0, which forces x to the exact need. When low exceeds high, the branch ends.
    for (std::int32_t p = pBegin; p < pEnd; ++p) {
        const auto c = At(groupConstraints_[At(p)]);
        const std::int32_t need = constraints_[c].Missing - sum_[c];
        low = std::max(low, need - (capacity_[c] - size));
        high = std::min(high, need);
    }
    // Taken off after the bounds are read, since they expect the group's own cells to be in the
    // capacity, and given back after the loop.
    for (std::int32_t p = pBegin; p < pEnd; ++p) capacity_[At(groupConstraints_[At(p)])] -= size;
    for (std::int32_t x = low; x <= high; ++x) {
        for (std::int32_t p = pBegin; p < pEnd; ++p) sum_[At(groupConstraints_[At(p)])] += x;
        value_[At(local)] = static_cast<std::uint8_t>(x);
        std::uint64_t next = 0;
        // A group's cells all touch one same number, so its size is at most 8, which keeps the
        // table index and the 8-bit value small. A product beyond 64 bits ends the whole count
        // rather than wrapping round.
        const bool fits = !__builtin_mul_overflow(weight, probability::kGroupWays[At(size)][At(x)], &next);
        if (!fits) failed_ = true;
        if (fits) Descend(depth + 1, next, mines + x);
        // Undone before the test for failure, so that sum_ is restored on both paths.
        for (std::int32_t p = pBegin; p < pEnd; ++p) sum_[At(groupConstraints_[At(p)])] -= x;
        if (failed_) break;
    }
    value_[At(local)] = 0;
    for (std::int32_t p = pBegin; p < pEnd; ++p) capacity_[At(groupConstraints_[At(p)])] += size;
    return !failed_;
}

// Values a component that enumeration gave up, using its numbers alone and not the mine total. If
// the engine gives no result either, the cells get an average share. It yields chances and an
// expected number of mines but no counts by mine number, so Combine treats the component as a
// fixed number of mines.
void FrontierProbabilities::CountWithEngine(PositionKnowledge& knowledge, std::int32_t component) {
    FrontierComponent& record = components_[At(component)];
    // Makes Combine accept a mine total that does not quite fit, and keeps SettleCertainties from
    // drawing conclusions from the total.
    approximate_ = true;
    std::fill(totals_.begin() + record.CountBegin, totals_.begin() + record.CountBegin + record.MaxMines + 1, 0);
    // The board of the component alone: its cells "?", its numbers with the
    // mines already found taken off, every other cell free.
    std::int32_t top = knowledge.Rows();
    std::int32_t left = knowledge.Columns();
    std::int32_t bottom = -1;
    std::int32_t right = -1;
    // BuildGroups laid the cells of the component one group after another, so they form one range.
    const std::int32_t cellBegin = groups_[At(record.GroupBegin)].CellBegin;
    const std::int32_t cellEnd = cellBegin + record.CellCount;
    for (std::int32_t i = cellBegin; i < cellEnd; ++i) {
        const std::int32_t cell = cells_[At(i)];
        top = std::min(top, cell / knowledge.Columns());
        bottom = std::max(bottom, cell / knowledge.Columns());
        left = std::min(left, cell % knowledge.Columns());
        right = std::max(right, cell % knowledge.Columns());
    }
    // Widened by one cell within the board, because the numbers lie beside the cells and may be
    // outside their box.
    top = std::max(top - 1, 0);
    left = std::max(left - 1, 0);
    bottom = std::min(bottom + 1, knowledge.Rows() - 1);
    right = std::min(right + 1, knowledge.Columns() - 1);
    double expected = 0.0;
    try {
        Board board;
        board.Size(bottom - top, std::max(right - left, 1));
        for (std::int32_t i = cellBegin; i < cellEnd; ++i) {
            const std::int32_t cell = cells_[At(i)];
            board.Value(cell / knowledge.Columns() - top, cell % knowledge.Columns() - left, "?");
            knowledge.ForEachNeighbour(cell, [&](std::int32_t open) {
                if (knowledge.State(open) == Knowledge::Open)
                    board.Value(open / knowledge.Columns() - top, open % knowledge.Columns() - left,
                                std::to_string(knowledge.MissingMines(open)));
            });
        }
        ProbabilityOptions options;
        options.TimeLimit = kEngineSeconds;
        options.Cancellation = knowledge.Stop();
        const MineProbabilities result = ComputeMineProbabilities(board, options);
        // Thrown inside the try block on purpose: it lands in the handler below and leads to the
        // average share, unless a stop was asked.
        if (!result.Consistent()) throw CancelledError("no placement");
        for (std::int32_t g = record.GroupBegin; g < record.GroupBegin + record.GroupCount; ++g) {
            FrontierGroup& group = groups_[At(g)];
            // The first cell speaks for the group, as its cells touch the same numbers and have
            // the same chance.
            const std::int32_t cell = cells_[At(group.CellBegin)];
            const std::int32_t row = cell / knowledge.Columns() - top;
            const std::int32_t column = cell % knowledge.Columns() - left;
            // Certainty is read from the exact fraction, since a chance very near 0 or 1 could
            // round to it as a double.
            const mpq_class exact = result.Exact(row, column);
            group.Probability = result.Probability(row, column);
            group.Certain = exact == 0 ? Certainty::Safe : exact == 1 ? Certainty::Mine : Certainty::None;
            expected += group.Probability * group.Size;
        }
        record.Method = CountMethod::Engine;
    } catch (const Error&) {
        if (knowledge.Stop().stop_requested()) throw;  // the game stops: no share is needed
        // Nothing exact in bounds: every cell takes the share of the mines
        // its numbers still miss.
        double missing = 0.0;
        double unknown = 0.0;
        // A cell beside several numbers counts once for each. Numbers missing 1 mine among 3 cells
        // and 2 among 5 give a share of 3/8.
        for (std::int32_t c = record.ConstraintBegin; c < record.ConstraintEnd; ++c) {
            const std::int32_t open = constraintCells_[At(c)];
            missing += knowledge.MissingMines(open);
            unknown += knowledge.UnknownAround(open);
        }
        const double share = unknown > 0.0 ? std::clamp(missing / unknown, 0.0, 1.0) : 0.5;
        for (std::int32_t g = record.GroupBegin; g < record.GroupBegin + record.GroupCount; ++g) {
            groups_[At(g)].Probability = share;
            groups_[At(g)].Certain = Certainty::None;
        }
        expected = share * record.CellCount;
        record.Method = CountMethod::Average;
    }
    engineMines_.resize(components_.size(), 0.0);
    engineMines_[At(component)] = expected;
    record.LeafCount = 0;
    record.LeavesKept = false;
}

// Joins the components under the mine total and fills in the final chances. Returns false when no
// placement fits. It expects each component to be counted already.
bool FrontierProbabilities::Combine(PositionKnowledge& knowledge) {
    // The unknown cells that touch no open number; cells_ holds the others.
    offCount_ = knowledge.UnknownCount() - static_cast<std::int32_t>(cells_.size());
    std::int64_t minesLeft = knowledge.Mines() - knowledge.KnownMines();
    std::size_t enumerated = 0;
    double span = 0.0;
    for (std::size_t c = 0; c < components_.size(); ++c) {
        const FrontierComponent& record = components_[c];
        if (record.Method != CountMethod::Enumerated) {
            // Rounded to a whole number because the sums below are indexed by whole mines: an
            // expected 4.6 mines takes 5 off the total.
            minesLeft -= std::llround(engineMines_[c]);
            continue;
        }
        std::uint64_t largest = 0;
        for (std::int32_t k = 0; k <= record.MaxMines; ++k) largest = std::max(largest, totals_[At(record.CountBegin + k)]);
        // Besides reporting failure, this ensures that each enumerated component has a count above
        // zero, without which MineRange would run past its range.
        if (largest == 0) return false;  // the numbers admit no placement
        for (std::int32_t k = 0; k <= record.MaxMines; ++k)
            normal_[At(record.CountBegin + k)] =
                static_cast<double>(totals_[At(record.CountBegin + k)]) / static_cast<double>(largest);
        ++enumerated;
        span += record.MaxMines;
    }
    // The test estimates the cost of the convolutions. Ten components with 600 cells between them
    // give 10 x 601 x 601, about 3.6 million, and are combined exactly; twenty with the same cells
    // give about 7.2 million and use the density. A single component is combined exactly whatever
    // its size.
    if (static_cast<double>(enumerated) * (span + 1.0) * (span + 1.0) <= kCombineBudget || enumerated <= 1) {
        // No mine number of the frontier leaves a count of mines that the
        // cells off it can take: no placement at all.
        if (!CombineExactly(minesLeft)) return false;
    } else {
        approximate_ = true;
        CombineByDensity(minesLeft);
    }
    // The probability of each enumerated group.
    for (std::size_t c = 0; c < components_.size(); ++c) {
        const FrontierComponent& record = components_[c];
        if (record.Method != CountMethod::Enumerated) continue;
        // The weight of a component's placements with k mines is its own count times outside_, the
        // weight of everything else given that k. This sum is the denominator for the component's
        // groups.
        double whole = 0.0;
        for (std::int32_t k = 0; k <= record.MaxMines; ++k)
            whole += normal_[At(record.CountBegin + k)] * outside_[At(record.CountBegin + k)];
        // The same divisor as the one behind normal_; with another, the numerator and denominator
        // below would be on different scales.
        const double scale = static_cast<double>(std::max<std::uint64_t>(
            1, *std::max_element(totals_.begin() + record.CountBegin,
                                 totals_.begin() + record.CountBegin + record.MaxMines + 1)));
        for (std::int32_t g = record.GroupBegin; g < record.GroupBegin + record.GroupCount; ++g) {
            FrontierGroup& group = groups_[At(g)];
            // Expected mines of the group, shared evenly among its cells below. A pair of cells
            // holding one mine has 2 placements and 2 mines in all, which gives 1 over 1 x 2, or
            // one half.
            double mines = 0.0;
            for (std::int32_t k = 0; k <= record.MaxMines; ++k)
                mines += static_cast<double>(groupMines_[At(groupCountBegin_[At(g)] + k)]) / scale *
                         outside_[At(record.CountBegin + k)];
            group.Probability = whole > 0.0 ? std::clamp(mines / (whole * group.Size), 0.0, 1.0) : 0.5;
        }
    }
    for (std::size_t leaf = 0; leaf < leafCounts_.size(); ++leaf) leafWeight_.push_back(0.0);
    for (std::size_t c = 0; c < components_.size(); ++c) {
        const FrontierComponent& record = components_[c];
        if (record.LeafCount == 0) continue;
        std::uint64_t largest = *std::max_element(totals_.begin() + record.CountBegin,
                                                  totals_.begin() + record.CountBegin + record.MaxMines + 1);
        // A leaf's weight is on the scale of normal_ and covers its own component only; the weight
        // of the rest for its number of mines is in outside_.
        for (std::int32_t leaf = record.LeafBegin; leaf < record.LeafBegin + record.LeafCount; ++leaf)
            leafWeight_[At(leaf)] = static_cast<double>(leafCounts_[At(leaf)]) / static_cast<double>(largest);
    }
    // Comes last because it replaces rounded chances by exactly 0 or 1 where the counts prove it.
    SettleCertainties(minesLeft);
    return true;
}

// Expects work_ to list the enumerated components and signature_ to hold the lowest and highest
// mine number of each. With both products ready, the combination of all components but i is one
// convolution of prefix i and suffix i + 1.
void FrontierProbabilities::ConvolveCounts() {
    // Prefix and suffix convolutions of the enumerated components' counts,
    // each over its own range of mine numbers lo..hi (signature_).
    const std::size_t n = work_.size();
    // Starts at the lowest possible mine number, so index 0 of a result stands for the sum of the
    // lowest numbers, not for no mines.
    auto counts = [&](std::size_t i) {
        return normal_.data() + components_[At(work_[i])].CountBegin + signature_[2 * i];
    };
    auto length = [&](std::size_t i) { return At(signature_[2 * i + 1] - signature_[2 * i] + 1); };
    prefix_.assign(1, 1.0);
    prefixBegin_.assign(1, 0);
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t begin = At(prefixBegin_.back());
        const std::size_t size = prefix_.size() - begin;
        prefixBegin_.push_back(static_cast<std::int32_t>(prefix_.size()));
        // Copied out first because Convolve appends to the same vector and may move it.
        scratch_.assign(prefix_.begin() + static_cast<std::ptrdiff_t>(begin),
                        prefix_.begin() + static_cast<std::ptrdiff_t>(begin + size));
        Convolve(scratch_.data(), size, counts(i), length(i), prefix_);
    }
    // An end mark, so that the length of any prefix is the difference of two begins.
    prefixBegin_.push_back(static_cast<std::int32_t>(prefix_.size()));
    // Suffix i holds components i..n-1; built from the end.
    suffix_.assign(1, 1.0);
    std::vector<std::int32_t>& suffixAt = suffixBegin_;
    // Suffixes are stored from the last to the first, so their begins do not increase and the
    // sizes are kept apart. Suffix n is the single value 1, a combination of nothing.
    suffixAt.assign(n + 1, 0);
    std::vector<std::size_t>& suffixSize = suffixSize_;
    suffixSize.assign(n + 1, 1);
    for (std::size_t i = n; i-- > 0;) {
        suffixAt[i] = static_cast<std::int32_t>(suffix_.size());
        scratch_.assign(suffix_.begin() + suffixAt[i + 1], suffix_.begin() + suffixAt[i + 1] + static_cast<std::ptrdiff_t>(suffixSize[i + 1]));
        Convolve(counts(i), length(i), scratch_.data(), scratch_.size(), suffix_);
        suffixSize[i] = suffix_.size() - At(suffixAt[i]);
    }
}

// Reuses work_, which held cells while the components were built; from here on it lists component
// indices.
void FrontierProbabilities::CollectEnumerated() {
    work_.clear();
    for (std::size_t c = 0; c < components_.size(); ++c)
        if (components_[c].Method == CountMethod::Enumerated) work_.push_back(static_cast<std::int32_t>(c));
}

// The lowest and highest mine number with a placement: counts 0, 2, 5, 0 give 1 and 2. At least
// one count must be above zero or the loops do not stop in range.
std::pair<std::int32_t, std::int32_t> FrontierProbabilities::MineRange(const FrontierComponent& record) const {
    std::int32_t lo = 0;
    while (totals_[At(record.CountBegin + lo)] == 0) ++lo;
    std::int32_t hi = record.MaxMines;
    while (totals_[At(record.CountBegin + hi)] == 0) --hi;
    return {lo, hi};
}

// Weighs each way to share the mines between the components and the cells off the frontier. Sets
// offProbability_ and outside_ for the enumerated components; returns false when no sharing adds
// up to the total. With no component, the single value 1 stands for an empty frontier.
bool FrontierProbabilities::CombineExactly(std::int64_t minesLeft) {
    CollectEnumerated();
    const std::size_t n = work_.size();
    signature_.resize(2 * n);  // lo, hi of each
    std::int64_t sumLow = 0;
    std::int64_t sumHigh = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const auto [lo, hi] = MineRange(components_[At(work_[i])]);
        signature_[2 * i] = lo;
        signature_[2 * i + 1] = hi;
        sumLow += lo;
        sumHigh += hi;
    }
    ConvolveCounts();
    const std::vector<std::int32_t>& suffixAt = suffixBegin_;
    const std::vector<std::size_t>& suffixSize = suffixSize_;

    // The binomial weights of the mines left off the frontier, r = minesLeft - s.
    const std::int64_t off = offCount_;
    // A component counted without the total holds its expected mines, which
    // may leave a number the rest cannot take: the nearest one it can.
    if (approximate_) minesLeft = std::clamp(minesLeft, sumLow, sumHigh + off);
    // The range of mines that can be left off the frontier. With 10 mines left, a frontier taking
    // 3 to 6 and 5 cells off it, r runs from 4 to 5; with only 2 cells off it, the range is empty
    // and no placement exists.
    const std::int64_t rLow = std::max<std::int64_t>(0, minesLeft - sumHigh);
    const std::int64_t rHigh = std::min<std::int64_t>(off, minesLeft - sumLow);
    if (rLow > rHigh) return false;
    // Binomials of large boards exceed a double, so logarithms relative to the first one are used.
    // Each step multiplies by (off - r) / (r + 1): from C(5,1) = 5 the factor 4/2 leads to C(5,2)
    // = 10. At r = off the logarithm is minus infinity, but it belongs to the step after the last
    // and is not stored.
    logWeight_.assign(At(rHigh - rLow + 1), 0.0);
    double logC = 0.0;
    for (std::int64_t r = rLow; r <= rHigh; ++r) {
        logWeight_[At(r - rLow)] = logC;
        logC += std::log(static_cast<double>(off - r) / static_cast<double>(r + 1));
    }
    // The largest weight becomes 1, so the exponentials cannot overflow.
    const double top = *std::max_element(logWeight_.begin(), logWeight_.end());
    for (double& value : logWeight_) value = std::exp(value - top);
    auto weight = [&](std::int64_t r) { return r < rLow || r > rHigh ? 0.0 : logWeight_[At(r - rLow)]; };

    // The cells off the frontier.
    {
        // The last prefix combines all components, and its entry i stands for sumLow + i mines on
        // the frontier.
        const double* whole = prefix_.data() + prefixBegin_[n];
        const std::size_t size = prefix_.size() - At(prefixBegin_[n]);
        double mass = 0.0;
        double mines = 0.0;
        for (std::size_t i = 0; i < size; ++i) {
            const std::int64_t r = minesLeft - (sumLow + static_cast<std::int64_t>(i));
            const double w = whole[i] * weight(r);
            mass += w;
            mines += w * static_cast<double>(r);
        }
        // The range above can be non-empty while the mine numbers in it have no placement, so the
        // sum itself is tested too.
        if (!(mass > 0.0)) return false;
        offProbability_ = off > 0 ? std::clamp(mines / mass / static_cast<double>(off), 0.0, 1.0) : 0.0;
    }
    // Each component: the weight of everything else by its own mine number.
    for (std::size_t i = 0; i < n; ++i) {
        const FrontierComponent& record = components_[At(work_[i])];
        const double* before = prefix_.data() + prefixBegin_[i];
        const std::size_t beforeSize = At(prefixBegin_[i + 1] - prefixBegin_[i]);
        others_.clear();
        Convolve(before, beforeSize, suffix_.data() + suffixAt[i + 1], suffixSize[i + 1], others_);
        // The lowest sum of the other components, to which index j of others_ is added.
        const std::int64_t othersLow = sumLow - signature_[2 * i];
        double largest = 0.0;
        for (std::int32_t k = signature_[2 * i]; k <= signature_[2 * i + 1]; ++k) {
            double sum = 0.0;
            for (std::size_t j = 0; j < others_.size(); ++j) {
                if (others_[j] == 0.0) continue;
                sum += others_[j] * weight(minesLeft - k - (othersLow + static_cast<std::int64_t>(j)));
            }
            outside_[At(record.CountBegin + k)] = sum;
            largest = std::max(largest, sum);
        }
        if (!(largest > 0.0)) return false;
        // The factor cancels in Combine, where outside_ stands both above and below the division.
        // Mine numbers outside this range keep their 0 from Enumerate.
        for (std::int32_t k = signature_[2 * i]; k <= signature_[2 * i + 1]; ++k)
            outside_[At(record.CountBegin + k)] /= largest;
    }
    return true;
}

// Used when the exact combination would cost too much. It takes the components as independent at a
// common density, so the mine total is met on average and not in each case.
void FrontierProbabilities::CombineByDensity(std::int64_t minesLeft) {
    // Every mine number k of a component weighs lambda^k, lambda the odds of a
    // mine on a cell off the frontier; the density is settled by iteration so
    // that the expected mines add up to the mines left.
    const double off = std::max<double>(offCount_, 1.0);
    // The first guess spreads the mines evenly: 30 mines over 60 cells off the frontier and 40 on
    // it puts 18 off it.
    double offMines = std::clamp(static_cast<double>(minesLeft) * off / (off + static_cast<double>(cells_.size())), 0.0, off);
    for (int round = 0; round < 60; ++round) {
        // Kept away from 0 and 1, where the logarithm of the odds would be infinite.
        const double density = std::clamp(offMines / off, 1e-9, 1.0 - 1e-9);
        const double logOdds = std::log(density / (1.0 - density));
        double frontier = 0.0;
        for (std::size_t c = 0; c < components_.size(); ++c) {
            const FrontierComponent& record = components_[c];
            if (record.Method != CountMethod::Enumerated) continue;
            // The largest exponent is subtracted below, so the weights are at most 1 and at least
            // one of them is not lost to underflow.
            double top = -std::numeric_limits<double>::infinity();
            for (std::int32_t k = 0; k <= record.MaxMines; ++k)
                if (normal_[At(record.CountBegin + k)] > 0.0) top = std::max(top, k * logOdds + std::log(normal_[At(record.CountBegin + k)]));
            double mass = 0.0;
            double mines = 0.0;
            for (std::int32_t k = 0; k <= record.MaxMines; ++k) {
                const double t = normal_[At(record.CountBegin + k)];
                if (t == 0.0) continue;
                const double w = std::exp(k * logOdds + std::log(t) - top);
                // The weight without the component's own count, because Combine multiplies by
                // normal_ itself; leaving it in would count it twice.
                outside_[At(record.CountBegin + k)] = std::exp(k * logOdds + std::log(t) - top) / t;
                mass += w;
                mines += w * k;
            }
            frontier += mines / mass;
        }
        const double next = std::clamp(static_cast<double>(minesLeft) - frontier, 0.0, off);
        if (std::abs(next - offMines) < 1e-9) break;
        // Moves half way only. A higher density puts more mines on the frontier and so leaves
        // fewer for the next round, and a full step could swing back and forth. From 18 with a new
        // value of 22, it goes to 20.
        offMines = 0.5 * (offMines + next);
    }
    offProbability_ = offCount_ > 0 ? std::clamp(offMines / off, 0.0, 1.0) : 0.0;
}

// Decides what is certain from the whole-number counts, not from the chances, whose rounding
// proves nothing.
void FrontierProbabilities::SettleCertainties(std::int64_t minesLeft) {
    // Which mine numbers of each enumerated component the total allows: some
    // mine numbers of the others, and a number of mines left off the frontier
    // between 0 and the cells there.
    CollectEnumerated();
    const std::int64_t off = offCount_;
    std::int64_t sumLow = 0;
    std::int64_t sumHigh = 0;
    for (std::int32_t c : work_) {
        const FrontierComponent& record = components_[At(c)];
        const auto [lo, hi] = MineRange(record);
        sumLow += lo;
        sumHigh += hi;
        for (std::int32_t k = 0; k <= record.MaxMines; ++k)
            allowed_[At(record.CountBegin + k)] = totals_[At(record.CountBegin + k)] > 0;
    }
    offCertain_ = Certainty::None;
    // The total rules nothing out when even the extreme sums leave between 0 and off mines. With
    // 10 mines left, 20 cells off the frontier and sums from 3 to 6, it leaves 4 to 7 and does not
    // bind.
    const bool binds = sumHigh > minesLeft || sumLow < minesLeft - off;
    // Here the total does not bind, so equality with sumLow also means sumHigh is the same: the
    // frontier takes all the mines left. The second case is its mirror, with every cell off it a
    // mine. After an approximation neither branch runs, and only what the numbers prove alone is
    // kept.
    if (!approximate_ && !binds) {
        if (off > 0 && minesLeft == sumLow) offCertain_ = Certainty::Safe;
        else if (off > 0 && minesLeft - sumHigh == off) offCertain_ = Certainty::Mine;
    } else if (!approximate_) {
        NarrowByTotal(minesLeft);
    }
    if (offCertain_ == Certainty::Safe) offProbability_ = 0.0;
    if (offCertain_ == Certainty::Mine) offProbability_ = 1.0;
    SettleGroups();
}

// Strikes out the mine numbers of a component that no choice of the others can complete to the
// total, and settles the cells off the frontier. It reuses the offset arrays of ConvolveCounts,
// whose products are no longer needed by then.
void FrontierProbabilities::NarrowByTotal(std::int64_t minesLeft) {
    const std::size_t n = work_.size();
    const std::int64_t off = offCount_;
    // Supports: prefix p[i] of components 0..i-1, suffix of i..n-1, over
    // the sums from 0 (each component's support from k = 0).
    supportPrefix_.assign(1, 1);
    prefixBegin_.assign(1, 0);
    std::vector<std::uint8_t>& own = ownSupport_;
    for (std::size_t i = 0; i < n; ++i) {
        const FrontierComponent& record = components_[At(work_[i])];
        // Taken from k = 0, not from the lowest number, so an index in the sums below is the mine
        // count itself.
        own.assign(allowed_.begin() + record.CountBegin, allowed_.begin() + record.CountBegin + record.MaxMines + 1);
        const std::size_t begin = At(prefixBegin_.back());
        const std::size_t size = supportPrefix_.size() - begin;
        prefixBegin_.push_back(static_cast<std::int32_t>(supportPrefix_.size()));
        std::vector<std::uint8_t>& previous = copySupport_;
        previous.assign(supportPrefix_.begin() + static_cast<std::ptrdiff_t>(begin),
                        supportPrefix_.begin() + static_cast<std::ptrdiff_t>(begin + size));
        ConvolveSupport(previous.data(), previous.size(), own.data(), own.size(), supportPrefix_);
    }
    prefixBegin_.push_back(static_cast<std::int32_t>(supportPrefix_.size()));
    std::vector<std::int32_t>& suffixAt = suffixBegin_;
    suffixAt.assign(n + 1, 0);
    std::vector<std::size_t>& suffixSize = suffixSize_;
    suffixSize.assign(n + 1, 1);
    supportSuffix_.assign(1, 1);
    for (std::size_t i = n; i-- > 0;) {
        const FrontierComponent& record = components_[At(work_[i])];
        own.assign(allowed_.begin() + record.CountBegin, allowed_.begin() + record.CountBegin + record.MaxMines + 1);
        std::vector<std::uint8_t>& next = copySupport_;
        next.assign(supportSuffix_.begin() + suffixAt[i + 1],
                    supportSuffix_.begin() + suffixAt[i + 1] + static_cast<std::ptrdiff_t>(suffixSize[i + 1]));
        suffixAt[i] = static_cast<std::int32_t>(supportSuffix_.size());
        ConvolveSupport(own.data(), own.size(), next.data(), next.size(), supportSuffix_);
        suffixSize[i] = supportSuffix_.size() - At(suffixAt[i]);
    }
    // The cells off the frontier.
    {
        const std::uint8_t* whole = supportPrefix_.data() + prefixBegin_[n];
        const std::size_t size = supportPrefix_.size() - At(prefixBegin_[n]);
        bool someMine = false;
        bool someFree = false;
        // Looks at each possible frontier sum and what it leaves. With 5 mines left and 4 cells
        // off the frontier, a sum of 1 alone leaves 4, so all are mines; if a sum of 2 is possible
        // too, 3 are left and nothing is certain.
        for (std::size_t s = 0; s < size; ++s) {
            if (!whole[s]) continue;
            const std::int64_t r = minesLeft - static_cast<std::int64_t>(s);
            if (r < 0 || r > off) continue;
            if (r > 0) someMine = true;
            if (r < off) someFree = true;
        }
        if (off > 0 && !someMine) offCertain_ = Certainty::Safe;
        else if (off > 0 && !someFree) offCertain_ = Certainty::Mine;
    }
    std::vector<std::uint8_t>& others = othersSupport_;
    for (std::size_t i = 0; i < n; ++i) {
        const FrontierComponent& record = components_[At(work_[i])];
        others.clear();
        const std::uint8_t* before = supportPrefix_.data() + prefixBegin_[i];
        const std::size_t beforeSize = At(prefixBegin_[i + 1] - prefixBegin_[i]);
        ConvolveSupport(before, beforeSize, supportSuffix_.data() + suffixAt[i + 1], suffixSize[i + 1], others);
        // With 4 mines left, no cell off the frontier and others summing to 1 or 2, k = 1 would
        // need 3 and is struck out, while 2 and 3 stay. The prefixes and suffixes were built
        // beforehand, so striking here does not affect the test of the next component.
        for (std::int32_t k = 0; k <= record.MaxMines; ++k) {
            std::uint8_t& allowed = allowed_[At(record.CountBegin + k)];
            if (!allowed) continue;
            bool fits = false;
            for (std::size_t s = 0; s < others.size() && !fits; ++s) {
                const std::int64_t r = minesLeft - k - static_cast<std::int64_t>(s);
                fits = others[s] && r >= 0 && r <= off;
            }
            allowed = fits;
        }
    }
}

// Works on the components left in work_ by SettleCertainties; those valued by the engine keep the
// certainty it gave them.
void FrontierProbabilities::SettleGroups() {
    for (std::int32_t c : work_) {
        const FrontierComponent& record = components_[At(c)];
        for (std::int32_t g = record.GroupBegin; g < record.GroupBegin + record.GroupCount; ++g) {
            FrontierGroup& group = groups_[At(g)];
            bool someMine = false;
            bool someFree = false;
            for (std::int32_t k = 0; k <= record.MaxMines; ++k) {
                if (!allowed_[At(record.CountBegin + k)]) continue;
                const std::uint64_t mines = groupMines_[At(groupCountBegin_[At(g)] + k)];
                std::uint64_t all = 0;
                if (mines > 0) someMine = true;
                // The group is all mines at this k when its mine count equals placements times
                // size: 3 placements of 2 cells need 6, and 5 means some cell is free. The mine
                // count itself fits in 64 bits, so a product that does not is larger, and a cell
                // is free then too.
                if (__builtin_mul_overflow(totals_[At(record.CountBegin + k)], static_cast<std::uint64_t>(group.Size), &all) ||
                    mines != all)
                    someFree = true;
            }
            group.Certain = !someMine ? Certainty::Safe : !someFree ? Certainty::Mine : Certainty::None;
            if (group.Certain == Certainty::Safe) group.Probability = 0.0;
            if (group.Certain == Certainty::Mine) group.Probability = 1.0;
        }
    }
}

// What is already known comes first: an open cell gives 0 and a proven mine 1. An unknown cell
// takes the chance of its group or, without one, the common chance of the cells off the frontier.
double FrontierProbabilities::Probability(std::int32_t cell) const noexcept {
    if (knowledge_ != nullptr && knowledge_->State(cell) != Knowledge::Unknown)
        return knowledge_->State(cell) == Knowledge::Mine ? 1.0 : 0.0;
    const std::int32_t group = GroupOf(cell);
    return group >= 0 ? groups_[At(group)].Probability : offProbability_;
}

// Follows the same order as Probability, with an open cell counted as safe. None means that
// neither outcome was proved, which after an approximation does not mean that both are possible.
Certainty FrontierProbabilities::CertaintyOf(std::int32_t cell) const noexcept {
    if (knowledge_ != nullptr && knowledge_->State(cell) != Knowledge::Unknown)
        return knowledge_->State(cell) == Knowledge::Mine ? Certainty::Mine : Certainty::Safe;
    const std::int32_t group = GroupOf(cell);
    return group >= 0 ? groups_[At(group)].Certain : offCertain_;
}

}  // namespace brenlow3::play

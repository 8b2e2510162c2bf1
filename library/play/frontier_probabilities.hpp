// The exact mine probability of every unknown cell of a position, with the
// mine total.
//
// The unknown cells next to open numbers (the frontier) fall into independent
// components: two cells are in one component when a chain of numbers links
// them. Inside a component, cells next to the same numbers form a group; a
// component is enumerated over the mine counts of its groups (backtracking,
// each number bounding what its groups can still take), which gives, for
// every number k of mines in the component, the placements with k mines and
// how many of them put a mine on each group. The cells off the frontier take
// the mines left: a placement of the whole board with k_1 + ... + k_n = s
// mines on the frontier stands for C(U, M - s) placements of the M - s mines
// left among the U cells off the frontier. The components are combined
// through those binomial weights.
//
// Counts within a component are exact 64-bit integers, and which cells are
// certain (a mine in no counted placement, or in every one) follows from them
// and from which mine counts the total still allows: certainty is exact. The
// probabilities themselves are doubles: the binomial weights are taken in
// logarithms (relative to the largest), so they stay finite on any board.
//
// A component too large to enumerate (past a budget of steps, or counts past
// 64 bits) is handed to the library's exact engine on a board of that
// component alone (its certainties stay exact, its mine count is taken at its
// expected value), and, should that fail too, is given the average of its
// numbers. Boards with very many components combine them with the weights of
// a fixed density of the cells off the frontier in place of the exact
// binomials. Both keep every move bounded in time.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "component_cache.hpp"
#include "position_knowledge.hpp"

namespace brenlow3::play {

enum class Certainty : std::uint8_t { None, Safe, Mine };

// Cells of one component with the same numbered neighbours.
struct FrontierGroup {
    std::int32_t Component = 0;
    std::int32_t CellBegin = 0;  // into Cells()
    std::int32_t Size = 0;
    double Probability = 0.0;
    Certainty Certain = Certainty::None;
};

enum class CountMethod : std::uint8_t {
    Enumerated,  // exact counts by mine number
    Engine,      // the library's exact engine, without the total
    Average,     // nothing better could be had in bounds
};

struct FrontierComponent {
    std::int32_t GroupBegin = 0;
    std::int32_t GroupCount = 0;
    std::int32_t CellCount = 0;
    std::int32_t ConstraintBegin = 0;  // its numbered cells, in the constraints
    std::int32_t ConstraintEnd = 0;
    CountMethod Method = CountMethod::Enumerated;
    std::int32_t MaxMines = 0;      // counts by mine number k = 0..MaxMines
    std::int32_t CountBegin = 0;    // into the counts
    std::int32_t LeafBegin = 0;     // the enumerated assignments kept
    std::int32_t LeafCount = 0;
    bool LeavesKept = false;        // all of them
};

class FrontierProbabilities {
public:
    // Computes everything for the position. False when the position admits no
    // placement at all (which a true game never shows).
    bool Compute(PositionKnowledge& knowledge);

    const std::vector<FrontierComponent>& Components() const noexcept { return components_; }
    const std::vector<FrontierGroup>& Groups() const noexcept { return groups_; }
    // The frontier cells, group after group.
    const std::vector<std::int32_t>& Cells() const noexcept { return cells_; }
    // The group of a frontier cell, -1 for a cell off the frontier (of an
    // unknown cell only: for an open cell it means nothing).
    std::int32_t GroupOf(std::int32_t cell) const noexcept {
        const auto at = static_cast<std::size_t>(cell);
        return stampOf_[at] == stamp_ ? groupOf_[at] : -1;
    }
    // The mine probability of a cell in the position of the last Compute
    // (while the knowledge has not changed since): open and proven cells 0 or 1.
    double Probability(std::int32_t cell) const noexcept;
    Certainty CertaintyOf(std::int32_t cell) const noexcept;

    // The cells off the frontier: how many, their common probability and
    // certainty.
    std::int32_t OffFrontierCount() const noexcept { return offCount_; }
    double OffFrontierProbability() const noexcept { return offProbability_; }
    Certainty OffFrontierCertainty() const noexcept { return offCertain_; }

    // Of an enumerated component: the weight of its placements with k mines
    // from everything outside it (relative; 0 when the total forbids k), and
    // its placements with k mines (as a double, relative to the largest).
    double OutsideWeight(std::int32_t component, std::int32_t k) const noexcept {
        return outside_[static_cast<std::size_t>(components_[static_cast<std::size_t>(component)].CountBegin + k)];
    }
    // Whether the mine total allows k mines on an enumerated component.
    bool Allowed(std::int32_t component, std::int32_t k) const noexcept {
        return allowed_[static_cast<std::size_t>(components_[static_cast<std::size_t>(component)].CountBegin + k)] != 0;
    }
    // An assignment kept of an enumerated component: its placements (relative
    // to the component's largest count by mine number), its mines, and the
    // mines of each group.
    double LeafWeight(std::int32_t leaf) const noexcept { return leafWeight_[static_cast<std::size_t>(leaf)]; }
    std::int32_t LeafMines(std::int32_t leaf) const noexcept { return leafMines_[static_cast<std::size_t>(leaf)]; }
    std::uint8_t LeafGroupMines(std::int32_t leaf, std::int32_t groupInComponent) const noexcept {
        return leafGroups_[static_cast<std::size_t>(leafOffset_[static_cast<std::size_t>(leaf)] + groupInComponent)];
    }

    // Bounds; a component past them goes to the engine.
    static constexpr std::int64_t kStepBudget = 400000;
    static constexpr std::int32_t kLeafBudget = 40000;  // assignments kept in all

private:
    struct Constraint {
        std::int32_t Missing = 0;
        std::int32_t GroupBegin = 0;  // into constraintGroups_
        std::int32_t GroupCount = 0;
    };

    void FindComponents(PositionKnowledge& knowledge);
    void BuildGroups(PositionKnowledge& knowledge, std::int32_t component, std::int32_t constraintBegin,
                     std::int32_t constraintEnd);
    bool Enumerate(std::int32_t component);
    // The description of a component that its counts depend on, into key_.
    void DescribeComponent(std::int32_t component);
    bool TakeFromCache(std::int32_t component, const CachedComponent& entry);
    void PutInCache(std::int32_t component);
    bool Descend(std::int32_t depth, std::uint64_t weight, std::int32_t mines);
    void CountWithEngine(PositionKnowledge& knowledge, std::int32_t component);
    bool Combine(PositionKnowledge& knowledge);
    // The enumerated components, into work_.
    void CollectEnumerated();
    // The fewest and the most mines of a component that some placement has.
    std::pair<std::int32_t, std::int32_t> MineRange(const FrontierComponent& record) const;
    bool CombineExactly(std::int64_t minesLeft);
    // The prefix and suffix convolutions of the counts of work_'s
    // components over their ranges in signature_, for CombineExactly.
    void ConvolveCounts();
    void CombineByDensity(std::int64_t minesLeft);
    void SettleCertainties(std::int64_t minesLeft);
    // Where the mine total binds: the mine numbers of each component that
    // the others and the cells off the frontier still allow, and whether
    // those cells are certain.
    void NarrowByTotal(std::int64_t minesLeft);
    // Each enumerated group's certainty from the mine numbers allowed.
    void SettleGroups();

    const PositionKnowledge* knowledge_ = nullptr;  // of the last Compute
    std::uint32_t stamp_ = 0;
    std::vector<std::uint32_t> stampOf_;
    std::vector<std::int32_t> groupOf_;
    std::vector<std::int32_t> constraintOf_;  // of an open cell, with stampOf_ of the cell

    std::vector<FrontierComponent> components_;
    std::vector<FrontierGroup> groups_;
    std::vector<std::int32_t> cells_;

    // Constraints and the links between them and the groups.
    std::vector<Constraint> constraints_;
    std::vector<std::int32_t> constraintCells_;
    std::vector<std::int32_t> constraintGroups_;
    std::vector<std::int32_t> groupConstraintBegin_;  // per group, into groupConstraints_, plus an end
    std::vector<std::int32_t> groupConstraints_;

    // Counts: per component and k (totals), per group and k (mines on the group).
    std::vector<std::uint64_t> totals_;
    std::vector<std::int32_t> groupCountBegin_;
    std::vector<std::uint64_t> groupMines_;
    std::vector<double> outside_;
    std::vector<double> normal_;       // totals_ over the component's largest, as doubles
    std::vector<double> engineMines_;  // expected mines of an engine component

    // Assignments kept.
    std::vector<double> leafWeight_;
    std::vector<std::int32_t> leafMines_;
    std::vector<std::int32_t> leafOffset_;
    std::vector<std::uint8_t> leafGroups_;
    std::vector<std::uint64_t> leafCounts_;

    // The enumeration under way.
    std::int32_t groupBase_ = 0;
    std::int32_t countBase_ = 0;
    std::int32_t width_ = 0;
    std::vector<std::int32_t> order_;
    std::vector<std::int32_t> sum_;
    std::vector<std::int32_t> capacity_;
    std::vector<std::uint8_t> value_;
    std::int64_t steps_ = 0;
    bool failed_ = false;
    bool keepLeaves_ = false;

    // Scratch.
    std::vector<std::int32_t> work_;
    std::vector<std::int32_t> signature_;
    std::vector<std::int32_t> sortedCells_;
    std::vector<double> prefix_;
    std::vector<double> suffix_;
    std::vector<std::int32_t> prefixBegin_;
    std::vector<std::int32_t> suffixBegin_;
    std::vector<double> others_;
    std::vector<double> scratch_;
    std::vector<std::size_t> suffixSize_;
    std::vector<double> logWeight_;
    std::vector<std::uint8_t> supportPrefix_;
    std::vector<std::uint8_t> supportSuffix_;
    std::vector<std::uint8_t> ownSupport_;
    std::vector<std::uint8_t> copySupport_;
    std::vector<std::uint8_t> othersSupport_;
    std::vector<std::uint8_t> allowed_;  // per component and k: the total allows k

    ComponentCache cache_;
    std::vector<std::int32_t> key_;

    std::int32_t offCount_ = 0;
    double offProbability_ = 0.0;
    Certainty offCertain_ = Certainty::None;
    bool approximate_ = false;  // some component is not enumerated
};

}  // namespace brenlow3::play

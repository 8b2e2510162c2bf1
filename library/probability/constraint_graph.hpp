// The constraints of a board. Unknown cells with the same set of numbered
// neighbours form a group: the count of mines in a group is one variable,
// and a group of s cells with m mines stands for C(s, m) placements. Every
// numbered cell beside unknown cells is a constraint on the sum of its
// groups. Constraints that share a group are joined into components, which
// are counted apart; unknown cells beside no number are free.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "cell_model.hpp"
#include "work_guard.hpp"

namespace brenlow3::probability {

inline constexpr std::int32_t kNotUnknown = -2;  // groupOfCell of a cell that is not "?"
inline constexpr std::int32_t kFreeCell = -1;    // groupOfCell of a "?" beside no number

struct Group {
    std::size_t firstCell = 0;          // in reading order
    std::int32_t size = 0;              // cells, 1..8
    std::uint32_t firstConstraint = 0;  // where its constraints begin in groupConstraints
};

struct Constraint {
    std::size_t cell = 0;          // the numbered cell
    std::int32_t residual = 0;     // its number less its "M" neighbours
    std::uint32_t firstGroup = 0;  // where its groups begin in constraintGroups
};

// The lists of groups, constraints and components are kept flat, one array
// each with the items' ranges into it: a board holds a few of them a cell,
// and a small board is built without an allocation an item.
struct ConstraintGraph {
    std::int32_t columns = 0;
    std::vector<std::int32_t> groupOfCell;  // per cell
    std::vector<Group> groups;              // in reading order of their first cell
    std::vector<Constraint> constraints;    // in reading order of their cells
    std::vector<std::int32_t> groupConstraints;  // every group's constraints, one after another
    std::vector<std::int32_t> constraintGroups;  // every constraint's groups, one after another
    // Components: constraint numbers, each list ascending, the lists in
    // reading order of their first numbered cell. A numbered cell beside no
    // "?" whose number its "M" neighbours do not meet is a component alone.
    // Component i is componentConstraints[componentStart[i] .. componentStart[i + 1]).
    std::vector<std::int32_t> componentConstraints;
    std::vector<std::uint32_t> componentStart{0};
    std::int64_t freeCells = 0;     // "?" beside no number
    std::int64_t unknownCells = 0;  // all "?"
    std::int64_t markedMines = 0;   // "M"

    // The constraints of group g, ascending (a group's list ends where the
    // next one's begins).
    std::span<const std::int32_t> ConstraintsOf(std::size_t g) const {
        const std::size_t end = g + 1 < groups.size() ? groups[g + 1].firstConstraint : groupConstraints.size();
        return {groupConstraints.data() + groups[g].firstConstraint, end - groups[g].firstConstraint};
    }
    // The groups of constraint k, in the order of its cell's neighbours;
    // empty: beside no "?".
    std::span<const std::int32_t> GroupsOf(std::size_t k) const {
        const std::size_t end = k + 1 < constraints.size() ? constraints[k + 1].firstGroup : constraintGroups.size();
        return {constraintGroups.data() + constraints[k].firstGroup, end - constraints[k].firstGroup};
    }
    std::size_t ComponentCount() const noexcept { return componentStart.size() - 1; }
    std::span<const std::int32_t> Component(std::size_t i) const {
        return {componentConstraints.data() + componentStart[i], componentStart[i + 1] - componentStart[i]};
    }
};

// `guard` (none: no limits) is ticked cell by cell.
ConstraintGraph BuildConstraintGraph(const CellModel& model, WorkGuard* guard = nullptr);

// What the graph's lists hold besides its cells' groups (which the count
// charges with the cells), for the memory budget.
std::size_t ListBytesOf(const ConstraintGraph& graph);

// One component after bounds propagation: the groups whose mine count it
// fixed, and what is left, split into independent parts.
struct SubProblem {
    struct Var {
        std::int32_t group = 0;  // in the graph
        std::int32_t row = 0;    // where the group's first cell lies, for geometric orders
        std::int32_t column = 0;
        std::int32_t size = 0;
        std::int32_t lo = 0;     // the mine count lies in lo..hi, lo < hi
        std::int32_t hi = 0;
        std::vector<std::int32_t> cons;  // local constraint numbers
    };
    struct Con {
        std::int32_t residual = 0;
        std::vector<std::int32_t> vars;  // local variable numbers
        std::int32_t constraint = -1;    // in the graph, when it comes from one
    };
    std::vector<Var> vars;
    std::vector<Con> cons;
};

// What a part's lists hold, for the memory budget.
std::size_t BytesOf(const SubProblem& part);

struct FixedGroup {
    std::int32_t group = 0;
    std::int32_t mines = 0;
};

struct ReducedComponent {
    bool consistent = true;          // false: propagation found no placement
    std::vector<FixedGroup> fixed;   // groups with one possible mine count
    std::vector<SubProblem> parts;   // the rest, each connected
};

// Working room of ReduceComponent, sized once for the whole graph so that
// reducing many small components costs only what they hold: the arrays by
// group are set for a component's groups alone, and the lists are cleared,
// not given back, between components.
struct ReduceScratch {
    explicit ReduceScratch(const ConstraintGraph& graph)
        : lo(graph.groups.size()),
          hi(graph.groups.size()),
          position(graph.groups.size(), -1),
          mark(graph.groups.size(), -1),
          queuedConstraint(graph.constraints.size(), 0) {}
    std::vector<std::int32_t> lo;        // by group
    std::vector<std::int32_t> hi;        // by group
    std::vector<std::int32_t> position;  // by group: its place in `groups` (-1: never taken)
    std::vector<std::int32_t> mark;      // by group: the last constraint that marked it
    std::vector<char> queuedConstraint;  // by constraint: waiting to be propagated
    std::vector<std::int32_t> groups;    // the component's, ascending
    // The rests to propagate (the part of a constraint left when another
    // within it is taken out): rest r is the inner constraint restPairs[2r]
    // taken out of the outer one restPairs[2r + 1].
    std::vector<std::int32_t> restPairs;
    std::vector<std::uint8_t> restKeep;  // by rest: bit i keeps the outer one's i-th group
    // The rests on the group at place p: sumsOfGroup[sumsStart[p] .. sumsStart[p + 1]).
    std::vector<std::int32_t> sumsOfGroup;
    std::vector<std::uint32_t> sumsStart;
    std::vector<std::int32_t> queue;
    std::vector<char> queued;
    std::vector<std::int32_t> openGroups;
    std::vector<std::int32_t> openIndex;     // by place
    std::vector<std::int32_t> localOfGroup;  // by place
    std::vector<std::int32_t> parent;
    std::vector<std::int32_t> partOfRoot;

    // Gives back the lists of the propagation that a large component made
    // large, so that they are not held while its parts are made.
    void TrimLargePropagation() noexcept {
        trim(restPairs);
        trim(restKeep);
        trim(sumsOfGroup);
        trim(sumsStart);
        trim(queue);
        trim(queued);
    }
    // The same for every list, so that none is held while the parts are
    // counted.
    void TrimLarge() noexcept {
        TrimLargePropagation();
        trim(groups);
        trim(openGroups);
        trim(openIndex);
        trim(localOfGroup);
        trim(parent);
        trim(partOfRoot);
    }

private:
    template <typename List>
    static void trim(List& list) noexcept {
        constexpr std::size_t kKept = std::size_t{1} << 16;
        if (list.capacity() > kKept) FreeMemory(list);
    }
};

// Tightens the bounds of every group of the component against every
// constraint, and against what is left of a constraint once another whose
// groups it holds all is taken out, until nothing changes; then splits what
// is still open. `guard` (none: no limits) is ticked as the bounds narrow.
ReducedComponent ReduceComponent(const ConstraintGraph& graph, std::span<const std::int32_t> component,
                                 ReduceScratch& scratch, WorkGuard* guard = nullptr);

}  // namespace brenlow3::probability

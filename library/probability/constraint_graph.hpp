// The constraints of a board. Unknown cells with the same set of numbered
// neighbours form a group: the count of mines in a group is one variable,
// and a group of s cells with m mines stands for C(s, m) placements. Every
// numbered cell beside unknown cells is a constraint on the sum of its
// groups. Constraints that share a group are joined into components, which
// are counted apart; unknown cells beside no number are free.
#pragma once

#include <cstdint>
#include <vector>

#include "cell_model.hpp"
#include "work_guard.hpp"

namespace brenlow3::probability {

inline constexpr std::int32_t kNotUnknown = -2;  // groupOfCell of a cell that is not "?"
inline constexpr std::int32_t kFreeCell = -1;    // groupOfCell of a "?" beside no number

struct Group {
    std::size_t firstCell = 0;             // in reading order
    std::int32_t size = 0;                 // cells, 1..8
    std::vector<std::int32_t> constraints;  // its numbered neighbours' constraints
};

struct Constraint {
    std::size_t cell = 0;        // the numbered cell
    std::int32_t residual = 0;   // its number less its "M" neighbours
    std::vector<std::int32_t> groups;  // empty: a numbered cell beside no "?"
};

struct ConstraintGraph {
    std::int32_t columns = 0;
    std::vector<std::int32_t> groupOfCell;  // per cell
    std::vector<Group> groups;              // in reading order of their first cell
    std::vector<Constraint> constraints;    // in reading order of their cells
    // Components: constraint numbers, each list ascending, the lists in
    // reading order of their first numbered cell. A numbered cell beside no
    // "?" whose number its "M" neighbours do not meet is a component alone.
    std::vector<std::vector<std::int32_t>> components;
    std::int64_t freeCells = 0;     // "?" beside no number
    std::int64_t unknownCells = 0;  // all "?"
    std::int64_t markedMines = 0;   // "M"
};

// `guard` (none: no limits) is ticked cell by cell.
ConstraintGraph BuildConstraintGraph(const CellModel& model, WorkGuard* guard = nullptr);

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
// reducing many small components costs only what they hold.
struct ReduceScratch {
    explicit ReduceScratch(const ConstraintGraph& graph) : lo(graph.groups.size()), hi(graph.groups.size()) {}
    std::vector<std::int32_t> lo;   // by group
    std::vector<std::int32_t> hi;   // by group
};

// Tightens the bounds of every group of the component against every
// constraint, and against what is left of a constraint once another whose
// groups it holds all is taken out, until nothing changes; then splits what
// is still open. `guard` (none: no limits) is ticked as the bounds narrow.
ReducedComponent ReduceComponent(const ConstraintGraph& graph, const std::vector<std::int32_t>& component,
                                 ReduceScratch& scratch, WorkGuard* guard = nullptr);

}  // namespace brenlow3::probability

// The constraints of a board against a plain reading of them: on random
// boards (strips and corners included) every "?" cell is grouped with exactly
// the cells that have its numbered neighbours, every constraint lists its
// groups and its residual, and the components are the connected sets of
// constraints. And the reduction gives a component the same result whatever
// its working room last held.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "cell_model.hpp"
#include "constraint_graph.hpp"

namespace brenlow3_probability_tests {
namespace {

using brenlow3::probability::CellKind;
using brenlow3::probability::CellModel;
using brenlow3::probability::ConstraintGraph;
using brenlow3::probability::kFreeCell;
using brenlow3::probability::kNotUnknown;
using brenlow3::probability::ReduceComponent;
using brenlow3::probability::ReducedComponent;
using brenlow3::probability::ReduceScratch;

// Numbers are drawn without regard to the mines around them, so a board may contradict itself. The
// same generator state gives the same kinds and numbers, which makes a failing trial repeatable.
CellModel RandomModel(std::mt19937_64& rng, std::int32_t rows, std::int32_t columns) {
    CellModel model;
    model.rows = rows;
    model.columns = columns;
    const std::size_t cells = static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns);
    model.kinds.resize(cells);
    model.numbers.assign(cells, 0);
    for (std::size_t c = 0; c < cells; ++c) {
        const auto roll = rng() % 10;
        // Rolls 0 to 3 give Unknown, 4 to 7 Numbered, 8 Mine and 9 Free: two cells in five are
        // unknown and as many numbered, so groups and constraints are dense.
        model.kinds[c] = roll < 4 ? CellKind::Unknown : roll < 8 ? CellKind::Numbered : roll < 9 ? CellKind::Mine : CellKind::Free;
        if (model.kinds[c] == CellKind::Numbered) model.numbers[c] = static_cast<std::int16_t>(rng() % 5);
    }
    return model;
}

// Visits up to eight cells row by row, clipped at the board's edges; a corner of a larger board
// has three. The order matters: two cells with the same numbered neighbours list them identically,
// and a constraint meets its groups in a fixed order.
template <typename Visit>
void Neighbours(const CellModel& model, std::int32_t y, std::int32_t x, Visit&& visit) {
    for (std::int32_t dy = -1; dy <= 1; ++dy) {
        for (std::int32_t dx = -1; dx <= 1; ++dx) {
            const std::int32_t ny = y + dy;
            const std::int32_t nx = x + dx;
            if ((dy != 0 || dx != 0) && ny >= 0 && ny < model.rows && nx >= 0 && nx < model.columns) {
                visit(model.Index(ny, nx));
            }
        }
    }
}

// The graph as the definitions give it, built the plain way.
struct Expected {
    // Per cell, an index into `groupSizes`, or kFreeCell for an unknown cell beside no number, or
    // kNotUnknown for the rest.
    std::vector<std::int32_t> groupOfCell;
    std::vector<std::int32_t> groupSizes;
    // Parallel to `residuals` and `constraintGroups`: entry k of all three describes constraint k,
    // in row-major order of the numbered cells.
    std::vector<std::size_t> constraintCells;
    std::vector<std::int32_t> residuals;
    std::vector<std::vector<std::int32_t>> constraintGroups;
    // Each holds constraint indexes in ascending order, and the components themselves are ordered
    // by their smallest constraint.
    std::vector<std::vector<std::int32_t>> components;
};

// Works in three steps: unknown cells are grouped by the numbers they touch, numbers become
// constraints over those groups, and constraints are joined into components. The grouping must
// cover the whole board first, because a number also looks at unknown cells that come after it in
// the scan.
Expected ReadPlainly(const CellModel& model) {
    Expected expected;
    expected.groupOfCell.assign(model.kinds.size(), kNotUnknown);
    std::map<std::vector<std::size_t>, std::int32_t> groupOfSignature;
    for (std::int32_t y = 0; y < model.rows; ++y) {
        for (std::int32_t x = 0; x < model.columns; ++x) {
            const std::size_t c = model.Index(y, x);
            if (model.kinds[c] != CellKind::Unknown) continue;
            std::vector<std::size_t> signature;
            Neighbours(model, y, x, [&](std::size_t n) {
                if (model.kinds[n] == CellKind::Numbered) signature.push_back(n);
            });
            if (signature.empty()) {
                expected.groupOfCell[c] = kFreeCell;
                continue;
            }
            // The size of `groupSizes` is the next free group number, used only if the signature
            // is new; otherwise the existing entry comes back. Groups are thus numbered by their
            // first cell. In a row "?,1,?" both unknown cells touch only the 1, so the second
            // joins group 0 and its size becomes 2.
            const auto [it, added] =
                groupOfSignature.emplace(signature, static_cast<std::int32_t>(expected.groupSizes.size()));
            if (added) expected.groupSizes.push_back(0);
            expected.groupOfCell[c] = it->second;
            ++expected.groupSizes[static_cast<std::size_t>(it->second)];
        }
    }
    for (std::int32_t y = 0; y < model.rows; ++y) {
        for (std::int32_t x = 0; x < model.columns; ++x) {
            const std::size_t c = model.Index(y, x);
            if (model.kinds[c] != CellKind::Numbered) continue;
            std::int32_t mines = 0;
            std::vector<std::int32_t> groups;
            Neighbours(model, y, x, [&](std::size_t n) {
                if (model.kinds[n] == CellKind::Mine) ++mines;
                // Cells of one group count once per constraint. The group found here is never
                // kFreeCell, since the unknown cell has at least this number as a neighbour.
                if (model.kinds[n] == CellKind::Unknown &&
                    std::find(groups.begin(), groups.end(), expected.groupOfCell[n]) == groups.end()) {
                    groups.push_back(expected.groupOfCell[n]);
                }
            });
            // Mines still to be placed among the unknown neighbours. It can be negative: a 1
            // beside two marked mines leaves -1.
            const std::int32_t residual = model.numbers[c] - mines;
            // Only a number that is already satisfied and touches no unknown cell is left out. One
            // with a residual but no groups stays as a contradiction, and forms a component alone
            // because it shares no group.
            if (groups.empty() && residual == 0) continue;
            expected.constraintCells.push_back(c);
            expected.residuals.push_back(residual);
            expected.constraintGroups.push_back(groups);
        }
    }
    // Components: constraints joined through shared groups, found by a
    // search from each constraint not yet placed, in order.
    const std::size_t k = expected.constraintGroups.size();
    std::vector<char> placed(k, 0);
    for (std::size_t first = 0; first < k; ++first) {
        if (placed[first]) continue;
        std::vector<std::int32_t> component{static_cast<std::int32_t>(first)};
        placed[first] = 1;
        // `component` doubles as the search queue and grows inside the loop, so it is walked by
        // index and its size is read anew each time. This also reaches constraints linked only
        // through others: if 0 shares a group with 3, and 3 with 1, all three end up together.
        for (std::size_t i = 0; i < component.size(); ++i) {
            const auto& mine = expected.constraintGroups[static_cast<std::size_t>(component[i])];
            for (std::size_t other = 0; other < k; ++other) {
                if (placed[other]) continue;
                const auto& theirs = expected.constraintGroups[other];
                const bool shares = std::any_of(mine.begin(), mine.end(), [&](std::int32_t g) {
                    return std::find(theirs.begin(), theirs.end(), g) != theirs.end();
                });
                if (shares) {
                    placed[other] = 1;
                    component.push_back(static_cast<std::int32_t>(other));
                }
            }
        }
        // The search finds members in order of discovery, such as 0, 3, 1; sorting gives the 0, 1,
        // 3 that the graph is compared with.
        std::sort(component.begin(), component.end());
        expected.components.push_back(component);
    }
    return expected;
}

struct Shape {
    std::int32_t rows;
    std::int32_t columns;
};

// GoogleTest finds this overload by argument type and shows a parameter as, for example, 3x7.
void PrintTo(const Shape& shape, std::ostream* os) { *os << shape.rows << "x" << shape.columns; }

class GraphOfRandomBoards : public testing::TestWithParam<Shape> {};

// Compares numbering and order exactly, not just up to renaming, so a graph with the same groups
// in another order fails. Sizes are asserted before the loops that index both sides.
TEST_P(GraphOfRandomBoards, MatchesThePlainReading) {
    // The seed comes from the shape, 307 for 3x7, so each shape has its own repeatable run of
    // boards.
    std::mt19937_64 rng(static_cast<std::uint64_t>(GetParam().rows * 100 + GetParam().columns));
    for (int trial = 0; trial < 300; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        const CellModel model = RandomModel(rng, GetParam().rows, GetParam().columns);
        const Expected expected = ReadPlainly(model);
        const ConstraintGraph graph = brenlow3::probability::BuildConstraintGraph(model);
        ASSERT_EQ(graph.groupOfCell, expected.groupOfCell);
        ASSERT_EQ(graph.groups.size(), expected.groupSizes.size());
        for (std::size_t g = 0; g < graph.groups.size(); ++g) {
            ASSERT_EQ(graph.groups[g].size, expected.groupSizes[g]) << "group " << g;
            // The group's recorded first cell must at least belong to that group in the plain
            // reading.
            ASSERT_EQ(expected.groupOfCell[graph.groups[g].firstCell], static_cast<std::int32_t>(g)) << "group " << g;
        }
        ASSERT_EQ(graph.constraints.size(), expected.constraintCells.size());
        for (std::size_t k = 0; k < graph.constraints.size(); ++k) {
            ASSERT_EQ(graph.constraints[k].cell, expected.constraintCells[k]);
            ASSERT_EQ(graph.constraints[k].residual, expected.residuals[k]);
            const auto groups = graph.GroupsOf(k);
            ASSERT_EQ(std::vector<std::int32_t>(groups.begin(), groups.end()), expected.constraintGroups[k]);
            for (const std::int32_t g : groups) {
                // Checks the links the other way: every group a constraint lists must list that
                // constraint back, once, in a sorted range.
                const auto constraints = graph.ConstraintsOf(static_cast<std::size_t>(g));
                ASSERT_TRUE(std::is_sorted(constraints.begin(), constraints.end()));
                ASSERT_EQ(std::count(constraints.begin(), constraints.end(), static_cast<std::int32_t>(k)), 1);
            }
        }
        ASSERT_EQ(graph.ComponentCount(), expected.components.size());
        for (std::size_t c = 0; c < graph.ComponentCount(); ++c) {
            const auto component = graph.Component(c);
            ASSERT_EQ(std::vector<std::int32_t>(component.begin(), component.end()), expected.components[c]);
        }
    }
}

// The single cell has no neighbours at all, and the strips have neighbours on one axis only, so
// the clipping at the edges is exercised from every side.
INSTANTIATE_TEST_SUITE_P(Shapes, GraphOfRandomBoards,
                         testing::Values(Shape{1, 1}, Shape{1, 9}, Shape{9, 1}, Shape{2, 2}, Shape{3, 7},
                                         Shape{6, 6}, Shape{8, 13}));

// Order counts here: the same fixed groups or parts in another sequence are a difference. Sizes
// are compared before elements, which keeps the indexing of `b` in range.
bool SameReduction(const ReducedComponent& a, const ReducedComponent& b) {
    if (a.consistent != b.consistent || a.fixed.size() != b.fixed.size() || a.parts.size() != b.parts.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.fixed.size(); ++i) {
        if (a.fixed[i].group != b.fixed[i].group || a.fixed[i].mines != b.fixed[i].mines) return false;
    }
    for (std::size_t p = 0; p < a.parts.size(); ++p) {
        const auto& x = a.parts[p];
        const auto& y = b.parts[p];
        if (x.vars.size() != y.vars.size() || x.cons.size() != y.cons.size()) return false;
        for (std::size_t v = 0; v < x.vars.size(); ++v) {
            if (x.vars[v].group != y.vars[v].group || x.vars[v].lo != y.vars[v].lo || x.vars[v].hi != y.vars[v].hi ||
                x.vars[v].cons != y.vars[v].cons) {
                return false;
            }
        }
        for (std::size_t c = 0; c < x.cons.size(); ++c) {
            if (x.cons[c].residual != y.cons[c].residual || x.cons[c].vars != y.cons[c].vars ||
                x.cons[c].constraint != y.cons[c].constraint) {
                return false;
            }
        }
    }
    return true;
}

TEST(Reduction, DoesNotDependOnWhatItsWorkingRoomHeld) {
    // Each component reduced with a working room of its own, and again with
    // one that has reduced every component already (backwards, and this one
    // twice), inconsistent ones included.
    std::mt19937_64 rng(5);
    // Counts contradictory components over all trials, so that the end of the test can confirm
    // they really occurred.
    int inconsistent = 0;
    for (int trial = 0; trial < 300; ++trial) {
        const CellModel model = RandomModel(rng, 4 + static_cast<std::int32_t>(rng() % 8), 4 + static_cast<std::int32_t>(rng() % 8));
        const ConstraintGraph graph = brenlow3::probability::BuildConstraintGraph(model);
        ReduceScratch shared(graph);
        // Counts down without wrapping below zero, and does nothing for a graph with no
        // components. The results are dropped; what matters is what the calls leave behind in
        // `shared`.
        for (std::size_t c = graph.ComponentCount(); c-- > 0;) (void)ReduceComponent(graph, graph.Component(c), shared);
        for (std::size_t c = 0; c < graph.ComponentCount(); ++c) {
            // Built anew for each component, so `alone` cannot depend on any earlier reduction and
            // serves as the reference.
            ReduceScratch fresh(graph);
            const ReducedComponent alone = ReduceComponent(graph, graph.Component(c), fresh);
            inconsistent += alone.consistent ? 0 : 1;
            ASSERT_TRUE(SameReduction(alone, ReduceComponent(graph, graph.Component(c), shared)))
                << "trial " << trial << ", component " << c;
            // Here the working room was last used for this very component, whereas the call above
            // mostly follows a different one.
            ASSERT_TRUE(SameReduction(alone, ReduceComponent(graph, graph.Component(c), shared)))
                << "trial " << trial << ", component " << c << " again";
        }
    }
    // Without enough contradictory components, the test would pass while hardly trying reductions
    // that end in a contradiction.
    EXPECT_GT(inconsistent, 20);
}

}  // namespace
}  // namespace brenlow3_probability_tests

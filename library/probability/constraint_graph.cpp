#include "constraint_graph.hpp"

#include <algorithm>
#include <array>
#include <numeric>

namespace brenlow3::probability {
namespace {

// The numbered neighbours of a cell, ascending (neighbours are visited in
// reading order).
struct Signature {
    std::array<std::size_t, 8> cells{};
    int count = 0;
    friend bool operator==(const Signature& a, const Signature& b) {
        return a.count == b.count && std::equal(a.cells.begin(), a.cells.begin() + a.count, b.cells.begin());
    }
};

template <typename Visit>
void ForNeighbours(const CellModel& model, std::size_t cell, Visit&& visit) {
    const std::int32_t y = model.RowOf(cell);
    const std::int32_t x = model.ColumnOf(cell);
    for (std::int32_t ny = y - 1; ny <= y + 1; ++ny) {
        if (ny < 0 || ny >= model.rows) continue;
        for (std::int32_t nx = x - 1; nx <= x + 1; ++nx) {
            if (nx < 0 || nx >= model.columns || (ny == y && nx == x)) continue;
            visit(model.Index(ny, nx));
        }
    }
}

Signature SignatureOf(const CellModel& model, std::size_t cell) {
    Signature signature;
    ForNeighbours(model, cell, [&](std::size_t n) {
        if (model.kinds[n] == CellKind::Numbered) signature.cells[static_cast<std::size_t>(signature.count++)] = n;
    });
    return signature;
}

class UnionFind {
public:
    explicit UnionFind(std::size_t n) : parent_(n) { std::iota(parent_.begin(), parent_.end(), 0); }
    std::int32_t Find(std::int32_t a) {
        while (parent_[static_cast<std::size_t>(a)] != a) {
            parent_[static_cast<std::size_t>(a)] = parent_[static_cast<std::size_t>(parent_[static_cast<std::size_t>(a)])];
            a = parent_[static_cast<std::size_t>(a)];
        }
        return a;
    }
    void Join(std::int32_t a, std::int32_t b) {
        a = Find(a);
        b = Find(b);
        if (a == b) return;
        // The smaller number becomes the root: a component's root is its first constraint.
        if (a < b) {
            parent_[static_cast<std::size_t>(b)] = a;
        } else {
            parent_[static_cast<std::size_t>(a)] = b;
        }
    }

private:
    std::vector<std::int32_t> parent_;
};

}  // namespace

ConstraintGraph BuildConstraintGraph(const CellModel& model, WorkGuard* guard) {
    WorkGuard unlimited;
    WorkGuard& work = guard != nullptr ? *guard : unlimited;
    ConstraintGraph graph;
    graph.columns = model.columns;
    const std::size_t cells = model.kinds.size();
    graph.groupOfCell.assign(cells, kNotUnknown);

    // Groups: a cell joins the group of an earlier cell with the same
    // numbered neighbours. Such a cell is a neighbour of the first of them.
    for (std::size_t c = 0; c < cells; ++c) {
        work.Tick();
        if (model.kinds[c] == CellKind::Mine) ++graph.markedMines;
        if (model.kinds[c] != CellKind::Unknown) continue;
        ++graph.unknownCells;
        const Signature signature = SignatureOf(model, c);
        if (signature.count == 0) {
            graph.groupOfCell[c] = kFreeCell;
            ++graph.freeCells;
            continue;
        }
        std::int32_t found = -1;
        ForNeighbours(model, signature.cells[0], [&](std::size_t n) {
            if (found < 0 && n < c && model.kinds[n] == CellKind::Unknown && SignatureOf(model, n) == signature) {
                found = graph.groupOfCell[n];
            }
        });
        if (found < 0) {
            found = static_cast<std::int32_t>(graph.groups.size());
            graph.groups.emplace_back();
            graph.groups.back().firstCell = c;
        }
        graph.groupOfCell[c] = found;
        ++graph.groups[static_cast<std::size_t>(found)].size;
    }

    // Constraints, in reading order.
    std::vector<std::int32_t> constraintOfCell(cells, -1);
    for (std::size_t c = 0; c < cells; ++c) {
        work.Tick();
        if (model.kinds[c] != CellKind::Numbered) continue;
        std::int32_t mines = 0;
        Constraint constraint;
        constraint.cell = c;
        ForNeighbours(model, c, [&](std::size_t n) {
            if (model.kinds[n] == CellKind::Mine) {
                ++mines;
            } else if (model.kinds[n] == CellKind::Unknown) {
                const std::int32_t g = graph.groupOfCell[n];
                if (std::find(constraint.groups.begin(), constraint.groups.end(), g) == constraint.groups.end()) {
                    constraint.groups.push_back(g);
                }
            }
        });
        constraint.residual = static_cast<std::int32_t>(model.numbers[c]) - mines;
        if (constraint.groups.empty() && constraint.residual == 0) continue;  // met already
        constraintOfCell[c] = static_cast<std::int32_t>(graph.constraints.size());
        graph.constraints.push_back(std::move(constraint));
    }
    for (std::size_t k = 0; k < graph.constraints.size(); ++k) {
        for (const std::int32_t g : graph.constraints[k].groups) {
            graph.groups[static_cast<std::size_t>(g)].constraints.push_back(static_cast<std::int32_t>(k));
        }
    }

    // Components.
    UnionFind sets(graph.constraints.size());
    for (const Group& group : graph.groups) {
        for (std::size_t i = 1; i < group.constraints.size(); ++i) sets.Join(group.constraints[0], group.constraints[i]);
    }
    std::vector<std::int32_t> componentOfRoot(graph.constraints.size(), -1);
    for (std::size_t k = 0; k < graph.constraints.size(); ++k) {
        work.Tick();
        const auto root = static_cast<std::size_t>(sets.Find(static_cast<std::int32_t>(k)));
        if (componentOfRoot[root] < 0) {
            componentOfRoot[root] = static_cast<std::int32_t>(graph.components.size());
            graph.components.emplace_back();
        }
        graph.components[static_cast<std::size_t>(componentOfRoot[root])].push_back(static_cast<std::int32_t>(k));
    }
    return graph;
}

ReducedComponent ReduceComponent(const ConstraintGraph& graph, const std::vector<std::int32_t>& component,
                                 ReduceScratch& scratch, WorkGuard* guard) {
    WorkGuard unlimited;
    WorkGuard& work = guard != nullptr ? *guard : unlimited;
    const std::size_t columns = static_cast<std::size_t>(std::max<std::int32_t>(graph.columns, 1));
    ReducedComponent result;
    std::vector<std::int32_t>& lo = scratch.lo;
    std::vector<std::int32_t>& hi = scratch.hi;
    std::vector<std::int32_t> groups;
    for (const std::int32_t k : component) {
        for (const std::int32_t g : graph.constraints[static_cast<std::size_t>(k)].groups) groups.push_back(g);
    }
    std::sort(groups.begin(), groups.end());
    groups.erase(std::unique(groups.begin(), groups.end()), groups.end());
    for (const std::int32_t g : groups) {
        lo[static_cast<std::size_t>(g)] = 0;
        hi[static_cast<std::size_t>(g)] = graph.groups[static_cast<std::size_t>(g)].size;
    }

    auto position = [&](std::int32_t g) {
        return static_cast<std::size_t>(std::lower_bound(groups.begin(), groups.end(), g) - groups.begin());
    };

    // The sums to propagate: the component's constraints, and for every
    // constraint whose groups all belong to another's, the rest of the
    // other's groups, which hold the difference of the two numbers.
    struct Sum {
        std::vector<std::int32_t> groups;
        std::int32_t residual = 0;
    };
    std::vector<Sum> sums;
    for (const std::int32_t k : component) {
        const Constraint& constraint = graph.constraints[static_cast<std::size_t>(k)];
        sums.push_back({constraint.groups, constraint.residual});
    }
    for (const std::int32_t a : component) {
        work.Tick(8);
        const Constraint& inner = graph.constraints[static_cast<std::size_t>(a)];
        if (inner.groups.empty()) continue;
        std::vector<std::int32_t> seen;
        for (const std::int32_t b : graph.groups[static_cast<std::size_t>(inner.groups.front())].constraints) {
            if (b == a || std::find(seen.begin(), seen.end(), b) != seen.end()) continue;
            seen.push_back(b);
            const Constraint& outer = graph.constraints[static_cast<std::size_t>(b)];
            if (outer.groups.size() <= inner.groups.size()) continue;
            const bool within = std::all_of(inner.groups.begin(), inner.groups.end(), [&](std::int32_t g) {
                return std::find(outer.groups.begin(), outer.groups.end(), g) != outer.groups.end();
            });
            if (!within) continue;
            Sum rest;
            rest.residual = outer.residual - inner.residual;
            for (const std::int32_t g : outer.groups) {
                if (std::find(inner.groups.begin(), inner.groups.end(), g) == inner.groups.end()) rest.groups.push_back(g);
            }
            sums.push_back(std::move(rest));
        }
    }
    std::vector<std::vector<std::int32_t>> sumsOfGroup(groups.size());
    for (std::size_t s = 0; s < sums.size(); ++s) {
        for (const std::int32_t g : sums[s].groups) sumsOfGroup[position(g)].push_back(static_cast<std::int32_t>(s));
    }

    // Bounds propagation: each sum narrows each of its groups to what the
    // other groups' bounds leave, until a fixed point.
    std::vector<char> queuedSum(sums.size(), 1);
    std::vector<std::int32_t> queue(sums.size());
    std::iota(queue.begin(), queue.end(), 0);
    std::size_t head = 0;
    while (head < queue.size()) {
        const std::int32_t k = queue[head++];
        queuedSum[static_cast<std::size_t>(k)] = 0;
        work.Tick(static_cast<std::uint32_t>(sums[static_cast<std::size_t>(k)].groups.size()) + 1);
        if (head > 4096 && head * 2 > queue.size()) {
            queue.erase(queue.begin(), queue.begin() + static_cast<std::ptrdiff_t>(head));
            head = 0;
        }
        const Sum& sum = sums[static_cast<std::size_t>(k)];
        for (bool changed = true; changed;) {
            changed = false;
            std::int32_t sumLo = 0;
            std::int32_t sumHi = 0;
            for (const std::int32_t g : sum.groups) {
                sumLo += lo[static_cast<std::size_t>(g)];
                sumHi += hi[static_cast<std::size_t>(g)];
            }
            if (sum.residual < sumLo || sum.residual > sumHi) {
                result.consistent = false;
                return result;
            }
            for (const std::int32_t g : sum.groups) {
                const auto gi = static_cast<std::size_t>(g);
                const std::int32_t newLo = std::max(lo[gi], sum.residual - (sumHi - hi[gi]));
                const std::int32_t newHi = std::min(hi[gi], sum.residual - (sumLo - lo[gi]));
                if (newLo == lo[gi] && newHi == hi[gi]) continue;
                sumLo += newLo - lo[gi];
                sumHi += newHi - hi[gi];
                lo[gi] = newLo;
                hi[gi] = newHi;
                changed = true;
                for (const std::int32_t other : sumsOfGroup[position(g)]) {
                    if (other != k && !queuedSum[static_cast<std::size_t>(other)]) {
                        queuedSum[static_cast<std::size_t>(other)] = 1;
                        queue.push_back(other);
                    }
                }
            }
        }
    }

    // What is open: groups with more than one possible count, and the
    // constraints on them, split into connected parts.
    std::vector<std::int32_t> localOfGroup;  // by position in `groups`
    localOfGroup.assign(groups.size(), -1);
    std::vector<std::int32_t> openGroups;
    for (const std::int32_t g : groups) {
        if (lo[static_cast<std::size_t>(g)] == hi[static_cast<std::size_t>(g)]) {
            result.fixed.push_back({g, lo[static_cast<std::size_t>(g)]});
        } else {
            openGroups.push_back(g);
        }
    }
    if (openGroups.empty()) return result;

    // Union-find over the open groups through their constraints.
    std::vector<std::int32_t> parent(openGroups.size());
    std::iota(parent.begin(), parent.end(), 0);
    auto find = [&](std::int32_t a) {
        while (parent[static_cast<std::size_t>(a)] != a) {
            parent[static_cast<std::size_t>(a)] = parent[static_cast<std::size_t>(parent[static_cast<std::size_t>(a)])];
            a = parent[static_cast<std::size_t>(a)];
        }
        return a;
    };
    std::vector<std::int32_t> openIndex(groups.size(), -1);  // by position in `groups`
    for (std::size_t i = 0; i < openGroups.size(); ++i) openIndex[position(openGroups[i])] = static_cast<std::int32_t>(i);
    for (const std::int32_t k : component) {
        std::int32_t first = -1;
        for (const std::int32_t g : graph.constraints[static_cast<std::size_t>(k)].groups) {
            const std::int32_t o = openIndex[position(g)];
            if (o < 0) continue;
            if (first < 0) {
                first = o;
            } else {
                const std::int32_t a = find(first);
                const std::int32_t b = find(o);
                if (a != b) parent[static_cast<std::size_t>(std::max(a, b))] = std::min(a, b);
            }
        }
    }
    std::vector<std::int32_t> partOfRoot(openGroups.size(), -1);
    for (std::size_t i = 0; i < openGroups.size(); ++i) {
        const auto root = static_cast<std::size_t>(find(static_cast<std::int32_t>(i)));
        if (partOfRoot[root] < 0) {
            partOfRoot[root] = static_cast<std::int32_t>(result.parts.size());
            result.parts.emplace_back();
        }
        SubProblem& part = result.parts[static_cast<std::size_t>(partOfRoot[root])];
        const std::int32_t g = openGroups[i];
        localOfGroup[position(g)] = static_cast<std::int32_t>(part.vars.size());
        SubProblem::Var var;
        var.group = g;
        var.row = static_cast<std::int32_t>(graph.groups[static_cast<std::size_t>(g)].firstCell / columns);
        var.column = static_cast<std::int32_t>(graph.groups[static_cast<std::size_t>(g)].firstCell % columns);
        var.size = graph.groups[static_cast<std::size_t>(g)].size;
        var.lo = lo[static_cast<std::size_t>(g)];
        var.hi = hi[static_cast<std::size_t>(g)];
        part.vars.push_back(var);
    }
    for (const std::int32_t k : component) {
        const Constraint& constraint = graph.constraints[static_cast<std::size_t>(k)];
        SubProblem::Con con;
        con.residual = constraint.residual;
        con.constraint = k;
        std::int32_t partNumber = -1;
        for (const std::int32_t g : constraint.groups) {
            const std::size_t p = position(g);
            if (openIndex[p] < 0) {
                con.residual -= lo[static_cast<std::size_t>(g)];
                continue;
            }
            partNumber = partOfRoot[static_cast<std::size_t>(find(openIndex[p]))];
            con.vars.push_back(localOfGroup[p]);
        }
        if (con.vars.empty()) continue;  // met by the fixed groups
        SubProblem& part = result.parts[static_cast<std::size_t>(partNumber)];
        const auto c = static_cast<std::int32_t>(part.cons.size());
        for (const std::int32_t v : con.vars) part.vars[static_cast<std::size_t>(v)].cons.push_back(c);
        part.cons.push_back(std::move(con));
    }
    return result;
}

}  // namespace brenlow3::probability

#include "constraint_graph.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <numeric>

#include "brenlow3/errors.hpp"

namespace brenlow3::probability {
namespace {

// The directions of a cell's neighbours in reading order: bit i of a mask of
// neighbours stands for (kRowStep[i], kColumnStep[i]).
constexpr std::array<std::int32_t, 8> kRowStep{-1, -1, -1, 0, 0, 1, 1, 1};
constexpr std::array<std::int32_t, 8> kColumnStep{-1, 0, 1, -1, 1, -1, 0, 1};

// For a cell n at (dy, dx) from a cell c (each -2..2, at table[dy + 2][dx + 2]):
// the neighbours of c, as a mask, that are neighbours of n too.
constexpr std::array<std::array<std::uint8_t, 5>, 5> kSharedNeighbours = [] {
    std::array<std::array<std::uint8_t, 5>, 5> table{};
    for (std::int32_t dy = -2; dy <= 2; ++dy) {
        for (std::int32_t dx = -2; dx <= 2; ++dx) {
            std::uint8_t mask = 0;
            for (std::size_t i = 0; i < 8; ++i) {
                const std::int32_t ry = kRowStep[i] - dy;
                const std::int32_t rx = kColumnStep[i] - dx;
                if (ry >= -1 && ry <= 1 && rx >= -1 && rx <= 1 && (ry != 0 || rx != 0)) {
                    mask = static_cast<std::uint8_t>(mask | (1U << i));
                }
            }
            table[static_cast<std::size_t>(dy + 2)][static_cast<std::size_t>(dx + 2)] = mask;
        }
    }
    return table;
}();

// The board with a border of one cell, a byte a cell of kind bits: a cell's
// numbered, mine or unknown neighbours are read as a mask, without a test
// of the edges or a branch a neighbour.
class KindGrid {
public:
    static constexpr unsigned kNumbered = 0;  // bit positions
    static constexpr unsigned kMine = 1;
    static constexpr unsigned kUnknown = 2;

    explicit KindGrid(const CellModel& model)
        : stride_(static_cast<std::size_t>(model.columns) + 2),
          kinds_((static_cast<std::size_t>(model.rows) + 2) * stride_, 0) {
        for (std::int32_t y = 0; y < model.rows; ++y) {
            const std::size_t from = model.Index(y, 0);
            std::uint8_t* row = kinds_.data() + (static_cast<std::size_t>(y) + 1) * stride_ + 1;
            for (std::int32_t x = 0; x < model.columns; ++x) {
                const CellKind kind = model.kinds[from + static_cast<std::size_t>(x)];
                row[x] = kind == CellKind::Numbered ? 1U << kNumbered
                         : kind == CellKind::Mine   ? 1U << kMine
                         : kind == CellKind::Unknown ? 1U << kUnknown
                                                     : 0U;
            }
        }
    }
    // The neighbours of the cell at (y, x) of the kind at bit `kind`, as a mask.
    std::uint32_t Mask(unsigned kind, std::int32_t y, std::int32_t x) const {
        const std::uint8_t* up = kinds_.data() + static_cast<std::size_t>(y) * stride_ + static_cast<std::size_t>(x);
        const std::uint8_t* middle = up + stride_;
        const std::uint8_t* down = middle + stride_;
        auto bit = [kind](std::uint8_t cell, unsigned at) { return ((static_cast<std::uint32_t>(cell) >> kind) & 1U) << at; };
        return bit(up[0], 0) | bit(up[1], 1) | bit(up[2], 2) | bit(middle[0], 3) | bit(middle[2], 4) |
               bit(down[0], 5) | bit(down[1], 6) | bit(down[2], 7);
    }

private:
    std::size_t stride_;
    std::vector<std::uint8_t> kinds_;
};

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
    // Gives the parents up for another use.
    std::vector<std::int32_t> Release() { return std::move(parent_); }

private:
    std::vector<std::int32_t> parent_;
};

// ReduceScratch::position of a group being gathered into a component.
constexpr std::int32_t kTaken = -2;

// The flat lists index their arrays with 32 bits.
void CheckFlatSize(std::size_t size) {
    if (size > UINT32_MAX) throw CapacityError("the board has too many numbered cells to count");
}

// Groups: a cell joins the group of an earlier cell with the same numbered
// neighbours. Such a cell is a neighbour of the first of them. The free
// cells, the unknown and the marked ones are counted on the way.
void FormGroups(const CellModel& model, const KindGrid& grid, ConstraintGraph& graph, WorkGuard& work) {
    for (std::int32_t y = 0; y < model.rows; ++y) {
        for (std::int32_t x = 0; x < model.columns; ++x) {
            work.Tick();
            const std::size_t c = model.Index(y, x);
            if (model.kinds[c] == CellKind::Mine) ++graph.markedMines;
            if (model.kinds[c] != CellKind::Unknown) continue;
            ++graph.unknownCells;
            const std::uint32_t mask = grid.Mask(KindGrid::kNumbered, y, x);
            if (mask == 0) {
                graph.groupOfCell[c] = kFreeCell;
                ++graph.freeCells;
                continue;
            }
            // An earlier cell n has the same numbered neighbours when they
            // all lie beside it and it has as many; it is an unknown
            // neighbour of the first of them.
            std::int32_t found = -1;
            const auto first = static_cast<std::size_t>(std::countr_zero(mask));
            const std::int32_t py = y + kRowStep[first];
            const std::int32_t px = x + kColumnStep[first];
            const int count = std::popcount(mask);
            for (std::uint32_t around = grid.Mask(KindGrid::kUnknown, py, px); around != 0; around &= around - 1) {
                const auto i = static_cast<std::size_t>(std::countr_zero(around));
                const std::int32_t ny = py + kRowStep[i];
                const std::int32_t nx = px + kColumnStep[i];
                const std::size_t n = model.Index(ny, nx);
                if (n >= c) break;  // the rest come later in reading order
                const std::uint32_t shared =
                    kSharedNeighbours[static_cast<std::size_t>(ny - y + 2)][static_cast<std::size_t>(nx - x + 2)];
                if ((mask & ~shared) == 0 && std::popcount(grid.Mask(KindGrid::kNumbered, ny, nx)) == count) {
                    found = graph.groupOfCell[n];
                    break;
                }
            }
            if (found < 0) {
                found = static_cast<std::int32_t>(graph.groups.size());
                graph.groups.emplace_back();
                graph.groups.back().firstCell = c;
            }
            graph.groupOfCell[c] = found;
            ++graph.groups[static_cast<std::size_t>(found)].size;
        }
    }
}

// Constraints, in reading order: every numbered cell not met already, with
// its number less its marked neighbours and its groups, each once.
void AddConstraints(const CellModel& model, const KindGrid& grid, ConstraintGraph& graph, WorkGuard& work) {
    for (std::int32_t y = 0; y < model.rows; ++y) {
        for (std::int32_t x = 0; x < model.columns; ++x) {
            work.Tick();
            const std::size_t c = model.Index(y, x);
            if (model.kinds[c] != CellKind::Numbered) continue;
            const auto mines = static_cast<std::int32_t>(std::popcount(grid.Mask(KindGrid::kMine, y, x)));
            std::array<std::int32_t, 8> groups{};
            std::size_t count = 0;
            for (std::uint32_t around = grid.Mask(KindGrid::kUnknown, y, x); around != 0; around &= around - 1) {
                const auto i = static_cast<std::size_t>(std::countr_zero(around));
                const std::int32_t g = graph.groupOfCell[model.Index(y + kRowStep[i], x + kColumnStep[i])];
                if (std::find(groups.begin(), groups.begin() + static_cast<std::ptrdiff_t>(count), g) ==
                    groups.begin() + static_cast<std::ptrdiff_t>(count)) {
                    groups[count++] = g;
                }
            }
            const std::int32_t residual = static_cast<std::int32_t>(model.numbers[c]) - mines;
            if (count == 0 && residual == 0) continue;  // met already
            Constraint constraint;
            constraint.cell = c;
            constraint.residual = residual;
            constraint.firstGroup = static_cast<std::uint32_t>(graph.constraintGroups.size());
            graph.constraintGroups.insert(graph.constraintGroups.end(), groups.begin(),
                                          groups.begin() + static_cast<std::ptrdiff_t>(count));
            CheckFlatSize(graph.constraintGroups.size());
            graph.constraints.push_back(constraint);
        }
    }
}

// Every group's constraints, ascending: counted, then placed.
void IndexGroupConstraints(ConstraintGraph& graph) {
    std::vector<std::uint32_t> next(graph.groups.size() + 1, 0);
    for (const std::int32_t g : graph.constraintGroups) ++next[static_cast<std::size_t>(g) + 1];
    for (std::size_t g = 0; g < graph.groups.size(); ++g) {
        next[g + 1] += next[g];
        graph.groups[g].firstConstraint = next[g];
    }
    graph.groupConstraints.resize(graph.constraintGroups.size());
    for (std::size_t k = 0; k < graph.constraints.size(); ++k) {
        for (const std::int32_t g : graph.GroupsOf(k)) {
            graph.groupConstraints[next[static_cast<std::size_t>(g)]++] = static_cast<std::int32_t>(k);
        }
    }
}

// Components, numbered in the order of their first constraint, which is
// the root of its set.
void JoinComponents(ConstraintGraph& graph, WorkGuard& work) {
    CheckFlatSize(graph.constraints.size());
    UnionFind sets(graph.constraints.size());
    for (std::size_t g = 0; g < graph.groups.size(); ++g) {
        const std::span<const std::int32_t> constraints = graph.ConstraintsOf(g);
        for (std::size_t i = 1; i < constraints.size(); ++i) sets.Join(constraints[0], constraints[i]);
    }
    std::vector<std::int32_t> componentOf(graph.constraints.size(), -1);
    std::vector<std::uint32_t>& start = graph.componentStart;
    for (std::size_t k = 0; k < graph.constraints.size(); ++k) {
        work.Tick();
        const auto root = static_cast<std::size_t>(sets.Find(static_cast<std::int32_t>(k)));
        if (root == k) {
            componentOf[k] = static_cast<std::int32_t>(start.size() - 1);
            start.push_back(0);
        } else {
            componentOf[k] = componentOf[root];
        }
        ++start[static_cast<std::size_t>(componentOf[k]) + 1];
    }
    for (std::size_t i = 1; i < start.size(); ++i) start[i] += start[i - 1];
    std::vector<std::int32_t> next = sets.Release();  // where each component's next constraint goes
    std::copy(start.begin(), start.end() - 1, next.begin());
    graph.componentConstraints.resize(graph.constraints.size());
    for (std::size_t k = 0; k < graph.constraints.size(); ++k) {
        graph.componentConstraints[static_cast<std::size_t>(next[static_cast<std::size_t>(componentOf[k])]++)] =
            static_cast<std::int32_t>(k);
    }
}

}  // namespace

ConstraintGraph BuildConstraintGraph(const CellModel& model, WorkGuard* guard) {
    WorkGuard unlimited;
    WorkGuard& work = guard != nullptr ? *guard : unlimited;
    ConstraintGraph graph;
    graph.columns = model.columns;
    graph.groupOfCell.assign(model.kinds.size(), kNotUnknown);
    const KindGrid grid(model);
    FormGroups(model, grid, graph, work);
    AddConstraints(model, grid, graph, work);
    IndexGroupConstraints(graph);
    // The lists grew by doubling: what they did not fill is given back.
    graph.groups.shrink_to_fit();
    graph.constraints.shrink_to_fit();
    graph.constraintGroups.shrink_to_fit();
    JoinComponents(graph, work);
    return graph;
}

std::size_t ListBytesOf(const ConstraintGraph& graph) {
    return HeapBytes(graph.groups.capacity() * sizeof(Group)) +
           HeapBytes(graph.constraints.capacity() * sizeof(Constraint)) +
           HeapBytes(graph.groupConstraints.capacity() * sizeof(std::int32_t)) +
           HeapBytes(graph.constraintGroups.capacity() * sizeof(std::int32_t)) +
           HeapBytes(graph.componentConstraints.capacity() * sizeof(std::int32_t)) +
           HeapBytes(graph.componentStart.capacity() * sizeof(std::uint32_t));
}

std::size_t BytesOf(const SubProblem& part) {
    std::size_t bytes = HeapBytes(part.vars.capacity() * sizeof(SubProblem::Var)) +
                        HeapBytes(part.cons.capacity() * sizeof(SubProblem::Con));
    for (const SubProblem::Var& var : part.vars) bytes += HeapBytes(var.cons.capacity() * sizeof(std::int32_t));
    for (const SubProblem::Con& con : part.cons) bytes += HeapBytes(con.vars.capacity() * sizeof(std::int32_t));
    return bytes;
}

namespace {

// An element of a list indexed by a 32-bit number (a group's, a constraint's,
// a place's), without a cast at every use.
template <typename List>
auto& At(List& list, std::int32_t i) {
    return list[static_cast<std::size_t>(i)];
}

// The sums ReduceComponent propagates: the component's constraints, and for
// every constraint whose groups all belong to another's, the rest of the
// other's groups, which hold the difference of the two numbers. A sum is
// named by its constraint's number when it is one of the component's
// constraints, and by ~r (below 0) when it is the r-th rest.
class Sums {
public:
    // A rest's groups are spelled out in a room (a constraint has at most 8).
    using Room = std::array<std::int32_t, 8>;

    Sums(const ConstraintGraph& graph, const ReduceScratch& scratch) : graph_(graph), scratch_(scratch) {}

    std::size_t Rests() const { return scratch_.restPairs.size() / 2; }

    std::span<const std::int32_t> GroupsOf(std::int32_t s, Room& room) const {
        if (s >= 0) return graph_.GroupsOf(static_cast<std::size_t>(s));
        const auto r = static_cast<std::size_t>(~s);
        const std::span<const std::int32_t> outer = graph_.GroupsOf(static_cast<std::size_t>(scratch_.restPairs[2 * r + 1]));
        std::size_t count = 0;
        for (std::uint32_t keep = scratch_.restKeep[r]; keep != 0; keep &= keep - 1) {
            room[count++] = outer[static_cast<std::size_t>(std::countr_zero(keep))];
        }
        return std::span<const std::int32_t>(room.data(), count);
    }

    std::int32_t Residual(std::int32_t s) const {
        if (s >= 0) return At(graph_.constraints, s).residual;
        const auto r = static_cast<std::size_t>(~s);
        return At(graph_.constraints, scratch_.restPairs[2 * r + 1]).residual -
               At(graph_.constraints, scratch_.restPairs[2 * r]).residual;
    }

private:
    const ConstraintGraph& graph_;
    const ReduceScratch& scratch_;
};

// The place of group g among the component's groups.
std::size_t Place(const ReduceScratch& scratch, std::int32_t g) {
    return static_cast<std::size_t>(At(scratch.position, g));
}

// The component's groups, each once (`position` marks those taken),
// ascending: picked out of their span when they fill much of it, sorted
// otherwise. Each starts with every count it can hold.
void GatherGroups(const ConstraintGraph& graph, std::span<const std::int32_t> component, ReduceScratch& scratch) {
    std::vector<std::int32_t>& position = scratch.position;
    std::vector<std::int32_t>& groups = scratch.groups;
    groups.clear();
    groups.reserve(std::min(graph.groups.size(), 8 * component.size()));
    std::int32_t least = INT32_MAX;
    std::int32_t most = INT32_MIN;
    for (const std::int32_t k : component) {
        for (const std::int32_t g : graph.GroupsOf(static_cast<std::size_t>(k))) {
            std::int32_t& mark = At(position, g);
            if (mark == kTaken) continue;
            mark = kTaken;
            groups.push_back(g);
            least = std::min(least, g);
            most = std::max(most, g);
        }
    }
    if (!groups.empty() && static_cast<std::size_t>(most - least) < 4 * groups.size()) {
        groups.clear();
        for (std::int32_t g = least; g <= most; ++g) {
            if (At(position, g) == kTaken) groups.push_back(g);
        }
    } else {
        std::sort(groups.begin(), groups.end());
    }
    for (std::size_t p = 0; p < groups.size(); ++p) {
        const std::int32_t g = groups[p];
        At(scratch.lo, g) = 0;
        At(scratch.hi, g) = At(graph.groups, g).size;
        At(position, g) = static_cast<std::int32_t>(p);
    }
}

// The rests of the component: for every constraint whose groups all belong
// to another's, the pair of the two, inner and outer, and a mask of the
// groups among the outer one's that the inner one does not hold.
void CollectRests(const ConstraintGraph& graph, std::span<const std::int32_t> component, ReduceScratch& scratch,
                  WorkGuard& work) {
    std::vector<std::int32_t>& restPairs = scratch.restPairs;
    std::vector<std::uint8_t>& restKeep = scratch.restKeep;
    restPairs.clear();
    restKeep.clear();
    std::vector<std::int32_t>& mark = scratch.mark;
    for (const std::int32_t a : component) {
        work.Tick(8);
        const std::span<const std::int32_t> innerGroups = graph.GroupsOf(static_cast<std::size_t>(a));
        if (innerGroups.empty()) continue;
        // The inner constraint's groups are marked with its number: the
        // outer one holds them all when as many of its own are marked.
        for (const std::int32_t g : innerGroups) At(mark, g) = a;
        // A group's constraints are listed once each.
        for (const std::int32_t b : graph.ConstraintsOf(static_cast<std::size_t>(innerGroups.front()))) {
            if (b == a) continue;
            const std::span<const std::int32_t> outerGroups = graph.GroupsOf(static_cast<std::size_t>(b));
            if (outerGroups.size() <= innerGroups.size()) continue;
            std::size_t shared = 0;
            for (const std::int32_t g : outerGroups) shared += At(mark, g) == a ? 1 : 0;
            if (shared != innerGroups.size()) continue;
            std::uint32_t keep = 0;
            for (std::size_t i = 0; i < outerGroups.size(); ++i) {
                if (At(mark, outerGroups[i]) != a) keep |= 1U << i;
            }
            restPairs.push_back(a);
            restPairs.push_back(b);
            restKeep.push_back(static_cast<std::uint8_t>(keep));
        }
    }
}

// Every group's rests, ascending: counted, then placed.
void IndexRests(const Sums& sums, ReduceScratch& scratch) {
    std::vector<std::uint32_t>& sumsStart = scratch.sumsStart;
    std::vector<std::int32_t>& sumsOfGroup = scratch.sumsOfGroup;
    const std::size_t places = scratch.groups.size();
    const std::size_t rests = sums.Rests();
    sumsStart.assign(places + 1, 0);
    Sums::Room room{};
    for (std::size_t r = 0; r < rests; ++r) {
        for (const std::int32_t g : sums.GroupsOf(~static_cast<std::int32_t>(r), room)) ++sumsStart[Place(scratch, g) + 1];
    }
    for (std::size_t p = 0; p < places; ++p) sumsStart[p + 1] += sumsStart[p];
    sumsOfGroup.resize(sumsStart.back());
    std::vector<std::int32_t>& next = scratch.openIndex;  // for now: where each group's next rest goes
    next.assign(sumsStart.begin(), sumsStart.end() - 1);
    for (std::size_t r = 0; r < rests; ++r) {
        for (const std::int32_t g : sums.GroupsOf(~static_cast<std::int32_t>(r), room)) {
            sumsOfGroup[static_cast<std::size_t>(next[Place(scratch, g)]++)] = static_cast<std::int32_t>(r);
        }
    }
}

// Bounds propagation: each sum narrows each of its groups to what the
// other groups' bounds leave, until a fixed point. The sums are taken
// first in order (the constraints, then the rests), then those on a
// group that narrowed again, first in first out, each waiting at most
// once (a group's constraints before its rests). False when a sum can no
// longer be met; the waiting flags are cleared either way.
bool PropagateBounds(const ConstraintGraph& graph, std::span<const std::int32_t> component, const Sums& sums,
                     ReduceScratch& scratch, WorkGuard& work) {
    std::vector<std::int32_t>& lo = scratch.lo;
    std::vector<std::int32_t>& hi = scratch.hi;
    std::vector<char>& queuedConstraint = scratch.queuedConstraint;  // by constraint
    std::vector<char>& queuedRest = scratch.queued;
    std::vector<std::int32_t>& queue = scratch.queue;
    const std::size_t own = component.size();
    const std::size_t rests = sums.Rests();
    const std::size_t total = own + rests;
    for (const std::int32_t k : component) At(queuedConstraint, k) = 1;
    queuedRest.assign(rests, 1);
    queue.clear();
    std::size_t cursor = 0;  // the next sum taken in order
    std::size_t head = 0;
    auto inOrder = [&](std::size_t i) {
        return i < own ? component[i] : ~static_cast<std::int32_t>(i - own);
    };
    auto queued = [&](std::int32_t s) -> char& {
        return s >= 0 ? At(queuedConstraint, s) : At(queuedRest, ~s);
    };
    auto push = [&](std::int32_t s, std::int32_t current) {
        if (s == current) return;
        char& flag = queued(s);
        if (flag) return;
        flag = 1;
        queue.push_back(s);
    };
    Sums::Room room{};
    for (;;) {
        std::int32_t k = 0;
        if (cursor < total) {
            k = inOrder(cursor++);
        } else if (head < queue.size()) {
            k = queue[head++];
            if (head > 4096 && head * 2 > queue.size()) {
                queue.erase(queue.begin(), queue.begin() + static_cast<std::ptrdiff_t>(head));
                head = 0;
            }
        } else {
            return true;
        }
        queued(k) = 0;
        const std::span<const std::int32_t> sumOf = sums.GroupsOf(k, room);
        work.Tick(static_cast<std::uint32_t>(sumOf.size()) + 1);
        const std::int32_t residual = sums.Residual(k);
        for (bool changed = true; changed;) {
            changed = false;
            std::int32_t sumLo = 0;
            std::int32_t sumHi = 0;
            for (const std::int32_t g : sumOf) {
                sumLo += At(lo, g);
                sumHi += At(hi, g);
            }
            if (residual < sumLo || residual > sumHi) {
                for (std::size_t i = cursor; i < total; ++i) queued(inOrder(i)) = 0;
                for (std::size_t i = head; i < queue.size(); ++i) queued(queue[i]) = 0;
                return false;
            }
            for (const std::int32_t g : sumOf) {
                const auto gi = static_cast<std::size_t>(g);
                const std::int32_t newLo = std::max(lo[gi], residual - (sumHi - hi[gi]));
                const std::int32_t newHi = std::min(hi[gi], residual - (sumLo - lo[gi]));
                if (newLo == lo[gi] && newHi == hi[gi]) continue;
                sumLo += newLo - lo[gi];
                sumHi += newHi - hi[gi];
                lo[gi] = newLo;
                hi[gi] = newHi;
                changed = true;
                for (const std::int32_t other : graph.ConstraintsOf(gi)) push(other, k);
                const std::size_t p = Place(scratch, g);
                for (std::uint32_t i = scratch.sumsStart[p]; i < scratch.sumsStart[p + 1]; ++i) {
                    push(~scratch.sumsOfGroup[i], k);
                }
            }
        }
    }
}

// The groups left with one possible count go to `fixed`; the others, those
// still open, to scratch.openGroups.
void SettleFixedGroups(const ReduceScratch& scratch, std::vector<FixedGroup>& fixed,
                       std::vector<std::int32_t>& openGroups) {
    const std::vector<std::int32_t>& groups = scratch.groups;
    openGroups.clear();
    fixed.reserve(static_cast<std::size_t>(std::count_if(groups.begin(), groups.end(), [&](std::int32_t g) {
        return At(scratch.lo, g) == At(scratch.hi, g);
    })));
    for (const std::int32_t g : groups) {
        if (At(scratch.lo, g) == At(scratch.hi, g)) {
            fixed.push_back({g, At(scratch.lo, g)});
        } else {
            openGroups.push_back(g);
        }
    }
}

// The open groups and the constraints on them, split into connected parts
// by a union-find over the open groups through their constraints.
void SplitOpenParts(const ConstraintGraph& graph, std::span<const std::int32_t> component, ReduceScratch& scratch,
                    std::vector<SubProblem>& parts) {
    const std::size_t columns = static_cast<std::size_t>(std::max<std::int32_t>(graph.columns, 1));
    const std::vector<std::int32_t>& openGroups = scratch.openGroups;
    const std::vector<std::int32_t>& lo = scratch.lo;
    const std::vector<std::int32_t>& hi = scratch.hi;
    std::vector<std::int32_t>& parent = scratch.parent;
    parent.resize(openGroups.size());
    std::iota(parent.begin(), parent.end(), 0);
    auto find = [&](std::int32_t a) {
        while (At(parent, a) != a) {
            At(parent, a) = At(parent, At(parent, a));
            a = At(parent, a);
        }
        return a;
    };
    std::vector<std::int32_t>& openIndex = scratch.openIndex;  // by place
    openIndex.assign(scratch.groups.size(), -1);
    for (std::size_t i = 0; i < openGroups.size(); ++i) {
        openIndex[Place(scratch, openGroups[i])] = static_cast<std::int32_t>(i);
    }
    for (const std::int32_t k : component) {
        std::int32_t first = -1;
        for (const std::int32_t g : graph.GroupsOf(static_cast<std::size_t>(k))) {
            const std::int32_t o = openIndex[Place(scratch, g)];
            if (o < 0) continue;
            if (first < 0) {
                first = o;
            } else {
                const std::int32_t a = find(first);
                const std::int32_t b = find(o);
                if (a != b) At(parent, std::max(a, b)) = std::min(a, b);
            }
        }
    }
    std::vector<std::int32_t>& partOfRoot = scratch.partOfRoot;
    partOfRoot.assign(openGroups.size(), -1);
    std::vector<std::int32_t>& localOfGroup = scratch.localOfGroup;  // by place
    localOfGroup.assign(scratch.groups.size(), -1);
    for (std::size_t i = 0; i < openGroups.size(); ++i) {
        const std::int32_t root = find(static_cast<std::int32_t>(i));
        if (At(partOfRoot, root) < 0) {
            At(partOfRoot, root) = static_cast<std::int32_t>(parts.size());
            parts.emplace_back();
        }
        SubProblem& part = At(parts, At(partOfRoot, root));
        const std::int32_t g = openGroups[i];
        const Group& group = At(graph.groups, g);
        localOfGroup[Place(scratch, g)] = static_cast<std::int32_t>(part.vars.size());
        SubProblem::Var var;
        var.cons.reserve(graph.ConstraintsOf(static_cast<std::size_t>(g)).size());  // at most its constraints
        var.group = g;
        var.row = static_cast<std::int32_t>(group.firstCell / columns);
        var.column = static_cast<std::int32_t>(group.firstCell % columns);
        var.size = group.size;
        var.lo = At(lo, g);
        var.hi = At(hi, g);
        part.vars.push_back(std::move(var));
    }
    for (const std::int32_t k : component) {
        const Constraint& constraint = At(graph.constraints, k);
        const std::span<const std::int32_t> itsGroups = graph.GroupsOf(static_cast<std::size_t>(k));
        const auto open = static_cast<std::size_t>(std::count_if(
            itsGroups.begin(), itsGroups.end(), [&](std::int32_t g) { return openIndex[Place(scratch, g)] >= 0; }));
        if (open == 0) continue;  // met by the fixed groups
        SubProblem::Con con;
        con.residual = constraint.residual;
        con.constraint = k;
        con.vars.reserve(open);
        std::int32_t partNumber = -1;
        for (const std::int32_t g : itsGroups) {
            const std::size_t p = Place(scratch, g);
            if (openIndex[p] < 0) {
                con.residual -= At(lo, g);
                continue;
            }
            partNumber = At(partOfRoot, find(openIndex[p]));
            con.vars.push_back(localOfGroup[p]);
        }
        SubProblem& part = At(parts, partNumber);
        const auto c = static_cast<std::int32_t>(part.cons.size());
        for (const std::int32_t v : con.vars) At(part.vars, v).cons.push_back(c);
        part.cons.push_back(std::move(con));
    }
}

}  // namespace

ReducedComponent ReduceComponent(const ConstraintGraph& graph, std::span<const std::int32_t> component,
                                 ReduceScratch& scratch, WorkGuard* guard) {
    WorkGuard unlimited;
    WorkGuard& work = guard != nullptr ? *guard : unlimited;
    ReducedComponent result;
    struct TrimOnExit {
        ReduceScratch& scratch;
        ~TrimOnExit() { scratch.TrimLarge(); }
    } trimOnExit{scratch};
    GatherGroups(graph, component, scratch);
    CollectRests(graph, component, scratch, work);
    const Sums sums(graph, scratch);
    IndexRests(sums, scratch);
    if (!PropagateBounds(graph, component, sums, scratch, work)) {
        result.consistent = false;
        return result;
    }
    scratch.TrimLargePropagation();
    SettleFixedGroups(scratch, result.fixed, scratch.openGroups);
    if (!scratch.openGroups.empty()) SplitOpenParts(graph, component, scratch, result.parts);
    return result;
}

}  // namespace brenlow3::probability

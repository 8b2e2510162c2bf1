#include "enclosed_fifty_fifty.hpp"

#include <algorithm>

namespace brenlow3::play {
namespace {

template <class T>
std::size_t At(T index) {
    return static_cast<std::size_t>(index);
}

}  // namespace

bool EnclosedFiftyFifty::Enclosed(std::int32_t component, const PositionKnowledge& knowledge,
                                  const FrontierProbabilities& probabilities) {
    const FrontierComponent& record = probabilities.Components()[At(component)];
    if (record.Method != CountMethod::Enumerated || !record.LeavesKept || record.LeafCount == 0 ||
        record.CellCount < 2 || record.CellCount > kMaxCells)
        return false;
    // Its groups proven safe or mines take no part: a safe one is opened
    // first (and is checked below like any cell outside), a mine is one in
    // either placement.
    const auto& groups = probabilities.Groups();
    auto uncertain = [&](std::int32_t g) { return groups[At(record.GroupBegin + g)].Certain == Certainty::None; };
    // The placements the total allows: exactly two, with as many mines each.
    // A group holds either all or none of its mines in both but one case: a
    // group of two cells with one mine, which is both placements at once.
    std::int32_t placements = 0;
    std::int32_t leaves[2] = {-1, -1};
    std::int32_t split = -1;  // the group of two cells with one mine
    for (std::int32_t leaf = record.LeafBegin; leaf < record.LeafBegin + record.LeafCount; ++leaf) {
        if (!probabilities.Allowed(component, probabilities.LeafMines(leaf)) || !(probabilities.LeafWeight(leaf) > 0.0))
            continue;
        std::int32_t ways = 1;
        for (std::int32_t g = 0; g < record.GroupCount && ways <= 2; ++g) {
            if (!uncertain(g)) continue;
            const std::int32_t size = groups[At(record.GroupBegin + g)].Size;
            const std::int32_t mines = probabilities.LeafGroupMines(leaf, g);
            if (mines == 0 || mines == size) continue;
            if (size == 2 && mines == 1) {
                ways *= 2;
                split = g;
            } else {
                ways = 3;  // C(size, mines) > 2
            }
        }
        if (placements + ways > 2) return false;
        leaves[placements] = leaf;
        placements += ways;
    }
    if (placements != 2) return false;
    if (leaves[1] >= 0 && probabilities.LeafMines(leaves[0]) != probabilities.LeafMines(leaves[1])) return false;

    // The cells, and which of them hold a mine in the first placement; every
    // one of them holds one in exactly one of the two.
    cells_.clear();
    first_.clear();
    for (std::int32_t g = 0; g < record.GroupCount; ++g) {
        if (!uncertain(g)) continue;
        const FrontierGroup& group = groups[At(record.GroupBegin + g)];
        for (std::int32_t i = 0; i < group.Size; ++i) {
            const std::int32_t cell = probabilities.Cells()[At(group.CellBegin + i)];
            const std::int32_t mines = probabilities.LeafGroupMines(leaves[0], g);
            const bool inFirst = leaves[1] < 0 ? (g == split ? i == 0 : mines > 0) : mines > 0;
            const bool inSecond = leaves[1] < 0 ? (g == split ? i == 1 : mines > 0)
                                                : probabilities.LeafGroupMines(leaves[1], g) > 0;
            if (inFirst == inSecond) return false;
            cells_.push_back(cell);
            first_.push_back(inFirst ? 1 : 0);
        }
    }

    // Every unknown cell beside the component sees as many of its mines in
    // either placement (a mine of the first placement is a safe cell of the
    // second, and the other way round).
    // (GroupOf tells only of unknown cells.)
    auto inside = [&](std::int32_t cell) {
        if (knowledge.State(cell) != Knowledge::Unknown) return false;
        const std::int32_t group = probabilities.GroupOf(cell);
        return group >= 0 && groups[At(group)].Component == component && groups[At(group)].Certain == Certainty::None;
    };
    seen_.clear();
    for (const std::int32_t cell : cells_) {
        bool told = false;
        knowledge.ForEachNeighbour(cell, [&](std::int32_t outside) {
            if (told || inside(outside)) return;
            const Knowledge state = knowledge.State(outside);
            if (state != Knowledge::Unknown && state != Knowledge::Safe) return;
            if (std::find(seen_.begin(), seen_.end(), outside) != seen_.end()) return;
            seen_.push_back(outside);
            std::int32_t difference = 0;  // mines of the first placement minus those of the second
            knowledge.ForEachNeighbour(outside, [&](std::int32_t near) {
                if (!inside(near)) return;
                const auto at = std::find(cells_.begin(), cells_.end(), near) - cells_.begin();
                difference += first_[At(at)] ? 1 : -1;
            });
            if (difference != 0) told = true;
        });
        if (told) return false;
    }
    return true;
}

std::optional<std::int32_t> EnclosedFiftyFifty::Find(const PositionKnowledge& knowledge,
                                                     const FrontierProbabilities& probabilities) {
    // Not while some cell is proven safe (but not yet marked so): it goes
    // first.
    for (const FrontierGroup& group : probabilities.Groups())
        if (group.Certain == Certainty::Safe) return std::nullopt;
    if (probabilities.OffFrontierCount() > 0 && probabilities.OffFrontierCertainty() == Certainty::Safe)
        return std::nullopt;
    const auto count = static_cast<std::int32_t>(probabilities.Components().size());
    for (std::int32_t component = 0; component < count; ++component) {
        if (!Enclosed(component, knowledge, probabilities)) continue;
        std::int32_t best = -1;
        std::int32_t bestOutside = -1;
        for (const std::int32_t cell : cells_) {
            std::int32_t outside = 0;
            knowledge.ForEachNeighbour(cell, [&](std::int32_t near) {
                if (knowledge.State(near) == Knowledge::Unknown &&
                    std::find(cells_.begin(), cells_.end(), near) == cells_.end())
                    ++outside;
            });
            if (outside > bestOutside || (outside == bestOutside && cell < best)) {
                best = cell;
                bestOutside = outside;
            }
        }
        return best;
    }
    return std::nullopt;
}

bool EnclosedFiftyFifty::Contains(std::int32_t cell, const PositionKnowledge& knowledge,
                                  const FrontierProbabilities& probabilities) {
    const std::int32_t group = probabilities.GroupOf(cell);
    return group >= 0 && Enclosed(probabilities.Groups()[At(group)].Component, knowledge, probabilities);
}

}  // namespace brenlow3::play

/*
 * Recognises two cells that share one mine which no later opening can place. The counts must show
 * a component of just these two cells with exactly one mine and neither cell certain. The
 * neighbourhood must then offer no cell whose number could tell them apart. The search tries each
 * two-cell component in turn and returns the first pair that passes.
 */
#include "fifty_fifty.hpp"

#include <cstdlib>

namespace brenlow3::play {
namespace {

bool Adjacent(std::int32_t a, std::int32_t b, std::int32_t columns) {
    // Comparing rows and columns separately stops wrapping at the edge: with 9 columns, cells 8
    // and 9 are consecutive but lie in columns 8 and 0.
    return a != b && std::abs(a / columns - b / columns) <= 1 && std::abs(a % columns - b % columns) <= 1;
}

// No unknown cell is beside `cell` without being beside `other` too.
bool NothingApart(std::int32_t cell, std::int32_t other, const PositionKnowledge& knowledge) {
    bool apart = false;
    knowledge.ForEachNeighbour(cell, [&](std::int32_t next) {
        // A cell is not adjacent to itself here, so without this skip two touching cells would
        // always count as apart.
        if (next == other) return;
        const Knowledge state = knowledge.State(next);
        // Proven mines are ignored because they never show a number. A cell beside both shows the
        // same number wherever the mine is.
        if ((state == Knowledge::Unknown || state == Knowledge::Safe) && !Adjacent(next, other, knowledge.Columns()))
            apart = true;
    });
    return !apart;
}

}  // namespace

bool IsForcedFiftyFifty(std::int32_t first, std::int32_t second, const PositionKnowledge& knowledge,
                        const FrontierProbabilities& probabilities) {
    if (first < 0 || second < 0 || first == second) return false;
    const std::int32_t group = probabilities.GroupOf(first);
    const std::int32_t otherGroup = probabilities.GroupOf(second);
    if (group < 0 || otherGroup < 0) return false;
    const std::int32_t component = probabilities.Groups()[static_cast<std::size_t>(group)].Component;
    if (probabilities.Groups()[static_cast<std::size_t>(otherGroup)].Component != component) return false;
    const FrontierComponent& record = probabilities.Components()[static_cast<std::size_t>(component)];
    if (record.Method != CountMethod::Enumerated || record.CellCount != 2) return false;
    // One mine in every placement the total allows, on either cell.
    for (std::int32_t k = 0; k <= record.MaxMines; ++k)
        if (probabilities.Allowed(component, k) != (k == 1)) return false;
    // A certain group would already settle which cell holds the mine.
    for (std::int32_t g = record.GroupBegin; g < record.GroupBegin + record.GroupCount; ++g)
        if (probabilities.Groups()[static_cast<std::size_t>(g)].Certain != Certainty::None) return false;
    return NothingApart(first, second, knowledge) && NothingApart(second, first, knowledge);
}

std::optional<std::pair<std::int32_t, std::int32_t>> FindForcedFiftyFifty(
    const PositionKnowledge& knowledge, const FrontierProbabilities& probabilities) {
    const auto& components = probabilities.Components();
    for (const FrontierComponent& record : components) {
        if (record.CellCount != 2 || record.Method != CountMethod::Enumerated) continue;
        const std::int32_t begin = probabilities.Groups()[static_cast<std::size_t>(record.GroupBegin)].CellBegin;
        const std::int32_t first = probabilities.Cells()[static_cast<std::size_t>(begin)];
        // The second cell may belong to the component's next group, so this relies on the cells of
        // its groups being stored consecutively.
        const std::int32_t second = probabilities.Cells()[static_cast<std::size_t>(begin + 1)];
        if (IsForcedFiftyFifty(first, second, knowledge, probabilities)) return std::pair{first, second};
    }
    return std::nullopt;
}

}  // namespace brenlow3::play

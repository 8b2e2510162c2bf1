// The chance that a cell, once open, makes progress: that the number it shows
// proves another cell safe. Taken over the numbers it can show: for each
// number of mines j among its unknown neighbours, the chance of j (the cell
// being safe) and whether j proves a cell safe, by the cell's own number (no
// mine missing) or by its number beside one open number nearby (the mines
// the two share leave one of them nothing to place outside the other).
//
// The chance of each j is exact over one component where its assignments
// were kept (the mines of each group spread evenly over its cells): the
// cell's own, or for a cell off the frontier that of a frontier neighbour.
// Neighbours outside it count as independent, with their probabilities.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "frontier_probabilities.hpp"
#include "position_knowledge.hpp"

namespace brenlow3::play {

class ProgressChance {
public:
    double Of(std::int32_t cell, const PositionKnowledge& knowledge, const FrontierProbabilities& probabilities);

    // For j = 0..8 mines around the cell: the chance of j given the cell safe
    // (after Of; zero past the unknown neighbours).
    const std::array<double, 9>& Numbers() const noexcept { return numbers_; }
    // Bit j: j mines around the cell would prove another cell safe (after Of).
    std::uint32_t ProvingNumbers() const noexcept { return proving_; }
    // The cell would show the same number in every placement where it is
    // safe (after Of): opening it tells nothing.
    bool Determined() const noexcept;

private:
    std::uint32_t ProvingMask(std::int32_t cell, const PositionKnowledge& knowledge) const;
    void Distribution(std::int32_t cell,
                      const FrontierProbabilities& probabilities);

    std::array<double, 9> numbers_{};
    std::uint32_t proving_ = 0;
    std::array<std::int32_t, 8> around_{};  // the unknown neighbours
    std::int32_t aroundCount_ = 0;
};

}  // namespace brenlow3::play

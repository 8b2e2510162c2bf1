// The engine's choices that the tests may move: where the large-board path
// of a mine total takes over from the exact way down the product tree, and
// whether a total out of reach is found before the counts.
#pragma once

#include <cstddef>

#include "brenlow3/probability.hpp"

namespace brenlow3 {
class Board;
}

namespace brenlow3::probability {

struct EngineTuning {
    // ExactWeightBits (bounded_weights.hpp) from which a mine total's shares
    // are made by bounds (0: always; infinity: never).
    double boundedFromBits = 0x1p24;
    // Parts whose shares the bounds may leave open, each then counted
    // exactly against the others; with more, the exact way down is taken.
    std::size_t mostExactParts = 4;
    // Bits the bounds' fixed point keeps (BoundedOptions::keptBits): fewer
    // leave more shares open.
    std::size_t keptBits = 256;
    // With a total: each part's fewest and most mines first, and a total
    // outside what they allow reported without counting by mine number
    // (false: every part counted by mines whatever the total; the tests
    // compare the two).
    bool rangeFirst = true;
};

// ComputeMineProbabilities(board, options) with the choices of `tuning`.
MineProbabilities ComputeMineProbabilitiesTuned(const Board& board, const ProbabilityOptions& options,
                                                const EngineTuning& tuning);

}  // namespace brenlow3::probability

// The engine's choices that the tests may move: where the large-board path
// of a mine total takes over from the exact way down the product tree.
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
};

// ComputeMineProbabilities(board, options) with the choices of `tuning`.
MineProbabilities ComputeMineProbabilitiesTuned(const Board& board, const ProbabilityOptions& options,
                                                const EngineTuning& tuning);

}  // namespace brenlow3::probability

// One move ahead: the chance that a guess survives and that the move after it
// is safe as well. For each number the cell can show (with its chance, the
// cell safe), the position after it is solved again: a proven safe cell
// counts as a sure next move, otherwise the next move is the safest guess of
// that position.
#pragma once

#include <array>
#include <cstdint>

#include "frontier_probabilities.hpp"
#include "position_knowledge.hpp"

namespace brenlow3::play {

class Lookahead {
public:
    // numbers[j]: the chance of j mines among the cell's unknown neighbours,
    // the cell safe; the cell shows j plus the proven mines beside it. Bit j
    // of `proving`: j is known to prove a cell safe already. A
    // chance that cannot come within kMargin of `toBeat` may be given as a
    // bound below it, with less work.
    double SurvivesTwo(std::int32_t cell, double mineProbability, const std::array<double, 9>& numbers,
                       const PositionKnowledge& knowledge, std::uint32_t proving = 0, double toBeat = 0.0);

    static constexpr double kMargin = 1e-6;

private:
    PositionKnowledge after_;
    FrontierProbabilities probabilities_;
};

}  // namespace brenlow3::play

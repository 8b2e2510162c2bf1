// One move ahead: the chance that a guess survives and that the move after it
// is safe as well. For each number the cell can show (with its chance, the
// cell safe), the position after it is solved again: a proven safe cell
// counts as a sure next move, otherwise the next move is the safest guess of
// that position. Or one move further: the next guess itself looked ahead at.
//
// Every value is a chance of surviving the guesses it counts, so a cell's
// value two moves further is never above its value one move further.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "frontier_probabilities.hpp"
#include "position_knowledge.hpp"
#include "progress_chance.hpp"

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

    // One move further: as SurvivesTwo, but after a number that proves
    // nothing safe the next move is valued by SurvivesTwo itself, at the best
    // of the `cells` safest cells of that position (within `tolerance` of the
    // lowest probability, those most likely to make progress first, dead
    // cells left out while there are others): the chance to survive this
    // guess and the next two, where a proven safe cell ends the count.
    double SurvivesThree(std::int32_t cell, double mineProbability, const std::array<double, 9>& numbers,
                         const PositionKnowledge& knowledge, std::uint32_t proving, double toBeat,
                         std::int32_t cells, double tolerance);

    static constexpr double kMargin = 1e-6;

    Lookahead();
    ~Lookahead();
    Lookahead(const Lookahead&) = delete;
    Lookahead& operator=(const Lookahead&) = delete;

private:
    template <class Value>
    double Survives(std::int32_t cell, double mineProbability, const std::array<double, 9>& numbers,
                    const PositionKnowledge& knowledge, std::uint32_t proving, double toBeat, Value&& value);

    // The value of the position after_ once solved (probabilities_): the best
    // SurvivesTwo of its safest cells.
    double BestNext(std::int32_t cells, double tolerance);

    struct Choice {
        std::int32_t cell;
        double probability;
        double score;
        std::array<double, 9> numbers;
        std::uint32_t proving;
    };

    PositionKnowledge after_;
    FrontierProbabilities probabilities_;
    ProgressChance progress_;
    std::vector<Choice> choices_;
    std::unique_ptr<Lookahead> inner_;  // for the move after, made when first needed
};

}  // namespace brenlow3::play

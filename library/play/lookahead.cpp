#include "lookahead.hpp"

#include <algorithm>

namespace brenlow3::play {

double Lookahead::SurvivesTwo(std::int32_t cell, double mineProbability, const std::array<double, 9>& numbers,
                              const PositionKnowledge& knowledge) {
    std::int32_t provenMines = 0;
    knowledge.ForEachNeighbour(cell, [&](std::int32_t other) {
        if (knowledge.State(other) == Knowledge::Mine) ++provenMines;
    });
    double next = 0.0;
    for (std::size_t j = 0; j < numbers.size(); ++j) {
        if (numbers[j] <= 1e-12) continue;
        after_ = knowledge;
        after_.Reveal(cell, static_cast<std::int8_t>(static_cast<std::int32_t>(j) + provenMines));
        after_.ApplySingleCellRules();
        double safe = 1.0;
        if (!after_.HasSafeCell() && after_.UnknownCount() > 0) {
            if (!probabilities_.Compute(after_)) continue;  // this number cannot show
            double lowest = 1.0;
            bool proven = false;
            bool openable = false;  // else every cell left is a mine: the game is won
            for (const FrontierGroup& group : probabilities_.Groups()) {
                if (group.Certain == Certainty::Safe) proven = true;
                if (group.Certain != Certainty::Mine) {
                    openable = true;
                    lowest = std::min(lowest, group.Probability);
                }
            }
            if (probabilities_.OffFrontierCount() > 0) {
                if (probabilities_.OffFrontierCertainty() == Certainty::Safe) proven = true;
                if (probabilities_.OffFrontierCertainty() != Certainty::Mine) {
                    openable = true;
                    lowest = std::min(lowest, probabilities_.OffFrontierProbability());
                }
            }
            safe = proven || !openable ? 1.0 : 1.0 - lowest;
        }
        next += numbers[j] * safe;
    }
    return (1.0 - mineProbability) * next;
}

}  // namespace brenlow3::play

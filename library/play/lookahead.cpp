#include "lookahead.hpp"

#include <algorithm>

namespace brenlow3::play {

double Lookahead::SurvivesTwo(std::int32_t cell, double mineProbability, const std::array<double, 9>& numbers,
                              const PositionKnowledge& knowledge, std::uint32_t proving, double toBeat) {
    std::int32_t provenMines = 0;
    knowledge.ForEachNeighbour(cell, [&](std::int32_t other) {
        if (knowledge.State(other) == Knowledge::Mine) ++provenMines;
    });
    // The likeliest numbers first; once even a sure next move after every
    // number left could not beat `toBeat`, the bound is the answer.
    std::array<std::size_t, 9> order{};
    for (std::size_t j = 0; j < order.size(); ++j) order[j] = j;
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return numbers[a] > numbers[b]; });
    double left = 0.0;
    for (const double chance : numbers) left += chance;
    double next = 0.0;
    for (const std::size_t j : order) {
        if ((1.0 - mineProbability) * (next + left) < toBeat - kMargin) return (1.0 - mineProbability) * (next + left);
        left -= numbers[j];
        if (numbers[j] <= 1e-12) continue;
        if (proving & (1u << j)) {  // the number proves a cell safe on its own
            next += numbers[j];
            continue;
        }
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

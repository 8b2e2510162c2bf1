#include "lookahead.hpp"

#include <algorithm>

namespace brenlow3::play {

Lookahead::Lookahead() = default;
Lookahead::~Lookahead() = default;

// The chance to survive opening `cell` and then the move after each number
// it can show: a number that proves a cell safe on its own counts whole, and
// after any other the position is solved again and valued by `value` (the
// chance of the move that follows). The likeliest numbers first; once even a
// sure next move after every number left could not beat `toBeat`, the bound
// is the answer.
template <class Value>
double Lookahead::Survives(std::int32_t cell, double mineProbability, const std::array<double, 9>& numbers,
                           const PositionKnowledge& knowledge, std::uint32_t proving, double toBeat,
                           Value&& value) {
    std::int32_t provenMines = 0;
    knowledge.ForEachNeighbour(cell, [&](std::int32_t other) {
        if (knowledge.State(other) == Knowledge::Mine) ++provenMines;
    });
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
            safe = value();
        }
        next += numbers[j] * safe;
    }
    return (1.0 - mineProbability) * next;
}

double Lookahead::SurvivesTwo(std::int32_t cell, double mineProbability, const std::array<double, 9>& numbers,
                              const PositionKnowledge& knowledge, std::uint32_t proving, double toBeat) {
    // The move after is the safest cell left, or a sure one.
    return Survives(cell, mineProbability, numbers, knowledge, proving, toBeat, [&] {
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
        return proven || !openable ? 1.0 : 1.0 - lowest;
    });
}

double Lookahead::SurvivesThree(std::int32_t cell, double mineProbability, const std::array<double, 9>& numbers,
                                const PositionKnowledge& knowledge, std::uint32_t proving, double toBeat,
                                std::int32_t cells, double tolerance) {
    return Survives(cell, mineProbability, numbers, knowledge, proving, toBeat,
                    [&] { return BestNext(cells, tolerance); });
}

double Lookahead::BestNext(std::int32_t cells, double tolerance) {
    double lowest = 2.0;
    bool proven = false;
    for (const FrontierGroup& group : probabilities_.Groups()) {
        if (group.Certain == Certainty::Safe) proven = true;
        if (group.Certain != Certainty::Mine) lowest = std::min(lowest, group.Probability);
    }
    const bool offOpen = probabilities_.OffFrontierCount() > 0 && probabilities_.OffFrontierCertainty() != Certainty::Mine;
    if (probabilities_.OffFrontierCount() > 0 && probabilities_.OffFrontierCertainty() == Certainty::Safe) proven = true;
    if (offOpen) lowest = std::min(lowest, probabilities_.OffFrontierProbability());
    if (proven || lowest > 1.0) return 1.0;  // a sure move, or every cell left a mine: won
    const double limit = lowest + tolerance + 1e-12;
    choices_.clear();
    bool live = false;
    auto consider = [&](std::int32_t at, double probability) {
        if (probability > limit) return;
        const double chance = progress_.Of(at, after_, probabilities_);
        if (progress_.Determined()) return;
        live = true;
        choices_.push_back({at, probability, (1.0 - probability) * chance, progress_.Numbers(), progress_.ProvingNumbers()});
    };
    for (const FrontierGroup& group : probabilities_.Groups()) {
        if (group.Certain == Certainty::Mine) continue;
        for (std::int32_t i = group.CellBegin; i < group.CellBegin + group.Size; ++i)
            consider(probabilities_.Cells()[static_cast<std::size_t>(i)], group.Probability);
    }
    if (offOpen && probabilities_.OffFrontierProbability() <= limit) {
        for (std::int32_t at = 0; at < after_.CellCount(); ++at)
            if (after_.State(at) == Knowledge::Unknown && probabilities_.GroupOf(at) < 0)
                consider(at, probabilities_.OffFrontierProbability());
    }
    if (!live) return 1.0 - lowest;
    const auto kept = std::min<std::size_t>(choices_.size(), static_cast<std::size_t>(std::max(cells, 1)));
    std::partial_sort(choices_.begin(), choices_.begin() + static_cast<std::ptrdiff_t>(kept), choices_.end(),
                      [](const Choice& a, const Choice& b) {
                          return a.score != b.score ? a.score > b.score : a.cell < b.cell;
                      });
    if (!inner_) inner_ = std::make_unique<Lookahead>();
    double best = 0.0;
    for (std::size_t i = 0; i < kept; ++i) {
        const Choice& choice = choices_[i];
        best = std::max(best, inner_->SurvivesTwo(choice.cell, choice.probability, choice.numbers, after_,
                                                  choice.proving, best));
    }
    return best;
}

}  // namespace brenlow3::play

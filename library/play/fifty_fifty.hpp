// Forced 50/50s: two unknown cells that hold one mine between them in every
// placement, linked to nothing else, with no unknown cell beside one of them
// that is not beside the other. No opening anywhere can ever tell the two
// apart, so one of them must be guessed sooner or later; guessing it at once
// loses nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>

#include "frontier_probabilities.hpp"
#include "position_knowledge.hpp"

namespace brenlow3::play {

// The first forced pair of the position, by component, if any.
[[nodiscard]] std::optional<std::pair<std::int32_t, std::int32_t>> FindForcedFiftyFifty(
    const PositionKnowledge& knowledge, const FrontierProbabilities& probabilities);

// Whether the two cells form a forced pair.
[[nodiscard]] bool IsForcedFiftyFifty(std::int32_t first, std::int32_t second, const PositionKnowledge& knowledge,
                                      const FrontierProbabilities& probabilities);

}  // namespace brenlow3::play

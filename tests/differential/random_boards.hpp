// Random board files for the differential tests: game states as a player
// sees them, the same with numbers put out of true (contradictions), and
// adversarial files that use the whole vocabulary, odd texts, ragged lines
// and every kind of line end.
#pragma once

#include <cstdint>
#include <random>
#include <string>

namespace brenlow3::testing {

enum class BoardKind { Game, Contradicted, Adversarial };

struct BoardShape {
    std::int32_t minSide = 2;
    std::int32_t maxSide = 12;
};

// The text of a board file of the given kind, from `random`.
std::string RandomBoardFile(BoardKind kind, BoardShape shape, std::mt19937_64& random);

}  // namespace brenlow3::testing

// Boards that are hard to count: wide frontiers whose parts keep many
// numbers open at once in every order. Each follows from its arguments alone.
#pragma once

#include <cstdint>
#include <string>

namespace brenlow3_probability_tests {

// `size` x `size`: rows of "?" (the first, third, ...) alternating with rows
// of "1".
std::string StripedBoard(std::int32_t size);

// `size` x `size` with mines at `density` of the cells and `openShare` of the
// safe cells opened at random, one by one, with no flood fill: an opened cell
// shows its number, blank when it has no mine beside it; the rest are "?".
std::string RandomlyOpenedBoard(std::int32_t size, double density, double openShare, std::uint64_t seed);

}  // namespace brenlow3_probability_tests

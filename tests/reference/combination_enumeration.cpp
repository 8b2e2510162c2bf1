// Enumeration of the placements of k mines around a key point, and applying
// one placement to a copy of a board.
//
// The combination array holds, for each direction 1..8, either a census label
// ("M", "NUM", ""), "?" for an unknown neighbour left free, or the decimal
// order ("1".."k") of a chosen unknown neighbour. Entry 1 holds "X" once the
// enumeration is exhausted. Combinations come in lexicographic order of the
// chosen places among the candidates.
#include <vector>

#include "brenlow3/errors.hpp"
#include "reference_solver.hpp"
#include "solver/number_reading.hpp"

namespace brenlow3 {

void ReferenceSolver::NextCombo(NeighbourArray& combos, std::int16_t k) const {
    if (k < 1) {
        throw SubscriptError("no combination of " + std::to_string(k) + " mines");
    }
    // positions[j], j = 1..k: place (1..m) of the j-th chosen candidate.
    std::vector<std::int16_t> positions(static_cast<std::size_t>(k) + 1, 0);
    std::vector<std::int16_t> candidates;  // directions, ascending
    std::int16_t chosen = 0;
    for (std::int16_t i = 1; i <= 8; ++i) {
        const std::string& entry = combos[static_cast<std::size_t>(i)];
        if (detail::HoldsNumber(entry)) {
            candidates.push_back(i);
            ++chosen;
            if (chosen > k) {
                throw SubscriptError("combination holds more than " + std::to_string(k) +
                                     " mines");
            }
            positions[static_cast<std::size_t>(chosen)] =
                static_cast<std::int16_t>(candidates.size());
        } else if (entry == "?") {
            candidates.push_back(i);
        }
    }
    const auto m = static_cast<std::int16_t>(candidates.size());
    if (chosen == 0) {
        for (std::int16_t j = 1; j <= k; ++j) {
            positions[static_cast<std::size_t>(j)] = j;
        }
    } else {
        bool advanced = false;
        for (std::int16_t c = k; c >= 1; --c) {
            const auto ceiling = static_cast<std::int16_t>(m - (k - c));
            if (positions[static_cast<std::size_t>(c)] != ceiling && !advanced) {
                ++positions[static_cast<std::size_t>(c)];
                for (std::int16_t j = static_cast<std::int16_t>(c + 1); j <= k; ++j) {
                    positions[static_cast<std::size_t>(j)] =
                        static_cast<std::int16_t>(positions[static_cast<std::size_t>(c)] + (j - c));
                }
                advanced = true;
            }
        }
        if (!advanced) {
            combos[1].assign(1, 'X');
            return;
        }
    }
    for (const std::int16_t direction : candidates) {
        combos[static_cast<std::size_t>(direction)].assign(1, '?');
    }
    for (std::int16_t j = 1; j <= k; ++j) {
        const std::int16_t place = positions[static_cast<std::size_t>(j)];
        if (place < 1 || place > m) {
            throw SubscriptError("no candidate at place " + std::to_string(place) + " of " +
                                 std::to_string(m));
        }
        combos[static_cast<std::size_t>(candidates[static_cast<std::size_t>(place - 1)])] =
            std::to_string(j);
    }
}

Board ReferenceSolver::ApplyCombo(const Board& board, const NeighbourArray& combos, std::int32_t Y,
                         std::int32_t X) const {
    Board result;
    result.Import(board);
    for (std::int32_t i = 1; i <= 8; ++i) {
        const std::string& entry = combos[static_cast<std::size_t>(i)];
        if (detail::HoldsNumber(entry)) {
            const BoardCoord n = NeighbourCoord(result, i, Y, X);
            result.Value(n.Y, n.X, "M");
        } else if (entry == "?") {
            const BoardCoord n = NeighbourCoord(result, i, Y, X);
            result.Value(n.Y, n.X, "?");
        }
    }
    return result;
}

}  // namespace brenlow3

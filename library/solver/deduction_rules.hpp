// The rules the deduction pass applies to one numbered cell, in their order,
// on its number n and its census: m mine neighbours, q unknown neighbours,
// v neighbours on the board.
#pragma once

#include <array>
#include <cstdint>

#include "solver/compact_board.hpp"

namespace brenlow3::detail {

constexpr PassOutcome DeductionOutcome(int n, int m, int q, int v) noexcept {
    if (n > v) {
        return PassOutcome::BoardPosition;
    }
    if (m + q < n) {
        return PassOutcome::OtherCalcs;
    }
    if (m == n) {
        return q > 0 ? PassOutcome::UnknownsSafe : PassOutcome::Settled;
    }
    if (m > n) {
        return PassOutcome::Surrounded;
    }
    if (m + q == n) {
        return PassOutcome::UnknownsMines;
    }
    return PassOutcome::Undecided;
}

// The outcome of every census, by number class (0..8 for those numbers, 9
// for any negative number, 10 for any number above 8: the rules treat all of
// each alike), neighbours on the board v, mines m and unknowns q.
constexpr int NumberClass(int n) noexcept { return n < 0 ? 9 : n > 8 ? 10 : n; }
// A number of each class, which every rule treats as it treats all of the class.
constexpr int ClassNumber(int cls) noexcept { return cls == 9 ? -1 : cls == 10 ? 9 : cls; }
// Each row of the table holds the 9 x 9 censuses of one class and v.
inline constexpr int kOutcomeRowStep = 81;
constexpr int OutcomeRow(int n, int v) noexcept { return (NumberClass(n) * 9 + v) * kOutcomeRowStep; }

inline constexpr auto kDeductionOutcomes = [] {
    std::array<PassOutcome, 11 * 9 * 81> table{};
    for (int cls = 0; cls <= 10; ++cls) {
        const int n = ClassNumber(cls);
        for (int v = 0; v <= 8; ++v) {
            for (int m = 0; m <= 8; ++m) {
                for (int q = 0; q <= 8; ++q) {
                    table[static_cast<std::size_t>((cls * 9 + v) * 81 + m * 9 + q)] =
                        DeductionOutcome(n, m, q, v);
                }
            }
        }
    }
    return table;
}();

inline PassOutcome CompactBoard::OutcomeAt(std::int32_t cell) const noexcept {
    return kDeductionOutcomes[static_cast<std::size_t>(Census(cell))];
}

}  // namespace brenlow3::detail

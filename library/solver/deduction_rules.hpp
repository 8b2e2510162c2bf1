// The rules the deduction pass applies to one numbered cell, in their order,
// on its number n and its census: m mine neighbours, q unknown neighbours,
// v neighbours on the board.
#pragma once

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

}  // namespace brenlow3::detail

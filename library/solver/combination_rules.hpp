// The combination count of a numbered cell, on its number n and its census
// (m mine neighbours, q unknown neighbours, v neighbours on the board): the
// ways to place its n - m missing mines among its q unknowns. The tests come
// in this order; a contradicted cell counts 0 and gets a message.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "solver/cell_texts.hpp"
#include "solver/compact_board.hpp"
#include "solver/deduction_rules.hpp"

namespace brenlow3::detail {

// C(q, k) for 0 <= k <= q <= 8.
constexpr int Binomial(int q, int k) noexcept {
    int result = 1;
    for (int i = 1; i <= k; ++i) {
        result = result * (q - k + i) / i;
    }
    return result;
}

// The reason of a contradicted cell, or an empty text when it is not contradicted.
constexpr std::string_view ListingReason(int n, int m, int q, int v) noexcept {
    if (m > n) {
        return kSurroundedReason;
    }
    if (n > v) {
        return kBoardPositionReason;
    }
    if (m + q < n) {
        return kOtherCalcsReason;
    }
    return {};
}

// The listing class: kContradicted, kNoCount (count 0: all missing mines
// forced, or none missing), or the count 1..70 itself.
constexpr std::uint8_t ListingBucket(int n, int m, int q, int v) noexcept {
    if (!ListingReason(n, m, q, v).empty()) {
        return kContradicted;
    }
    if (m + q > n) {
        return static_cast<std::uint8_t>(Binomial(q, n - m));
    }
    return kNoCount;
}

// Decimal text of a count 0..70.
constexpr std::string_view CountDigits(std::uint8_t count) noexcept {
    // Two characters a count: "00" "01" ... "70"; counts below 10 use the second.
    constexpr std::string_view kPairs =
        "000102030405060708091011121314151617181920212223242526272829303132333435"
        "3637383940414243444546474849505152535455565758596061626364656667686970";
    const std::size_t at = static_cast<std::size_t>(count) * 2;
    return count < 10 ? kPairs.substr(at + 1, 1) : kPairs.substr(at, 2);
}

}  // namespace brenlow3::detail

// C(n, k) for n up to 8: the ways to put k mines in a group of n cells (a
// group lies around one number, so it has at most eight cells).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace brenlow3::probability {

inline constexpr std::array<std::array<std::uint64_t, 9>, 9> kGroupWays = [] {
    std::array<std::array<std::uint64_t, 9>, 9> c{};
    for (std::size_t n = 0; n < 9; ++n) {
        c[n][0] = 1;
        for (std::size_t k = 1; k <= n; ++k) c[n][k] = c[n - 1][k - 1] + (k < n ? c[n - 1][k] : 0);
    }
    return c;
}();

}  // namespace brenlow3::probability

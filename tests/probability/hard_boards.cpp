/*
 * Writes boards as CSV text, one "\r\n" line per row, without reading or keeping any state. The
 * striped board is a fixed pattern; the random one lays mines, opens some of the safe cells and
 * then prints the numbers, drawing from one seeded engine throughout.
 */
#include "hard_boards.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>
#include <vector>

namespace brenlow3_probability_tests {

std::string StripedBoard(std::int32_t size) {
    std::string bytes;
    for (std::int32_t y = 0; y < size; ++y) {
        for (std::int32_t x = 0; x < size; ++x) {
            if (x > 0) bytes += ',';
            bytes += y % 2 == 0 ? "?" : "1";
        }
        bytes += "\r\n";
    }
    return bytes;
}

std::string RandomlyOpenedBoard(std::int32_t size, double density, double openShare, std::uint64_t seed) {
    const auto n = static_cast<std::size_t>(size);
    std::mt19937_64 rng(seed);
    // The first k of a shuffle (raw engine output only, the same everywhere).
    auto shuffled = [&rng](std::vector<std::size_t> items) {
        // Each step fixes slot i - 1 with a pick from slots 0 to i - 1, so a placed item is not
        // moved again.
        for (std::size_t i = items.size(); i > 1; --i) std::swap(items[i - 1], items[rng() % i]);
        return items;
    };
    std::vector<std::size_t> cells(n * n);
    std::iota(cells.begin(), cells.end(), std::size_t{0});
    cells = shuffled(std::move(cells));
    // Size 60 at density 0.15 gives 540 mines and 3060 safe cells; an openShare of 0.40 then opens
    // 1224.
    const auto mineCount = static_cast<std::size_t>(std::lround(density * static_cast<double>(n * n)));
    std::vector<char> mine(n * n, 0);
    for (std::size_t i = 0; i < mineCount; ++i) mine[cells[i]] = 1;
    std::vector<std::size_t> safe(cells.begin() + static_cast<std::ptrdiff_t>(mineCount), cells.end());
    // Sorting first makes the opened cells depend on which cells are safe, not on the order the
    // first shuffle left.
    std::sort(safe.begin(), safe.end());
    safe = shuffled(std::move(safe));
    const auto openCount = static_cast<std::size_t>(std::lround(openShare * static_cast<double>(safe.size())));
    std::vector<char> open(n * n, 0);
    for (std::size_t i = 0; i < openCount; ++i) open[safe[i]] = 1;

    std::string bytes;
    for (std::size_t y = 0; y < n; ++y) {
        for (std::size_t x = 0; x < n; ++x) {
            if (x > 0) bytes += ',';
            if (!open[y * n + x]) {
                bytes += '?';
                continue;
            }
            int around = 0;
            // The indices are unsigned, so the edge is tested before subtracting. The cell itself
            // may be included: an open cell holds no mine and adds 0.
            for (std::size_t ny = y == 0 ? 0 : y - 1; ny <= std::min(y + 1, n - 1); ++ny) {
                for (std::size_t nx = x == 0 ? 0 : x - 1; nx <= std::min(x + 1, n - 1); ++nx) {
                    around += mine[ny * n + nx];
                }
            }
            if (around > 0) bytes += std::to_string(around);
        }
        bytes += "\r\n";
    }
    return bytes;
}

}  // namespace brenlow3_probability_tests

/*
 * Throws an ArgumentError naming the figures when a given mine total cannot fit the board, and
 * otherwise returns silently.
 */
#include "mine_total_check.hpp"

#include <string>

#include "brenlow3/errors.hpp"

namespace brenlow3::probability {

void CheckMineTotal(std::optional<std::int64_t> total, std::int64_t rows, std::int64_t columns) {
    if (!total) return;
    if (*total < 0) throw ArgumentError("the mine total " + std::to_string(*total) + " is negative");
    const std::int64_t cells = rows * columns;
    // Equality passes, since every cell may be a mine: with 2 rows and 2 columns, 4 is accepted
    // and 5 throws.
    if (*total > cells) {
        throw ArgumentError("the mine total " + std::to_string(*total) + " is more than the board's " +
                            std::to_string(cells) + " cells");
    }
}

}  // namespace brenlow3::probability

// The one check of a mine total against the board it is for, made by every
// entry that takes a total (the probabilities and the advice) before any
// work. A total no board of that size can hold is a caller's mistake, an
// ArgumentError; a total the board could hold but its numbers and "M" cells
// do not allow is a result (Inconsistency::MineTotal), found by the count.
#pragma once

#include <cstdint>
#include <optional>

namespace brenlow3::probability {

// Throws an ArgumentError when `total` is below 0 ("the mine total -1 is
// negative") or above the rows x columns cells of the board ("the mine total
// 5 is more than the board's 4 cells"); no total is always fine.
void CheckMineTotal(std::optional<std::int64_t> total, std::int64_t rows, std::int64_t columns);

}  // namespace brenlow3::probability

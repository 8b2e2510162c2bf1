// The largest board a run can hold, shared by every reader of board files
// and by Board itself, so that each fails on the same boards with the same
// text.
#pragma once

#include <cstdint>
#include <limits>
#include <string>

#include "brenlow3/errors.hpp"

namespace brenlow3::limits {

// A file of more than 32767 lines fails as its 32768th line is read: the row
// counter is 16 bits wide.
inline constexpr std::int32_t kMaxLines = std::numeric_limits<std::int16_t>::max();
// The most cells a run holds, the frame of outside cells around the board
// included: a byte and a cell index each, and every cell addressed by a
// 32-bit index.
inline constexpr std::int64_t kMaxCells = std::int64_t{1} << 28;
// Texts are addressed by 32-bit offsets into the file's bytes.
inline constexpr std::uint64_t kMaxFileBytes = std::numeric_limits<std::uint32_t>::max();

// Whether a board of `rows` rows and `columns` columns, with its frame, is
// beyond kMaxCells. Exact for any counts up to 2^31.
constexpr bool TooManyCells(std::int64_t rows, std::int64_t columns) noexcept {
    return (rows + 2) * (columns + 2) > kMaxCells;
}

// "1 row and 2 columns": the counts with their words, singular for 1.
inline std::string RowsAndColumns(std::int64_t rows, std::int64_t columns) {
    return std::to_string(rows) + (rows == 1 ? " row and " : " rows and ") + std::to_string(columns) +
           (columns == 1 ? " column" : " columns");
}

inline CapacityError CellsFailure(std::int64_t rows, std::int64_t columns) {
    return CapacityError("a board of " + RowsAndColumns(rows, columns) + " has more than " +
                         std::to_string(kMaxCells) + " cells");
}

// A cell outside a board, named from 1 as messages name cells. A cell whose
// 1-based row or column does not fit 32 bits is named in the text alone.
inline SubscriptError CellOutsideFailure(std::int32_t row, std::int32_t column) {
    const std::int64_t y = std::int64_t{row} + 1;
    const std::int64_t x = std::int64_t{column} + 1;
    constexpr std::int64_t kMost = std::numeric_limits<std::int32_t>::max();
    if (y > kMost || x > kMost) {
        return SubscriptError("cell " + std::to_string(y) + "," + std::to_string(x) +
                              " is outside the board");
    }
    SubscriptError error("cell outside the board");
    error.SetCell(static_cast<std::int32_t>(y), static_cast<std::int32_t>(x));
    return error;
}

inline CapacityError FileSizeFailure() { return CapacityError("board file larger than 4 GiB"); }

inline OverflowError LinesFailure() {
    return OverflowError("row counter 32768 does not fit 16 bits: more than 32767 lines");
}

}  // namespace brenlow3::limits

// The board as the probability engine sees it: every cell is a mine, an
// unknown cell, a free cell or a numbered cell with its number.
#pragma once

#include <cstdint>
#include <vector>

namespace brenlow3 {
class Board;
class BoardTexts;
}

namespace brenlow3::probability {

enum class CellKind : std::uint8_t {
    Free,      // "N", blank
    Mine,      // "M"
    Unknown,   // "?"
    Numbered,  // any other text: counts as free, and constrains its neighbours
};

struct CellModel {
    std::int32_t rows = 0;
    std::int32_t columns = 0;
    std::vector<CellKind> kinds;     // row-major
    std::vector<std::int16_t> numbers;  // row-major; the number of a numbered cell, else 0

    std::size_t Index(std::int32_t row, std::int32_t column) const {
        return static_cast<std::size_t>(row) * static_cast<std::size_t>(columns) +
               static_cast<std::size_t>(column);
    }
    std::int32_t RowOf(std::size_t index) const {
        return static_cast<std::int32_t>(index / static_cast<std::size_t>(columns));
    }
    std::int32_t ColumnOf(std::size_t index) const {
        return static_cast<std::int32_t>(index % static_cast<std::size_t>(columns));
    }
};

// Reads the kinds and the numbers (leading reading, rounded halves to even).
// A number outside the 16-bit range is an OverflowError naming the cell.
CellModel ReadCellModel(const Board& board);
// The same, straight from a board file's compact texts: three bytes a cell,
// and no text is copied.
CellModel ReadCellModel(const BoardTexts& board);

}  // namespace brenlow3::probability

// Drawing a board as a grid of cells for the terminal.
#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>

#include "command_line.hpp"

namespace brenlow3 {
class BoardTexts;
}

namespace brenlow3_cli {

// The text of the cell at (row, column); it may point into `scratch`, which
// the call is free to fill. Asked twice for every cell: once to measure the
// columns, once to draw.
using CellText =
    std::function<std::string_view(std::int32_t row, std::int32_t column, std::string& scratch)>;

// SGR parameters for the cell at (row, column) with `text`, "" for none.
using CellStyle =
    std::function<std::string(std::int32_t row, std::int32_t column, std::string_view text)>;

// Writes the grid of `rows` x `columns` cells to `out`, one line per row,
// each cell right-aligned in its column and one space apart, row by row: no
// more than a row is held at once. Every cell shows its own text, except that
// a blank cell shows "." and control characters show as \xNN. With `colour`,
// cells are coloured with the ANSI sequences `style` gives.
void WriteGrid(std::ostream& out, std::int32_t rows, std::int32_t columns, const CellText& text,
               bool colour, const CellStyle& style);

// The grid of a board file's cells, coloured as BoardCellStyle says.
void WriteBoardGrid(std::ostream& out, const brenlow3::BoardTexts& board, bool colour);

// The texts of a board file's cells, for WriteGrid.
CellText TextsOf(const brenlow3::BoardTexts& board);

// The colours of a board cell: mines bold red, unknown cells dim, safe cells
// green, blanks dim and numbers by their value.
std::string BoardCellStyle(std::string_view text);

// Whether to colour: as asked, or in auto mode when stdout is a terminal,
// NO_COLOR is not set and TERM is not "dumb".
bool UseColour(ColourMode mode);

}  // namespace brenlow3_cli

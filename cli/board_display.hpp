// Drawing a board as a grid of cells for the terminal.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "command_line.hpp"

namespace brenlow3 {
class Board;
}

namespace brenlow3_cli {

using CellGrid = std::vector<std::vector<std::string>>;  // rows of cell texts

// The cell texts of `board`, row by row.
CellGrid GridOf(const brenlow3::Board& board);

// The grid as text, one line per row, each cell right-aligned in its column
// and one space apart. Every cell shows its own text, except that a blank
// cell shows "." and control characters show as \xNN. With `colour`, cells
// are coloured with ANSI sequences: mines bold red, unknown cells dim, safe
// cells green, blanks dim and numbers by their value.
std::string RenderGrid(const CellGrid& grid, bool colour);

// SGR parameters for the cell at (row, column) with `text`, "" for none.
using CellStyle = std::function<std::string(std::size_t row, std::size_t column, const std::string& text)>;

// The same with the colours chosen by `style` instead.
std::string RenderGrid(const CellGrid& grid, bool colour, const CellStyle& style);

// The colours RenderGrid gives a cell of a board.
std::string BoardCellStyle(const std::string& text);

// Whether to colour: as asked, or in auto mode when stdout is a terminal,
// NO_COLOR is not set and TERM is not "dumb".
bool UseColour(ColourMode mode);

}  // namespace brenlow3_cli

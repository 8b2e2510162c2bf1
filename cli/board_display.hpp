// Drawing a board as a grid of cells for the terminal.
#pragma once

#include <string>
#include <vector>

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

}  // namespace brenlow3_cli

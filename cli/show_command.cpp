#include "show_command.hpp"

#include <iostream>
#include <new>

#include "board_display.hpp"
#include "file_names.hpp"
#include "brenlow3/board_file.hpp"
#include "brenlow3/errors.hpp"

namespace brenlow3_cli {

int RunShowCommand(const ShowOptions& options) {
    try {
        // The board in its compact form, drawn row by row: a few bytes a cell
        // beyond the file, whatever its size.
        const brenlow3::BoardTexts board = ReadNamedBoardTexts(options.Board);
        WriteBoardGrid(std::cout, board, UseColour(options.Colour));
        std::cout.flush();
        return 0;
    } catch (const std::bad_alloc&) {
        brenlow3::MemoryError error("out of memory while drawing the board");
        error.SetFile(BoardLabel(options.Board));
        throw error;
    }
}

}  // namespace brenlow3_cli

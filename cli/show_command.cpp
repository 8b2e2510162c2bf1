#include "show_command.hpp"

#include <iostream>

#include "board_display.hpp"
#include "file_names.hpp"
#include "brenlow3/board.hpp"
#include "brenlow3/board_file.hpp"

namespace brenlow3_cli {

int RunShowCommand(const ShowOptions& options) {
    const brenlow3::Board board = ReadNamedBoard(options.Board);
    std::cout << RenderGrid(GridOf(board), UseColour(options.Colour)) << std::flush;
    return 0;
}

}  // namespace brenlow3_cli

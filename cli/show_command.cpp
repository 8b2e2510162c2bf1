#include "show_command.hpp"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <iostream>

#include "board_display.hpp"
#include "brenlow3/board.hpp"
#include "brenlow3/board_file.hpp"

namespace brenlow3_cli {
namespace {

bool UseColour(ColourMode mode) {
    switch (mode) {
        case ColourMode::Always:
            return true;
        case ColourMode::Never:
            return false;
        case ColourMode::Auto:
            break;
    }
    const char* noColour = std::getenv("NO_COLOR");
    if (noColour != nullptr && *noColour != '\0') return false;
    const char* term = std::getenv("TERM");
    if (term != nullptr && std::strcmp(term, "dumb") == 0) return false;
    return ::isatty(STDOUT_FILENO) == 1;
}

}  // namespace

int RunShowCommand(const ShowOptions& options) {
    const brenlow3::Board board = brenlow3::ReadBoardFile(options.Board);
    std::cout << RenderGrid(GridOf(board), UseColour(options.Colour)) << std::flush;
    return 0;
}

}  // namespace brenlow3_cli

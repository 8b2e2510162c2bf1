// The "show" command: a board file printed as a grid.
#pragma once

#include "command_line.hpp"

namespace brenlow3_cli {

// Reads the board file and prints it, in colour when asked or, in auto mode,
// when stdout is a terminal (and NO_COLOR is not set). Returns the exit code;
// a board that cannot be read throws its brenlow3::Error.
int RunShowCommand(const ShowOptions& options);

}  // namespace brenlow3_cli

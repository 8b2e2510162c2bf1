// The "solve" command: a single solve run, or a batch with --output-dir.
#pragma once

#include "command_line.hpp"

namespace brenlow3_cli {

// Runs the command and prints its report; returns the exit code: 0 when every
// run succeeded (contradiction messages are not failures), 1 otherwise.
int RunSolveCommand(const SolveOptions& options);

}  // namespace brenlow3_cli

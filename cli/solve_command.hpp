// The "solve" command: a single solve run, or a batch with --output-dir.
#pragma once

#include <stop_token>

#include "command_line.hpp"

namespace brenlow3_cli {

// Runs the command and prints its report; returns the exit code: 0 when every
// run succeeded (contradiction messages are not failures), 1 otherwise. With
// an output on standard output ("-"), the report goes to standard error.
// Once `stop` is asked to stop, the runs in flight are cancelled, no further
// file starts and nothing is reported.
int RunSolveCommand(const SolveCommandOptions& options, const std::stop_token& stop = {});

}  // namespace brenlow3_cli

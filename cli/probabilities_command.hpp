// The "probabilities" command: the exact mine probability of every unknown
// cell of a board file.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <stop_token>
#include <string>
#include <vector>

#include "brenlow3/board_file.hpp"
#include "brenlow3/output_file.hpp"
#include "brenlow3/probability.hpp"
#include "command_line.hpp"
#include "probability_batch.hpp"  // the batch's parts, WriteProbabilityFile
#include "probability_json.hpp"  // WriteProbabilityJson

namespace brenlow3_cli {

// Computes the probabilities and reports them: with --out as a board file in
// which every "?" holds its probability (six decimals), with --json as one
// JSON object on stdout, and without either as the board printed with the
// probabilities (coloured on a terminal). A board without any counted
// placement is a result, reported as such (exit 0), not a failure; a board
// that cannot be read throws its brenlow3::Error. "-" as the board reads
// standard input; "--out -" writes the board file to standard output, and
// what would be printed goes to standard error. A stop asked of `stop`
// cancels the counting (a CancelledError).
int RunProbabilitiesCommand(const ProbabilitiesOptions& options, const std::stop_token& stop = {});

}  // namespace brenlow3_cli

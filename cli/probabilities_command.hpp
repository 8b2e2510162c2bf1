// The "probabilities" command: the exact mine probability of every unknown
// cell of a board file.
#pragma once

#include <ostream>
#include <stop_token>
#include <string>

#include "brenlow3/board_file.hpp"
#include "brenlow3/output_file.hpp"
#include "brenlow3/probability.hpp"
#include "command_line.hpp"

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

// The JSON object the command prints with --json for the board named `file`,
// on one line ending with "\n".
void WriteProbabilityJson(std::ostream& out, const std::string& file,
                          const brenlow3::MineProbabilities& result);

// The board file --out writes: `board` with every "?" of a consistent board
// as its probability (six decimals), written whole through `target`.
void WriteProbabilityFile(const brenlow3::OutputFile& target, const brenlow3::BoardTexts& board,
                          const brenlow3::MineProbabilities& result,
                          const std::stop_token& cancel = {});

}  // namespace brenlow3_cli

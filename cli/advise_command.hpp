// The "advise" command: the player's advice on a position, its best move and
// the next best, their chances, and the cells already certain.
#pragma once

#include <ostream>
#include <stop_token>
#include <string>

#include "brenlow3/advice.hpp"
#include "command_line.hpp"

namespace brenlow3_cli {

// Reads the board, advises on it and prints the advice: as text (cells named
// row,column from 1, as the messages name them), or with --json as the one
// object AdviceJson gives. A board without any counted placement is a result
// (exit 0); a board that cannot be read throws its brenlow3::Error, named.
// A stop asked of `stop` cancels the advice (a CancelledError).
int RunAdviseCommand(const AdviseOptions& options, const std::stop_token& stop = {});

// The text the command prints without --json, each line ended by "\n".
void WriteAdviceText(std::ostream& out, const brenlow3::Advice& advice);

}  // namespace brenlow3_cli

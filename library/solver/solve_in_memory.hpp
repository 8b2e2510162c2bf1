// The in-memory solve with what a failed run leaves: for the component
// layer, which hands a failure's partial results across as the file-based
// run leaves its count file and statistics.
#pragma once

#include "brenlow3/solve.hpp"

namespace brenlow3::detail {

// Solve(board, options); when it throws and `partial` is given, `*partial`
// holds what the run found before the failure: the counts of the first
// listing when it was made (else an empty grid), the statistics as the
// failure left them and the messages so far. Nothing else of it is set.
SolveResult SolveInMemory(const Board& board, const SolveOptions& options, SolveResult* partial);

}  // namespace brenlow3::detail

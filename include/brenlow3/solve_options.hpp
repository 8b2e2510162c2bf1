// SolveOptions: the settings of one solve run, the same for a run on files
// (Solver::SolveBoard) and one in memory (Solve).
//
//   brenlow3::SolveOptions options;
//   options.TimeLimit = 10.0;
//   solver.SolveBoard("in.csv", "out.csv", "counts.csv", options);
#pragma once

#include <optional>
#include <stop_token>
#include <string>

namespace brenlow3 {

struct SolveOptions {
    // The validation search in place of the key-point search.
    bool Validate = false;
    // Seconds the run may take; none: no limit. A run still going when the
    // time is up ends with a CancelledError saying so.
    std::optional<double> TimeLimit;
    // A run whose token is asked to stop ends with a CancelledError. For
    // SolveBoard, none (a token that cannot stop): the Solver's Cancellation.
    std::stop_token Cancellation;
    // The name failures of Solve give the board, as SolveBoard gives its
    // file's; empty: failures name no file. (SolveBoard names the file.)
    std::string BoardName;
};

}  // namespace brenlow3

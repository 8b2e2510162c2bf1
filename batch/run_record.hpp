// RunRecord: what one solve run left behind — the Solver's statistics, its
// messages and, when the run failed, the failure text. The statistics are
// read from the Solver after the run whether it succeeded or not, so a failed
// run reports them as the failure left them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "brenlow3/solve.hpp"

namespace brenlow3 {
class RunProgress;
class Solver;
}

namespace brenlow3_cli {

struct RunRecord {
    std::string File;  // the board path as the user gave it

    brenlow3::Statistics Stats;  // the run's statistics, as the solver gives them
    std::vector<std::string> Messages;  // in list order; empty when the list is null

    std::optional<std::string> Error;  // set when the run failed

    bool Failed() const noexcept { return Error.has_value(); }
};

// Copies the statistics and messages of `solver` into a record for `file`.
RunRecord CaptureSolver(const std::string& file, const brenlow3::Solver& solver);

// One board of a solve command: where it comes from and where its outputs
// go. "-" as `File` is standard input (named "standard input" in failures,
// "-" in the record), as an output standard output.
struct SolveJob {
    std::string File;
    std::string BoardOut;
    std::string CountsOut;
    std::optional<std::string> MarksOut;  // the marks board, after the solved board
    brenlow3::RunProgress* Progress = nullptr;  // kept up to date as the run searches
};

// One solve run with a Solver of its own, with the library's options (the
// search, the time limit, the token that cancels it; the board is named by
// the job). Never throws for a failure of the run: the failure text goes
// into the record's Error.
RunRecord SolveOne(const SolveJob& job, const brenlow3::SolveOptions& options);

}  // namespace brenlow3_cli

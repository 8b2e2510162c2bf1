// RunRecord: what one solve run left behind — the Solver's statistics, its
// messages and, when the run failed, the failure text. The statistics are
// read from the Solver after the run whether it succeeded or not, so a failed
// run reports them as the failure left them.
#pragma once

#include <cstdint>
#include <optional>
#include <stop_token>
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

// One solve run with a Solver of its own. Never throws for a failure of the
// run: the failure text goes into the record's Error. "-" as `file` is
// standard input (named "standard input" in failures, "-" in the record), as
// an output standard output.
// With a time limit, a run still going when it is up is cancelled; its
// failure text says so. A stop asked of `stop` cancels the run as well.
// With `marksOut`, the marks board of the run is written there after the
// solved board. With `progress`, the run keeps it up to date as it searches.
RunRecord SolveOne(const std::string& file, const std::string& boardOut,
                   const std::string& countsOut, bool validate,
                   std::optional<double> timeLimit = std::nullopt,
                   const std::stop_token& stop = {},
                   const std::optional<std::string>& marksOut = std::nullopt,
                   brenlow3::RunProgress* progress = nullptr);

}  // namespace brenlow3_cli

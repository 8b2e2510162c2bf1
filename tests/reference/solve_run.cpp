// The solve run: load, deduce, list the key points, write the counts, search,
// and write the solved board, keeping the statistics of the run.
#include <chrono>
#include <cmath>
#include <stdexcept>

#include "brenlow3/errors.hpp"
#include "reference_solver.hpp"
#include "solver/checked.hpp"

namespace brenlow3 {

ReferenceSolver::ReferenceSolver() = default;
ReferenceSolver::~ReferenceSolver() = default;

void ReferenceSolver::SolveBoard(const std::string& InBoardFile, const std::string& OutBoardFile,
                                 const std::string& OutProbFile, const SolveOptions& options) {
    if (options.TimeLimit || options.Cancellation.stop_possible()) {
        throw std::invalid_argument("the reference model has no time limit and cannot be cancelled");
    }
    SolveBoard(InBoardFile, OutBoardFile, OutProbFile, options.Validate);
}

void ReferenceSolver::SolveBoard(const std::string& InBoardFile, const std::string& OutBoardFile,
                        const std::string& OutProbFile, bool ValidateFlag) {
    try {
        messages_ = std::make_shared<MessageList>();
        LoadBoard(InBoardFile, workBoard_, probBoard_);
        stats_.MaxPCombos = static_cast<double>(detail::CheckedMul32(stats_.TotNumCount, 70, "MaxPCombos"));
        // Beyond 1023 unknown cells this is +infinity, as double arithmetic gives.
        stats_.MaxNPCombos = std::pow(2.0, static_cast<double>(stats_.TotQCount));

        // Elapsed time on a monotonic clock: never negative, whatever the time of day does.
        const auto start = std::chrono::steady_clock::now();
        workBoard_ = std::make_unique<Board>(ProcessQueue(*workQueue_, *workBoard_));
        std::string keyList = FindKeyPoints(*workBoard_, *probBoard_);
        SaveProbBoard(*probBoard_, OutProbFile);

        stats_.MyMaxCombos = 0.0;
        stats_.CCounter = 0;
        stats_.KPCounter = 0;
        stats_.KPCycles = 0;
        stats_.KPCombosValidated = 0;
        stats_.KpCombosFailed = 0;

        if (ValidateFlag) {
            if (!keyList.empty() && workBoard_->MessageCount() == 0) {
                Board validated = ValidateCombos(*workBoard_, 0, keyList);
                workBoard_->Import(validated);
            }
        } else {
            KeyPointCycles(std::move(keyList));
        }

        const auto elapsed = std::chrono::steady_clock::now() - start;
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(elapsed).count();
        stats_.RunTime = detail::CheckedAdd32(0, static_cast<std::int64_t>(seconds), "RunTime");
        messages_ = ValidateFlag ? std::make_shared<MessageList>() : workBoard_->Messages();
        stats_.ComboPercent = (stats_.MyMaxCombos > 0.0 && stats_.MaxNPCombos > 0.0)
                            ? 100.0 - (stats_.MyMaxCombos / stats_.MaxNPCombos) * 100.0
                            : 0.0;
        SaveBoard(*workBoard_, OutBoardFile);
    } catch (Error& error) {
        // Failures inside the run belong to the board being solved unless they
        // already name a file (an output file, for instance).
        error.SetFile(InBoardFile);
        throw;
    }
}

}  // namespace brenlow3

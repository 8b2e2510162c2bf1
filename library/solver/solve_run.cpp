// The solve run: load, deduce, list the key points, write the counts, search,
// and write the solved board, keeping the statistics of the run.
#include "solver/solve_run.hpp"

#include <chrono>
#include <cmath>
#include <new>

#include "brenlow3/errors.hpp"
#include "solver/checked.hpp"

namespace brenlow3 {

void detail::SolveRun::CheckCancelled() const {
    if (solver_.cancellation_.stop_requested()) {
        throw CancelledError("the run was cancelled");
    }
}

Solver::Solver() = default;
Solver::~Solver() = default;

void Solver::SolveBoard(const std::string& InBoardFile, const std::string& OutBoardFile,
                        const std::string& OutProbFile, bool ValidateFlag) {
    SolveBoard(BoardSource(InBoardFile), OutputFile(OutBoardFile), OutputFile(OutProbFile),
               ValidateFlag);
}

void Solver::SolveBoard(const BoardSource& InBoard, const OutputFile& OutBoard,
                        const OutputFile& OutProb, bool ValidateFlag) {
    try {
        messages_ = std::make_shared<MessageList>();
        detail::SolveRun run(*this);
        run.LoadBoard(InBoard);
        maxPCombos_ = static_cast<double>(detail::CheckedMul32(totNumCount_, 70, "MaxPCombos"));
        // Beyond 1023 unknown cells this is +infinity, as double arithmetic gives.
        maxNPCombos_ = std::pow(2.0, static_cast<double>(totQCount_));

        // Elapsed time on a monotonic clock: never negative, whatever the time of day does.
        const auto start = std::chrono::steady_clock::now();
        run.CheckCancelled();
        run.CheckNumbers();
        run.ProcessQueue();
        std::vector<std::int32_t> keyPoints = run.FindKeyPoints();
        run.SaveProbBoard(OutProb);

        myMaxCombos_ = 0.0;
        cCounter_ = 0;
        kpCounter_ = 0;
        kpCycles_ = 0;
        kpCombosValidated_ = 0;
        kpCombosFailed_ = 0;

        if (ValidateFlag) {
            if (!keyPoints.empty() && !run.Contradicted()) {
                run.ValidateCombos(std::move(keyPoints));
            }
        } else {
            run.KeyPointCycles(std::move(keyPoints));
        }

        run.CheckCancelled();
        const auto elapsed = std::chrono::steady_clock::now() - start;
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(elapsed).count();
        runTime_ = detail::CheckedAdd32(0, static_cast<std::int64_t>(seconds), "RunTime");
        auto messages = std::make_shared<MessageList>();
        if (!ValidateFlag) {
            std::int32_t key = 0;
            for (const std::string& text : run.Board().Messages()) {
                messages->Add(std::to_string(++key), text);
            }
        }
        messages_ = std::move(messages);
        comboPercent_ = (myMaxCombos_ > 0.0 && maxNPCombos_ > 0.0)
                            ? 100.0 - (myMaxCombos_ / maxNPCombos_) * 100.0
                            : 0.0;
        run.SaveBoard(OutBoard);
    } catch (Error& error) {
        // Failures inside the run belong to the board being solved unless they
        // already name a file (an output file, for instance).
        error.SetFile(InBoard.Name());
        throw;
    } catch (const std::bad_alloc&) {
        // Memory that ran out is a failure of this run like any other.
        MemoryError error("out of memory while solving the board");
        error.SetFile(InBoard.Name());
        throw error;
    }
}

}  // namespace brenlow3

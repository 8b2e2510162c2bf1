// The solve run: load, deduce, list the key points, hand over the counts,
// search, and hand over the solved board, keeping the statistics of the run.
// SolveBoard reads and writes files around it; Solve (in_memory_solve.cpp)
// takes a Board and keeps what the run found.
#include "solver/solve_run.hpp"

#include <chrono>
#include <cmath>
#include <new>
#include <sstream>

#include "board/board_file_io.hpp"
#include "brenlow3/errors.hpp"
#include "solver/checked.hpp"

namespace brenlow3 {

detail::SolveRun::SolveRun(Solver& solver) : solver_(solver), cancellation_(solver.cancellation_) {}

void detail::SolveRun::CheckCancelled() const {
    if (cancellation_.stop_requested()) {
        throw CancelledError("the run was cancelled");
    }
    if (deadline_.Passed()) {
        std::ostringstream text;
        text << "the run was cancelled: its time limit of " << deadline_.Seconds() << " s was up";
        throw CancelledError(text.str());
    }
}

void detail::SolveRun::SetTimeLimit(double seconds) { deadline_ = Deadline(seconds); }

void detail::SolveRun::Run(Solver& solver, const std::string& name,
                           const std::function<BoardFileReader()>& open,
                           const RunSettings& settings, RunOutputs& outputs) {
    try {
        solver.messages_ = std::make_shared<MessageList>();
        SolveRun run(solver);
        run.KeepLastListing(settings.keepLastListing);
        if (settings.cancellation) {
            run.cancellation_ = *settings.cancellation;
        }
        if (settings.timeLimit) {
            run.SetTimeLimit(*settings.timeLimit);
        }
        run.LoadBoard(open);
        outputs.Loaded(run);
        solver.stats_.MaxPCombos =
            static_cast<double>(CheckedMul32(solver.stats_.TotNumCount, 70, "MaxPCombos"));
        // Beyond 1023 unknown cells this is +infinity, as double arithmetic gives.
        solver.stats_.MaxNPCombos = std::pow(2.0, static_cast<double>(solver.stats_.TotQCount));

        // Elapsed time on a monotonic clock: never negative, whatever the time of day does.
        const auto start = std::chrono::steady_clock::now();
        run.CheckCancelled();
        run.CheckNumbers();
        run.ProcessQueue();
        outputs.FirstPassDone(run);
        std::vector<std::int32_t> keyPoints = run.FindKeyPoints();
        outputs.FirstListing(run);

        solver.stats_.MyMaxCombos = 0.0;
        solver.stats_.CCounter = 0;
        solver.stats_.KPCounter = 0;
        solver.stats_.KPCycles = 0;
        solver.stats_.KPCombosValidated = 0;
        solver.stats_.KpCombosFailed = 0;
        if (solver.progress_ != nullptr) {
            solver.progress_->Start(settings.validate);
        }

        if (settings.validate) {
            if (!keyPoints.empty() && !run.Contradicted()) {
                run.ValidateCombos(std::move(keyPoints));
            }
        } else {
            run.KeyPointCycles(std::move(keyPoints));
        }
        run.ShowProgress();

        run.CheckCancelled();
        const auto elapsed = std::chrono::steady_clock::now() - start;
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(elapsed).count();
        solver.stats_.RunTime = CheckedAdd32(0, static_cast<std::int64_t>(seconds), "RunTime");
        auto messages = std::make_shared<MessageList>();
        if (!settings.validate) {
            std::int32_t key = 0;
            for (const detail::CompactBoard::Message& message : run.Board().Messages()) {
                messages->Add(std::to_string(++key), run.Board().MessageText(message));
            }
        }
        solver.messages_ = std::move(messages);
        solver.stats_.ComboPercent = (solver.stats_.MyMaxCombos > 0.0 && solver.stats_.MaxNPCombos > 0.0)
                                   ? 100.0 - (solver.stats_.MyMaxCombos / solver.stats_.MaxNPCombos) * 100.0
                                   : 0.0;
        outputs.Finished(run);
    } catch (Error& error) {
        // Failures inside the run belong to the board being solved unless they
        // already name a file (an output file, for instance).
        error.SetFile(name);
        throw;
    } catch (const std::bad_alloc&) {
        // Memory that ran out is a failure of this run like any other.
        MemoryError error("out of memory while solving the board");
        error.SetFile(name);
        throw error;
    }
}

Solver::Solver() = default;
Solver::~Solver() = default;

void Solver::SolveBoard(const std::string& InBoardFile, const std::string& OutBoardFile,
                        const std::string& OutProbFile, const SolveOptions& options) {
    SolveBoard(BoardSource(InBoardFile), OutputFile(OutBoardFile), OutputFile(OutProbFile), options);
}

namespace {

// The two output files of SolveBoard: the counts right after the first
// listing, the solved board at the end.
class FileOutputs final : public detail::RunOutputs {
public:
    FileOutputs(const OutputFile& board, const OutputFile& counts) : board_(board), counts_(counts) {}
    void FirstListing(const detail::SolveRun& run) override { run.SaveProbBoard(counts_); }
    void Finished(const detail::SolveRun& run) override { run.SaveBoard(board_); }

private:
    const OutputFile& board_;
    const OutputFile& counts_;
};

}  // namespace

detail::RunSettings detail::RunSettingsOf(const SolveOptions& options) {
    RunSettings settings;
    settings.validate = options.Validate;
    settings.timeLimit = options.TimeLimit;
    if (options.Cancellation.stop_possible()) {
        settings.cancellation = options.Cancellation;
    }
    return settings;
}

void Solver::SolveBoard(const BoardSource& InBoard, const OutputFile& OutBoard,
                        const OutputFile& OutProb, const SolveOptions& options) {
    FileOutputs outputs(OutBoard, OutProb);
    const detail::RunSettings settings = detail::RunSettingsOf(options);
    detail::SolveRun::Run(
        *this, InBoard.Name(),
        [&InBoard] {
            return InBoard.IsDescriptor() ? BoardFileReader(InBoard.Descriptor(), InBoard.Name())
                                          : BoardFileReader(InBoard.Name());
        },
        settings, outputs);
}

}  // namespace brenlow3

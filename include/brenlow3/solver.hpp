// Solver: one object runs solve runs. SolveBoard reads a board file, runs the
// deduction pass, lists the key points, writes the combination-count file,
// searches (key-point search, or the validation search in validation mode)
// and writes the solved board. The statistics of the last run are its
// properties.
#pragma once

#include <cstdint>
#include <memory>
#include <stop_token>
#include <string>

#include "brenlow3/board_file.hpp"
#include "brenlow3/export.hpp"
#include "brenlow3/message_list.hpp"
#include "brenlow3/output_file.hpp"
#include "brenlow3/run_progress.hpp"
#include "brenlow3/solve_options.hpp"
#include "brenlow3/statistics.hpp"

namespace brenlow3 {

namespace detail {
class SolveRun;
}

class BRENLOW3_API Solver {
public:
    Solver();
    ~Solver();
    Solver(const Solver&) = delete;
    Solver& operator=(const Solver&) = delete;

    [[nodiscard]] bool KillFlag() const noexcept { return killFlag_; }
    void KillFlag(bool value) noexcept { killFlag_ = value; }
    // The contradiction messages of the last run; null before the first run.
    [[nodiscard]] const std::shared_ptr<MessageList>& Messages() const noexcept { return messages_; }
    void Messages(std::shared_ptr<MessageList> list) noexcept { messages_ = std::move(list); }
    [[nodiscard]] bool PFlag() const noexcept { return pFlag_; }
    void PFlag(bool value) noexcept { pFlag_ = value; }
    [[nodiscard]] bool KillOnFirstError() const noexcept { return killOnFirstError_; }
    void KillOnFirstError(bool value) noexcept { killOnFirstError_ = value; }
    // The statistics of the last run, as one value and as one property for
    // each field (see statistics.hpp for what each holds).
    [[nodiscard]] const Statistics& Stats() const noexcept { return stats_; }
    void Stats(const Statistics& value) noexcept { stats_ = value; }
#define BRENLOW3_SOLVER_PROPERTY(type, name)                            \
    [[nodiscard]] type name() const noexcept { return stats_.name; } \
    void name(type value) noexcept { stats_.name = value; }
    BRENLOW3_STATISTICS_FIELDS(BRENLOW3_SOLVER_PROPERTY)
#undef BRENLOW3_SOLVER_PROPERTY

    // Cancelling from another thread: a run whose token is asked to stop ends
    // with a CancelledError, leaving the files as any failure at that point
    // would. The token is kept for the runs that follow until replaced.
    [[nodiscard]] const std::stop_token& Cancellation() const noexcept { return cancellation_; }
    void Cancellation(std::stop_token token) noexcept { cancellation_ = std::move(token); }

    // Watching a run from another thread: the runs that follow keep
    // `progress` up to date as they search (null: none). The caller keeps it
    // alive while they run.
    [[nodiscard]] RunProgress* Progress() const noexcept { return progress_; }
    void Progress(RunProgress* progress) noexcept { progress_ = progress; }

    // One solve run. Throws an Error when the run fails, naming the input
    // file unless the failure is an output file's; the statistics are then
    // left as the steps before the failure left them:
    //   FileError        the input is missing, a folder, unreadable or empty;
    //                    an output cannot be written
    //   OverflowError    more than 32767 lines; a number beyond 16 bits; a
    //                    counter beyond 32 bits
    //   ConversionError  a key point's text is not wholly a number
    //   SubscriptError   a cell outside a board (not reached by a run itself)
    //   CancelledError   the Cancellation token was asked to stop
    //   CapacityError    a board beyond what a run holds: more than 2^28
    //                    cells with the frame, or a file over 4 GiB
    //   MemoryError      memory ran out
    // The options say which search runs, how long the run may take (a run
    // still going when the time is up ends with a CancelledError saying so)
    // and which token cancels it; their BoardName is not used.
    void SolveBoard(const std::string& InBoardFile, const std::string& OutBoardFile,
                    const std::string& OutProbFile, const SolveOptions& options);

    // The same run with a board that may come from an open descriptor
    // (BoardSource::StandardInput()) and outputs that may go to one
    // (OutputFile::StandardOutput()). Failures name the board by its
    // Name() ("standard input: the board file is empty ..."), an output by
    // its own. The path form above is this one with a file by name for each.
    // Either way the outputs are written by OutputFile: a link is written
    // through, a device or pipe directly, and a regular file is replaced only
    // once its whole content is ready.
    void SolveBoard(const BoardSource& InBoard, const OutputFile& OutBoard,
                    const OutputFile& OutProb, const SolveOptions& options);

private:
    friend class detail::SolveRun;

    bool killFlag_ = false;
    std::shared_ptr<MessageList> messages_;
    bool pFlag_ = false;
    bool killOnFirstError_ = false;
    Statistics stats_;
    std::stop_token cancellation_;
    RunProgress* progress_ = nullptr;
};

}  // namespace brenlow3

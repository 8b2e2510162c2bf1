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
    [[nodiscard]] std::int32_t CCounter() const noexcept { return cCounter_; }
    void CCounter(std::int32_t value) noexcept { cCounter_ = value; }
    [[nodiscard]] std::int32_t KPCounter() const noexcept { return kpCounter_; }
    void KPCounter(std::int32_t value) noexcept { kpCounter_ = value; }
    [[nodiscard]] std::int32_t RunTime() const noexcept { return runTime_; }
    void RunTime(std::int32_t value) noexcept { runTime_ = value; }
    [[nodiscard]] std::int32_t KPCycles() const noexcept { return kpCycles_; }
    void KPCycles(std::int32_t value) noexcept { kpCycles_ = value; }
    [[nodiscard]] double MaxNPCombos() const noexcept { return maxNPCombos_; }
    void MaxNPCombos(double value) noexcept { maxNPCombos_ = value; }
    [[nodiscard]] double MaxPCombos() const noexcept { return maxPCombos_; }
    void MaxPCombos(double value) noexcept { maxPCombos_ = value; }
    [[nodiscard]] double MyMaxCombos() const noexcept { return myMaxCombos_; }
    void MyMaxCombos(double value) noexcept { myMaxCombos_ = value; }
    [[nodiscard]] double ComboPercent() const noexcept { return comboPercent_; }
    void ComboPercent(double value) noexcept { comboPercent_ = value; }
    [[nodiscard]] std::int32_t TotNumCount() const noexcept { return totNumCount_; }
    void TotNumCount(std::int32_t value) noexcept { totNumCount_ = value; }
    [[nodiscard]] std::int32_t TotMineCount() const noexcept { return totMineCount_; }
    void TotMineCount(std::int32_t value) noexcept { totMineCount_ = value; }
    [[nodiscard]] std::int32_t TotQCount() const noexcept { return totQCount_; }
    void TotQCount(std::int32_t value) noexcept { totQCount_ = value; }
    [[nodiscard]] std::int32_t KPCombosValidated() const noexcept { return kpCombosValidated_; }
    void KPCombosValidated(std::int32_t value) noexcept { kpCombosValidated_ = value; }
    [[nodiscard]] std::int32_t KpCombosFailed() const noexcept { return kpCombosFailed_; }
    void KpCombosFailed(std::int32_t value) noexcept { kpCombosFailed_ = value; }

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
    void SolveBoard(const std::string& InBoardFile, const std::string& OutBoardFile,
                    const std::string& OutProbFile, bool ValidateFlag);

    // The same run with a board that may come from an open descriptor
    // (BoardSource::StandardInput()) and outputs that may go to one
    // (OutputFile::StandardOutput()). Failures name the board by its
    // Name() ("standard input: the board file is empty ..."), an output by
    // its own. The path form above is this one with a file by name for each.
    // Either way the outputs are written by OutputFile: a link is written
    // through, a device or pipe directly, and a regular file is replaced only
    // once its whole content is ready.
    void SolveBoard(const BoardSource& InBoard, const OutputFile& OutBoard,
                    const OutputFile& OutProb, bool ValidateFlag);

private:
    friend class detail::SolveRun;

    bool killFlag_ = false;
    std::shared_ptr<MessageList> messages_;
    bool pFlag_ = false;
    bool killOnFirstError_ = false;
    std::int32_t cCounter_ = 0;
    std::int32_t kpCounter_ = 0;
    std::int32_t runTime_ = 0;
    std::int32_t kpCycles_ = 0;
    double maxNPCombos_ = 0.0;
    double maxPCombos_ = 0.0;
    double myMaxCombos_ = 0.0;
    double comboPercent_ = 0.0;
    std::int32_t totNumCount_ = 0;
    std::int32_t totMineCount_ = 0;
    std::int32_t totQCount_ = 0;
    std::int32_t kpCombosValidated_ = 0;
    std::int32_t kpCombosFailed_ = 0;
    std::stop_token cancellation_;
    RunProgress* progress_ = nullptr;
};

}  // namespace brenlow3

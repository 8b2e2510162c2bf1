// ReferenceSolver: the first, literal implementation of the solve run, kept as
// the model the engine behind Solver is checked against. Every operation
// works the way the rules read: boards and queues are copied for every pass
// and attempt, and every listing scans the whole board. Same public face as
// Solver.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "brenlow3/board.hpp"
#include "brenlow3/export.hpp"
#include "brenlow3/message_list.hpp"
#include "brenlow3/queue.hpp"

namespace brenlow3 {

class BoardFileReader;

// Eight texts indexed 1..8 by direction number, clockwise from the upper left
// (entry 0 is unused). Holds a cell's neighbour labels ("M", "?", "NUM", "")
// and, during the searches, one combination of mines around a key point.
using NeighbourArray = std::array<std::string, 9>;

// The census of a cell: its mine, numbered and unknown neighbours, and its
// neighbours on the board.
struct Census {
    std::int16_t MineCount = 0;
    std::int16_t NumCount = 0;
    std::int16_t QCount = 0;
    std::int16_t ValidCount = 0;
};


class ReferenceSolver {
public:
    ReferenceSolver();
    ~ReferenceSolver();
    ReferenceSolver(const ReferenceSolver&) = delete;
    ReferenceSolver& operator=(const ReferenceSolver&) = delete;

    bool KillFlag() const noexcept { return killFlag_; }
    void KillFlag(bool value) noexcept { killFlag_ = value; }
    // The contradiction messages of the last run; null before the first run.
    const std::shared_ptr<MessageList>& Messages() const noexcept { return messages_; }
    void Messages(std::shared_ptr<MessageList> list) noexcept { messages_ = std::move(list); }
    bool PFlag() const noexcept { return pFlag_; }
    void PFlag(bool value) noexcept { pFlag_ = value; }
    bool KillOnFirstError() const noexcept { return killOnFirstError_; }
    void KillOnFirstError(bool value) noexcept { killOnFirstError_ = value; }
    std::int32_t CCounter() const noexcept { return cCounter_; }
    void CCounter(std::int32_t value) noexcept { cCounter_ = value; }
    std::int32_t KPCounter() const noexcept { return kpCounter_; }
    void KPCounter(std::int32_t value) noexcept { kpCounter_ = value; }
    std::int32_t RunTime() const noexcept { return runTime_; }
    void RunTime(std::int32_t value) noexcept { runTime_ = value; }
    std::int32_t KPCycles() const noexcept { return kpCycles_; }
    void KPCycles(std::int32_t value) noexcept { kpCycles_ = value; }
    double MaxNPCombos() const noexcept { return maxNPCombos_; }
    void MaxNPCombos(double value) noexcept { maxNPCombos_ = value; }
    double MaxPCombos() const noexcept { return maxPCombos_; }
    void MaxPCombos(double value) noexcept { maxPCombos_ = value; }
    double MyMaxCombos() const noexcept { return myMaxCombos_; }
    void MyMaxCombos(double value) noexcept { myMaxCombos_ = value; }
    double ComboPercent() const noexcept { return comboPercent_; }
    void ComboPercent(double value) noexcept { comboPercent_ = value; }
    std::int32_t TotNumCount() const noexcept { return totNumCount_; }
    void TotNumCount(std::int32_t value) noexcept { totNumCount_ = value; }
    std::int32_t TotMineCount() const noexcept { return totMineCount_; }
    void TotMineCount(std::int32_t value) noexcept { totMineCount_ = value; }
    std::int32_t TotQCount() const noexcept { return totQCount_; }
    void TotQCount(std::int32_t value) noexcept { totQCount_ = value; }
    std::int32_t KPCombosValidated() const noexcept { return kpCombosValidated_; }
    void KPCombosValidated(std::int32_t value) noexcept { kpCombosValidated_ = value; }
    std::int32_t KpCombosFailed() const noexcept { return kpCombosFailed_; }
    void KpCombosFailed(std::int32_t value) noexcept { kpCombosFailed_ = value; }

    // One solve run. Throws an Error (FileError, OverflowError,
    // ConversionError, SubscriptError) when the run fails; the statistics are
    // then left as the steps before the failure left them.
    void SolveBoard(const std::string& InBoardFile, const std::string& OutBoardFile,
                    const std::string& OutProbFile, bool ValidateFlag);

private:
    friend struct ReferenceInternals;

    // Validation search: explores every combination at every key point.
    Board ValidateCombos(const Board& board, std::int32_t index, const std::string& list);
    // Key-point search: the first surviving combination at one key point.
    Board SolveKeyPoint(const Board& board, std::int32_t Y, std::int32_t X);
    // The key-point cycles of a run without validation.
    void KeyPointCycles(std::string keyList);
    // Combination enumeration and placement.
    Board ApplyCombo(const Board& board, const NeighbourArray& combos, std::int32_t Y,
                     std::int32_t X) const;
    void NextCombo(NeighbourArray& combos, std::int16_t k) const;
    // Deduction pass.
    Board ProcessQueue(const Queue& queue, const Board& board) const;
    // Board files.
    void LoadBoard(const std::string& path, std::unique_ptr<Board>& workBoard,
                   std::unique_ptr<Board>& countBoard);
    std::int32_t CountLines(BoardFileReader& file) const;
    void SaveBoard(const Board& board, const std::string& path) const;
    void SaveProbBoard(const Board& board, const std::string& path) const;
    // Combination counts and key points.
    std::string FindKeyPoints(Board& workBoard, Board& probBoard) const;
    void CalcCellCombos(Board& workBoard, Board& probBoard, std::int32_t Y, std::int32_t X) const;
    // Neighbour addressing and census.
    Census SurveyNeighbours(const Board& board, std::int32_t Y, std::int32_t X,
                            NeighbourArray& NeighbourLabels) const;
    BoardCoord NeighbourCoord(const Board& board, std::int32_t k, std::int32_t Y,
                              std::int32_t X) const;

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

    std::unique_ptr<Board> workBoard_;
    std::unique_ptr<Board> probBoard_;
    std::unique_ptr<Queue> workQueue_;
};

}  // namespace brenlow3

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
#include "brenlow3/solve_options.hpp"
#include "brenlow3/statistics.hpp"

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
    // The statistics of the last run, as the Solver holds them.
    const Statistics& Stats() const noexcept { return stats_; }
#define BRENLOW3_REFERENCE_PROPERTY(type, name)            \
    type name() const noexcept { return stats_.name; } \
    void name(type value) noexcept { stats_.name = value; }
    BRENLOW3_STATISTICS_FIELDS(BRENLOW3_REFERENCE_PROPERTY)
#undef BRENLOW3_REFERENCE_PROPERTY

    // One solve run. Throws an Error (FileError, OverflowError,
    // ConversionError, SubscriptError) when the run fails; the statistics are
    // then left as the steps before the failure left them.
    void SolveBoard(const std::string& InBoardFile, const std::string& OutBoardFile,
                    const std::string& OutProbFile, bool ValidateFlag);
    // The same run with the search `options` name, so that a test or a
    // benchmark calls both solvers alike. The model has no time limit and
    // cannot be cancelled: options with a limit or a token that can stop
    // are refused (std::invalid_argument) rather than ignored.
    void SolveBoard(const std::string& InBoardFile, const std::string& OutBoardFile,
                    const std::string& OutProbFile, const SolveOptions& options);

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
    Statistics stats_;

    std::unique_ptr<Board> workBoard_;
    std::unique_ptr<Board> probBoard_;
    std::unique_ptr<Queue> workQueue_;
};

}  // namespace brenlow3

// The objects of the component layer: each wraps one object of the C++ API
// (MessageList, Board, Queue, Solver) and serves its interface.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>

#include "brenlow3/board.hpp"
#include "brenlow3/message_list.hpp"
#include "brenlow3/queue.hpp"
#include "brenlow3/solve.hpp"
#include "brenlow3/solver.hpp"
#include "component/object_base.hpp"

namespace brenlow3::component::detail {

// A reference to a message list that a board or a solver holds.
class MessageListObject final : public ObjectBase<_MessageList> {
public:
    explicit MessageListObject(std::shared_ptr<MessageList> list);

    Status Count(std::int32_t* count) override;
    Status Item(std::int32_t index, char* buffer, std::int32_t capacity,
                std::int32_t* length) override;
    Status Key(std::int32_t index, char* buffer, std::int32_t capacity,
               std::int32_t* length) override;
    Status Add(const char* key, std::int32_t keyLength, const char* text,
               std::int32_t textLength) override;

    const std::shared_ptr<MessageList>& List() const noexcept { return list_; }

private:
    std::shared_ptr<MessageList> list_;
};

// Hands out `list` as a new object in `*out` (null when there is no list).
Status HandOutList(const std::shared_ptr<MessageList>& list, _MessageList** out);
// The list behind `list`, which must be null or an object of this library.
bool TakeList(_MessageList* list, std::shared_ptr<MessageList>& taken);

class BoardObject final : public ObjectBase<_Board> {
public:
    BoardObject();

    Status GetSized(Bool16* value) override;
    Status SetSized(Bool16 value) override;
    Status GetMessages(_MessageList** list) override;
    Status SetMessages(_MessageList* list) override;
    Status GetFailFlag(Bool16* value) override;
    Status SetFailFlag(Bool16 value) override;
    Status GetValue(std::int32_t y, std::int32_t x, char* buffer, std::int32_t capacity,
                    std::int32_t* length) override;
    Status SetValue(std::int32_t y, std::int32_t x, const char* text, std::int32_t length) override;
    Status SizeOfX(std::int32_t* value) override;
    Status SizeOfY(std::int32_t* value) override;
    Status Size(std::int32_t y, std::int32_t x) override;
    Status Resize(std::int32_t y, std::int32_t x) override;
    Status WriteMessage(const char* text, std::int32_t length) override;
    Status Import(_Board* newBoard) override;

private:
    Board board_;
};

class QueueObject final : public ObjectBase<_Queue> {
public:
    QueueObject();

    Status LoadQ(std::int32_t y, std::int32_t x) override;
    Status MoveQ(std::int32_t y, std::int32_t x) override;
    Status AccessQ(Coord* head) override;
    Status RemoveQ(std::int32_t y, std::int32_t x) override;
    Status FindQ(std::int32_t y, std::int32_t x, std::int32_t* position) override;
    Status Size(std::int32_t* value) override;
    Status Export(Coord* buffer, std::int32_t capacity, std::int32_t* length) override;
    Status Import(_Queue* newQ) override;

private:
    Queue queue_;
};

class SolverObject final : public ObjectBase<_Solver> {
public:
    SolverObject();

    Status GetKillFlag(Bool16* value) override;
    Status SetKillFlag(Bool16 value) override;
    Status GetMessages(_MessageList** list) override;
    Status SetMessages(_MessageList* list) override;
    Status GetPFlag(Bool16* value) override;
    Status SetPFlag(Bool16 value) override;
    Status GetKillOnFirstError(Bool16* value) override;
    Status SetKillOnFirstError(Bool16 value) override;
#define BRENLOW3_SOLVER_STATISTIC(type, name)  \
    Status Get##name(type* value) override; \
    Status Set##name(type value) override;
    BRENLOW3_STATISTICS_FIELDS(BRENLOW3_SOLVER_STATISTIC)
#undef BRENLOW3_SOLVER_STATISTIC
    Status SolveBoard(const char* inBoardFile, const char* outBoardFile, const char* outProbFile,
                      Bool16 validateFlag) override;
    Status Cancel() override;

private:
    Solver solver_;
    // The cancellation of the run in progress; Cancel may come from any thread.
    std::mutex cancelMutex_;
    std::stop_source cancel_{std::nostopstate};
};

// A solve run in memory (brenlow3::Solve) and the result it handed back.
class AnalysisObject final : public ObjectBase<_Analysis> {
public:
    AnalysisObject();

    Status Solve(const char* data, std::int64_t length, Bool16 validateFlag,
                 const char* boardName) override;
    Status Cancel() override;
    Status SizeOfX(std::int32_t* value) override;
    Status SizeOfY(std::int32_t* value) override;
    Status Marks(std::uint8_t* buffer, std::int64_t capacity, std::int64_t* length) override;
    Status Counts(std::int64_t* buffer, std::int64_t capacity, std::int64_t* length) override;
    Status KeyPoints(KeyPointCell* buffer, std::int64_t capacity, std::int64_t* length) override;
    Status SolvedBoard(char* buffer, std::int64_t capacity, std::int64_t* length) override;
    Status GetStatistics(RunStatistics* statistics) override;
    Status GetMessages(_MessageList** list) override;

private:
    // What the last run found: all of it after a success; after a failure
    // the counts (when it got past the first listing), the statistics and
    // the messages so far.
    SolveResult result_;
    bool succeeded_ = false;
    std::shared_ptr<MessageList> messages_;
    std::string solvedBytes_;  // the solved board's file bytes, made at the first read
    bool solvedMade_ = false;
    // The cancellation of the run in progress; Cancel may come from any thread.
    std::mutex cancelMutex_;
    std::stop_source cancel_{std::nostopstate};
};

// Whole-file writes through brenlow3::OutputFile.
class OutputWriterObject final : public ObjectBase<_OutputWriter> {
public:
    OutputWriterObject();

    Status Write(const char* path, std::int32_t pathLength, const char* content,
                 std::int64_t contentLength) override;
};

}  // namespace brenlow3::component::detail

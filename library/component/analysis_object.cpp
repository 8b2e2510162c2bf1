// The in-memory solve behind _Analysis: the board's bytes become a Board,
// brenlow3::Solve runs it, and the result is kept for the reads, which copy
// its parts out as plain arrays.
#include <algorithm>
#include <cstring>
#include <limits>
#include <string_view>

#include "component/objects.hpp"
#include "solver/solve_in_memory.hpp"

namespace brenlow3::component::detail {

namespace {

// Copies `count` elements out by the array convention: the count to
// `*length`, at most `capacity` of them to `buffer`.
template <class T, class Source>
Status CopyArray(std::size_t count, Source&& element, T* buffer, std::int64_t capacity,
                 std::int64_t* length) {
    if (!length) return kNullPointer;
    if (capacity < 0) return kInvalidArgument;
    if (capacity > 0 && !buffer) return kNullPointer;
    *length = static_cast<std::int64_t>(count);
    // With 5 elements and a capacity of 3, `*length` gets 5 and the first 3 are written, so the
    // caller learns how much room it needs. A capacity of 0 with a null buffer asks for the length
    // alone.
    const std::size_t copied = std::min(count, static_cast<std::size_t>(capacity));
    for (std::size_t i = 0; i < copied; ++i) buffer[i] = element(i);
    return kOk;
}

}  // namespace

AnalysisObject::AnalysisObject() : ObjectBase(kAnalysisInterfaceId) {}

// Runs one solve in the calling thread. The reads then serve either the full result or, when the
// solve throws, the part found so far. A null `boardName` leaves the name that SolveOptions starts
// with.
Status AnalysisObject::Solve(const char* data, std::int64_t length, Bool16 validateFlag,
                             const char* boardName) {
    // Cleared before the arguments are checked, so that a refused call leaves nothing of the run
    // before it to be read.
    result_ = SolveResult();
    succeeded_ = false;
    messages_.reset();
    solvedBytes_.clear();
    solvedMade_ = false;
    if (length < 0) return Fail(kInvalidArgument, "a board of a negative length");
    if (length > 0 && !data) return Fail(kNullPointer, "null pointer for the board's bytes");
    SolveOptions options;
    options.Validate = FromBool16(validateFlag);
    if (boardName) options.BoardName = boardName;
    {
        // Each run gets a new source, since a stop once requested cannot be taken back. The lock
        // is let go before the solve starts, or Cancel would have to wait for the very run it is
        // to stop.
        std::lock_guard lock(cancelMutex_);
        cancel_ = std::stop_source();
        options.Cancellation = cancel_.get_token();
    }
    const Status status = Guard([&] {
        const Board board = Board::FromCsv(
            std::string_view(data ? data : "", static_cast<std::size_t>(length)), options.BoardName);
        // When SolveInMemory throws, its return value never reaches `result_`, so the findings are
        // taken from `partial`. A board that FromCsv refuses throws before this point and leaves
        // the result empty, with no message list.
        SolveResult partial;
        try {
            result_ = brenlow3::detail::SolveInMemory(board, options, &partial);
        } catch (...) {
            result_ = std::move(partial);
            messages_ = std::make_shared<MessageList>(std::move(result_.Messages));
            throw;
        }
        messages_ = std::make_shared<MessageList>(std::move(result_.Messages));
        succeeded_ = true;
        return kOk;
    });
    // With no stop state left, a Cancel that comes after the run finds nothing to stop.
    std::lock_guard lock(cancelMutex_);
    cancel_ = std::stop_source(std::nostopstate);
    return status;
}

// Only asks for the stop and does not wait for the run to end; kOk also when no run is in
// progress.
Status AnalysisObject::Cancel() {
    std::lock_guard lock(cancelMutex_);
    if (cancel_.stop_possible()) cancel_.request_stop();
    return kOk;
}

Status AnalysisObject::SizeOfX(std::int32_t* value) {
    return Out(value, result_.Counts.Columns());
}

Status AnalysisObject::SizeOfY(std::int32_t* value) {
    return Out(value, result_.Counts.Rows());
}

Status AnalysisObject::Marks(std::uint8_t* buffer, std::int64_t capacity, std::int64_t* length) {
    const std::vector<CellMark>& marks = result_.Marks.Values();
    const Status status = CopyArray(
        marks.size(), [&](std::size_t i) { return static_cast<std::uint8_t>(marks[i]); }, buffer,
        capacity, length);
    return Failed(status) ? Fail(status, "unusable buffer for the marks") : status;
}

Status AnalysisObject::Counts(std::int64_t* buffer, std::int64_t capacity, std::int64_t* length) {
    const std::vector<std::int64_t>& counts = result_.Counts.Values();
    const Status status = CopyArray(
        counts.size(), [&](std::size_t i) { return counts[i]; }, buffer, capacity, length);
    return Failed(status) ? Fail(status, "unusable buffer for the counts") : status;
}

Status AnalysisObject::KeyPoints(KeyPointCell* buffer, std::int64_t capacity, std::int64_t* length) {
    const std::vector<KeyPoint>& keys = result_.KeyPoints;
    const Status status = CopyArray(
        keys.size(),
        [&](std::size_t i) { return KeyPointCell{keys[i].Row, keys[i].Column, keys[i].Count}; },
        buffer, capacity, length);
    return Failed(status) ? Fail(status, "unusable buffer for the key points") : status;
}

Status AnalysisObject::SolvedBoard(char* buffer, std::int64_t capacity, std::int64_t* length) {
    return Guard([&] {
        // Kept after the first read, so that asking for the length and then filling a buffer
        // builds the text once. The flag is set last: if ToCsv throws, the next read tries again.
        // After a failed run the bytes are empty and the length is 0.
        if (!solvedMade_) {
            solvedBytes_ = succeeded_ ? result_.SolvedBoard.ToCsv() : std::string();
            solvedMade_ = true;
        }
        const Status status = CopyArray(
            solvedBytes_.size(), [&](std::size_t i) { return solvedBytes_[i]; }, buffer, capacity,
            length);
        return Failed(status) ? Fail(status, "unusable buffer for the solved board") : status;
    });
}

Status AnalysisObject::GetStatistics(RunStatistics* statistics) {
    if (!statistics) return Fail(kNullPointer, "null pointer for a result");
    *statistics = result_.Stats;
    return kOk;
}

Status AnalysisObject::GetMessages(_MessageList** list) {
    if (!list) return Fail(kNullPointer, "null pointer for a result");
    *list = nullptr;
    // The messages were moved out of `result_` into a shared list, so a list handed out here
    // outlives the next Solve, which only drops this object's hold on it.
    return Guard([&] { return HandOutList(messages_, list); });
}

}  // namespace brenlow3::component::detail

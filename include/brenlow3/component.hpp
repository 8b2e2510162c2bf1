// The component layer of the Brenlow3 library: the classes Solver, Board and
// Queue published as reference-counted objects behind abstract interfaces,
// created by class identifier through a C entry of the shared library.
//
// A client that loads libbrenlow3.so at run time needs this header only: it
// resolves the two entries below by name, and everything else is reached
// through the interfaces' virtual slots. No exception and no type of the
// library's own crosses the boundary. Every operation gives a Status; on a
// failure the object keeps the failure's text, which ErrorText hands out.
//
// Conventions of every interface:
// - Booleans are 16-bit values: true is -1 (kTrue16), any nonzero value counts
//   as true.
// - A text the library hands out is copied into a buffer of the caller's:
//   `capacity` bytes at `buffer` (which may be null when capacity is 0); the
//   text's full length goes to `*length`, and at most `capacity` bytes are
//   copied, without a terminating NUL. TextOf() below wraps the two calls.
// - Cell texts, message texts and keys are passed as (data, length) and may
//   hold any byte; paths and identifiers are NUL-terminated.
// - An object handed out through an out pointer carries one reference for the
//   caller, who gives it back with Release. Ref<T> below does that.
// - The identifiers are UUID texts, with or without braces, in any case.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "brenlow3/export.hpp"
#include "brenlow3/statistics.hpp"

namespace brenlow3::component {

using Status = std::int32_t;
using Bool16 = std::int16_t;

inline constexpr Bool16 kTrue16 = -1;
inline constexpr Bool16 kFalse16 = 0;

constexpr Bool16 ToBool16(bool value) noexcept { return value ? kTrue16 : kFalse16; }
constexpr bool FromBool16(Bool16 value) noexcept { return value != 0; }

// Status codes. Negative values are failures.
inline constexpr Status kOk = 0;
inline constexpr Status kFalse = 1;  // success, answering "no"
inline constexpr Status kNotImplemented = static_cast<Status>(0x80004001u);
inline constexpr Status kNoInterface = static_cast<Status>(0x80004002u);
inline constexpr Status kNullPointer = static_cast<Status>(0x80004003u);
inline constexpr Status kUnexpected = static_cast<Status>(0x8000FFFFu);
inline constexpr Status kOutOfMemory = static_cast<Status>(0x8007000Eu);
inline constexpr Status kInvalidArgument = static_cast<Status>(0x80070057u);
inline constexpr Status kClassNotAvailable = static_cast<Status>(0x80040111u);
// The library's own failures (brenlow3::ErrorKind); a MemoryError is
// kOutOfMemory and an ArgumentError kInvalidArgument, with the error's text.
inline constexpr Status kFileError = static_cast<Status>(0x80040201u);
inline constexpr Status kOverflowError = static_cast<Status>(0x80040202u);
inline constexpr Status kConversionError = static_cast<Status>(0x80040203u);
inline constexpr Status kSubscriptError = static_cast<Status>(0x80040204u);
inline constexpr Status kCancelledError = static_cast<Status>(0x80040205u);
inline constexpr Status kCapacityError = static_cast<Status>(0x80040206u);

constexpr bool Succeeded(Status status) noexcept { return status >= 0; }
constexpr bool Failed(Status status) noexcept { return status < 0; }

// Class identifiers.
inline constexpr char kSolverClassId[] = "{CE2CCCC5-D20D-482E-AA1B-ECE2CACABB38}";
inline constexpr char kBoardClassId[] = "{6BE6EE38-643E-4F3A-8F82-BE10BCBE07FB}";
inline constexpr char kQueueClassId[] = "{0D4F3914-BAB0-4BED-801F-DEC13A00261A}";
inline constexpr char kAnalysisClassId[] = "{3FE134B3-AD5D-4042-B55F-AF35CFD59A1E}";
inline constexpr char kOutputWriterClassId[] = "{9A41C2D7-5E3B-4F86-B0C4-7D12E8A6F359}";

// Interface identifiers.
inline constexpr char kObjectInterfaceId[] = "{B8560DF0-1F12-430E-A1B0-6C67D9F5C5DA}";
inline constexpr char kSolverInterfaceId[] = "{0E631DBB-4738-48F2-8441-678E7723AAD3}";
inline constexpr char kBoardInterfaceId[] = "{C88E02F2-852D-461C-BE18-181363E4CCEE}";
inline constexpr char kQueueInterfaceId[] = "{FD16EA17-7843-4F7A-8007-45B16663DAEF}";
inline constexpr char kMessageListInterfaceId[] = "{13E8DA81-9BE3-45B1-8C14-D36ABB74AE6D}";
inline constexpr char kAnalysisInterfaceId[] = "{6FBA0042-B58B-46D4-BD4A-F0D497FA01CD}";
inline constexpr char kOutputWriterInterfaceId[] = "{E73B5C18-2A9F-4D61-8E05-C4B9F2D7A684}";

// What every object offers. An object answers QueryInterface for
// kObjectInterfaceId and for the identifier of its own interface.
class _Object {
public:
    virtual Status QueryInterface(const char* interfaceId, void** object) = 0;
    virtual std::uint32_t AddRef() = 0;
    virtual std::uint32_t Release() = 0;
    // Text of the latest failed operation on this object; empty when none failed.
    virtual Status ErrorText(char* buffer, std::int32_t capacity, std::int32_t* length) = 0;

protected:
    ~_Object() = default;
};

// The keyed message list of a board or a solver, shared by reference: what is
// appended through it lands in the list of its holder.
class _MessageList : public _Object {
public:
    virtual Status Count(std::int32_t* count) = 0;
    // Entry and key at 1-based `index`; kSubscriptError outside 1..Count.
    virtual Status Item(std::int32_t index, char* buffer, std::int32_t capacity,
                        std::int32_t* length) = 0;
    virtual Status Key(std::int32_t index, char* buffer, std::int32_t capacity,
                       std::int32_t* length) = 0;
    virtual Status Add(const char* key, std::int32_t keyLength, const char* text,
                       std::int32_t textLength) = 0;

protected:
    ~_MessageList() = default;
};

// A board: cell texts, message list and the flags Sized and FailFlag.
class _Board : public _Object {
public:
    virtual Status GetSized(Bool16* value) = 0;
    virtual Status SetSized(Bool16 value) = 0;
    // The board's own list (null before Size or Import); Set replaces the
    // reference with a list handed out by this library, or with none.
    virtual Status GetMessages(_MessageList** list) = 0;
    virtual Status SetMessages(_MessageList* list) = 0;
    virtual Status GetFailFlag(Bool16* value) = 0;
    virtual Status SetFailFlag(Bool16 value) = 0;
    virtual Status GetValue(std::int32_t y, std::int32_t x, char* buffer, std::int32_t capacity,
                            std::int32_t* length) = 0;
    virtual Status SetValue(std::int32_t y, std::int32_t x, const char* text,
                            std::int32_t length) = 0;
    virtual Status SizeOfX(std::int32_t* value) = 0;
    virtual Status SizeOfY(std::int32_t* value) = 0;
    virtual Status Size(std::int32_t y, std::int32_t x) = 0;
    virtual Status Resize(std::int32_t y, std::int32_t x) = 0;
    virtual Status WriteMessage(const char* text, std::int32_t length) = 0;
    // `newBoard` must be a board of this library.
    virtual Status Import(_Board* newBoard) = 0;

protected:
    ~_Board() = default;
};

struct Coord {
    std::int32_t Y = 0;
    std::int32_t X = 0;
};

// The ordered coordinate queue.
class _Queue : public _Object {
public:
    virtual Status LoadQ(std::int32_t y, std::int32_t x) = 0;
    virtual Status MoveQ(std::int32_t y, std::int32_t x) = 0;
    virtual Status AccessQ(Coord* head) = 0;
    virtual Status RemoveQ(std::int32_t y, std::int32_t x) = 0;
    virtual Status FindQ(std::int32_t y, std::int32_t x, std::int32_t* position) = 0;
    virtual Status Size(std::int32_t* value) = 0;
    // The whole array, placeholder and end mark included: its element count
    // goes to `*length` (-1 for a queue without an array), and at most
    // `capacity` elements are copied to `buffer`.
    virtual Status Export(Coord* buffer, std::int32_t capacity, std::int32_t* length) = 0;
    // `newQ` must be a queue of this library.
    virtual Status Import(_Queue* newQ) = 0;

protected:
    ~_Queue() = default;
};

// The solver: one SolveBoard call is one solve run; the statistics of the
// last run are its properties.
class _Solver : public _Object {
public:
    virtual Status GetKillFlag(Bool16* value) = 0;
    virtual Status SetKillFlag(Bool16 value) = 0;
    // Null before the first run.
    virtual Status GetMessages(_MessageList** list) = 0;
    virtual Status SetMessages(_MessageList* list) = 0;
    virtual Status GetPFlag(Bool16* value) = 0;
    virtual Status SetPFlag(Bool16 value) = 0;
    virtual Status GetKillOnFirstError(Bool16* value) = 0;
    virtual Status SetKillOnFirstError(Bool16 value) = 0;
    // The statistics of the last run: a Get and a Set for each field of
    // brenlow3::Statistics, in the order of BRENLOW3_STATISTICS_FIELDS
    // (GetCCounter, SetCCounter, GetKPCounter, ...).
#define BRENLOW3_SOLVER_STATISTIC(type, name)      \
    virtual Status Get##name(type* value) = 0; \
    virtual Status Set##name(type value) = 0;
    BRENLOW3_STATISTICS_FIELDS(BRENLOW3_SOLVER_STATISTIC)
#undef BRENLOW3_SOLVER_STATISTIC
    // One solve run; on a failure the statistics stay as the run left them
    // and ErrorText names the file and what failed.
    virtual Status SolveBoard(const char* inBoardFile, const char* outBoardFile,
                              const char* outProbFile, Bool16 validateFlag) = 0;
    // Asks the run in progress, from any thread, to stop: SolveBoard then
    // ends with kCancelledError. No effect when no run is in progress.
    virtual Status Cancel() = 0;

protected:
    ~_Solver() = default;
};

// How a cell came to its state at the end of a run, as _Analysis::Marks
// gives it: one byte a cell, the codes of brenlow3::CellMark.
inline constexpr std::uint8_t kMarkGiven = 0;      // not "?" on the input
inline constexpr std::uint8_t kMarkUnknown = 1;    // "?" and still unknown
inline constexpr std::uint8_t kMarkMine = 2;       // a mine by the first deduction pass
inline constexpr std::uint8_t kMarkSafe = 3;       // safe by the first deduction pass
inline constexpr std::uint8_t kMarkGuessMine = 4;  // a mine placed by the search, or deduced after it
inline constexpr std::uint8_t kMarkGuessSafe = 5;  // safe after a placement of the search
inline constexpr std::uint8_t kMarkConflict = 6;   // a cell of the first contradiction

// A key point of the run's last listing.
struct KeyPointCell {
    std::int32_t Y = 0;      // from 0
    std::int32_t X = 0;      // from 0
    std::int32_t Count = 0;  // its combination count in that listing
};

// The statistics of one run, the _Solver properties of the same names.
using RunStatistics = brenlow3::Statistics;

// A solve run on a board held in memory, and everything it found: the mark
// of every cell (deduced apart from guessed), the combination counts of the
// first listing, the key points of the last listing, the statistics and the
// messages. No file is read or written.
//
// Solve and the reads run on one thread at a time; Cancel may come from any
// thread. The arrays follow the text convention with 64-bit counts: the
// element count goes to `*length` and at most `capacity` elements are copied
// to `buffer` (null when capacity is 0). Cells are in reading order, row by
// row, SizeOfY rows of SizeOfX cells (the board's shape, as a run's output
// files have it).
class _Analysis : public _Object {
public:
    // Solves the board in `length` bytes at `data`, read exactly as a board
    // file is read (line ends, fields, width and limits); validation mode when
    // `validateFlag`. `boardName` (NUL-terminated, may be null) names the
    // board in failure texts. On success the reads below describe this run.
    // On a failure (kCancelledError for a cancel) ErrorText says what failed,
    // where and with what text, and the reads give what the run found before
    // it, as a run from files leaves its count file and statistics: the
    // counts (and the shape) once the first listing was made, else no cells;
    // the statistics as the failure left them; the messages so far; no
    // marks, key points or solved board.
    virtual Status Solve(const char* data, std::int64_t length, Bool16 validateFlag,
                         const char* boardName) = 0;
    // Asks the run in progress, from any thread, to stop: Solve then ends
    // with kCancelledError. No effect when no run is in progress.
    virtual Status Cancel() = 0;
    virtual Status SizeOfX(std::int32_t* value) = 0;
    virtual Status SizeOfY(std::int32_t* value) = 0;
    // A byte a cell: kMarkGiven ... kMarkConflict.
    virtual Status Marks(std::uint8_t* buffer, std::int64_t capacity, std::int64_t* length) = 0;
    // A count a cell: each numbered cell's combination count after the first
    // deduction, 0 for every other cell (the run's count file).
    virtual Status Counts(std::int64_t* buffer, std::int64_t capacity, std::int64_t* length) = 0;
    // The key points of the last listing, in reading order.
    virtual Status KeyPoints(KeyPointCell* buffer, std::int64_t capacity, std::int64_t* length) = 0;
    // The solved board as the bytes of its board file (fields joined by ",",
    // every line ended by CR LF).
    virtual Status SolvedBoard(char* buffer, std::int64_t capacity, std::int64_t* length) = 0;
    virtual Status GetStatistics(RunStatistics* statistics) = 0;
    // The run's messages, in order; null before the first run.
    virtual Status GetMessages(_MessageList** list) = 0;

protected:
    ~_Analysis() = default;
};

// Writes a file whole, the way the library writes its own outputs
// (brenlow3::OutputFile): symbolic links followed and kept, devices and pipes
// written directly, the permission bits and the hard links of the old file
// kept, and a regular file never left half-written. The path is (data,
// length) bytes, without a NUL in it; the content may hold any byte. On a
// failure (kFileError for one of the file) ErrorText names the file and says
// what failed.
class _OutputWriter : public _Object {
public:
    virtual Status Write(const char* path, std::int32_t pathLength, const char* content,
                         std::int64_t contentLength) = 0;

protected:
    ~_OutputWriter() = default;
};

// The entries of the shared library, by name and type.
using CreateObjectEntry = Status (*)(const char* classId, const char* interfaceId, void** object);
using CanUnloadNowEntry = Status (*)();
inline constexpr char kCreateObjectEntryName[] = "Brenlow3CreateObject";
inline constexpr char kCanUnloadNowEntryName[] = "Brenlow3CanUnloadNow";

// Holds one reference to an object and gives it back when it goes.
template <class T>
class Ref {
public:
    Ref() noexcept = default;
    // Takes over the reference that `object` carries.
    explicit Ref(T* object) noexcept : object_(object) {}
    Ref(const Ref& other) noexcept : object_(other.object_) {
        if (object_) object_->AddRef();
    }
    Ref(Ref&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    Ref& operator=(Ref other) noexcept {
        std::swap(object_, other.object_);
        return *this;
    }
    ~Ref() { reset(); }

    void reset() noexcept {
        if (T* object = std::exchange(object_, nullptr)) object->Release();
    }
    T* get() const noexcept { return object_; }
    T* operator->() const noexcept { return object_; }
    explicit operator bool() const noexcept { return object_ != nullptr; }
    // For an out pointer: drops the object held and gives the slot.
    T** put() noexcept {
        reset();
        return &object_;
    }
    void** put_void() noexcept { return reinterpret_cast<void**>(put()); }

private:
    T* object_ = nullptr;
};

// Runs a text-giving operation twice, for the length and for the bytes:
//   std::string text; Status s = TextOf(text, [&](char* b, std::int32_t c, std::int32_t* n) {
//       return board->GetValue(0, 0, b, c, n); });
template <class Read>
Status TextOf(std::string& text, Read&& read) {
    std::int32_t length = 0;
    Status status = read(nullptr, 0, &length);
    if (Failed(status)) return status;
    text.assign(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
    if (length > 0) {
        std::int32_t again = 0;
        status = read(text.data(), length, &again);
        if (Failed(status)) return status;
        if (again < length) text.resize(static_cast<std::size_t>(again > 0 ? again : 0));
    }
    return status;
}

// The text of an object's latest failure.
template <class T>
std::string ErrorTextOf(T* object) {
    std::string text;
    if (object) {
        TextOf(text, [&](char* b, std::int32_t c, std::int32_t* n) {
            return object->ErrorText(b, c, n);
        });
    }
    return text;
}

}  // namespace brenlow3::component

extern "C" {
// Creates a new object of the class `classId` and hands out its interface
// `interfaceId` with one reference. kClassNotAvailable for an unknown class,
// kNoInterface for an interface the class does not have, kInvalidArgument for
// an identifier that is not a UUID text; `*object` is null on every failure.
BRENLOW3_API brenlow3::component::Status Brenlow3CreateObject(const char* classId,
                                                              const char* interfaceId,
                                                              void** object);
// kOk when no object of the library is alive (the library may be unloaded),
// kFalse otherwise.
BRENLOW3_API brenlow3::component::Status Brenlow3CanUnloadNow();
}

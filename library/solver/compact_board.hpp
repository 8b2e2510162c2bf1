// The board a solve run works on, held compactly and changed in place.
//
// Every cell is one small code: blank (a blank or "N" cell: the two behave
// alike everywhere), unknown, mine, or numbered. The grid has a frame of
// outside cells around it, so that the eight neighbours of any board cell are
// at fixed offsets. Numbered cells are named by their cell.
//
// A numbered cell's state is 16 bits of its own: its place in the table of
// pass outcomes, which is its number's class, its neighbours on the board and
// its census (mines and unknowns around it), kept up to date as cells
// change, and a few flags. A text of one digit 0..8, as nearly every
// numbered cell holds, is its class; any other text, with its two readings
// of the number, is kept aside in reading order. With the census the board
// keeps whether the deduction pass has something to do at a cell (its active
// cells), so the pass never looks at cells whose neighbourhood did not
// change. The combination counts of the listing are brought up to date only
// for the cells whose census changed since the last listing.
//
// So a cell takes four bytes (code, state, listing class), whatever it holds;
// the arrays are zeroed by the system as they are first touched, so that the
// state and listing class of cells that are not numbered cost nothing.
//
// Changes can be recorded on a trail; Undo goes back to a mark, so a search
// can try a placement and drop it without copying the board.
#pragma once

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "solver/index_set.hpp"

namespace brenlow3::detail {

enum class CellCode : std::uint8_t { Blank, Unknown, Mine, Numbered, Outside };

// What examining a numbered cell in the deduction pass does, on its census.
// The outcomes after Settled are those that change a cell or write a message.
enum class PassOutcome : std::uint8_t {
    Undecided,      // stays queued
    Settled,        // leaves the queue, nothing changes
    UnknownsSafe,   // its unknown neighbours become safe
    UnknownsMines,  // its unknown neighbours become mines
    BoardPosition,  // contradiction: more mines than neighbours
    OtherCalcs,     // contradiction: too few mines and unknowns
    Surrounded,     // contradiction: more mines than its number
};

// How a key-point listing sees a numbered cell.
inline constexpr std::uint8_t kNoCount = 0;        // count 0
inline constexpr std::uint8_t kContradicted = 71;  // count 0 and a message
inline constexpr std::uint8_t kBuckets = 72;       // counts 1..70 in between

// Why a key point's whole-text number cannot be read.
enum class KeyNumberStatus : std::uint8_t { Ok, NotANumber, Overflow };

// A numbered cell whose text is not a single digit 0..8.
struct OddNumbered {
    std::int32_t cell = 0;
    std::uint32_t textBegin = 0;  // its text in the board's odd texts, up to the next one's
    std::int16_t whole = 0;       // the whole text read as a number, when KeyStatus() is Ok
    // KeyNumberStatus in the low two bits, kLeadingOverflows when the
    // leading reading does not fit 16 bits.
    std::uint8_t readings = 0;

    static constexpr std::uint8_t kLeadingOverflows = 4;
    KeyNumberStatus KeyStatus() const noexcept { return static_cast<KeyNumberStatus>(readings & 3); }
    bool NumberOverflows() const noexcept { return (readings & kLeadingOverflows) != 0; }
};

// The bits of a numbered cell's state. The low bits are its place in the
// outcome table: (class * 9 + neighbours on the board) * 81 + mines * 9 +
// unknowns, so that a change of a neighbour adds a constant to it.
inline constexpr std::uint16_t kCensusMask = 0x1FFF;
inline constexpr std::uint16_t kOddText = 0x2000;    // its text is kept aside
inline constexpr std::uint16_t kActiveBit = 0x4000;  // it is one of the active cells
inline constexpr std::uint16_t kSeen = 0x8000;       // met once while a member list is tidied
inline constexpr int kClassStep = 729;             // a number class's share of the state

// A zero-filled array whose memory the system zeroes as it is first touched
// (calloc of a large size maps fresh pages), so untouched parts cost nothing.
template <typename T>
class ZeroedArray {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    void Reset(std::size_t size) {
        bytes_.reset();
        bytes_.reset(static_cast<T*>(std::calloc(size == 0 ? 1 : size, sizeof(T))));
        if (!bytes_) {
            throw std::bad_alloc();
        }
    }
    T& operator[](std::size_t i) noexcept { return bytes_.get()[i]; }
    const T* data() const noexcept { return bytes_.get(); }
    const T& operator[](std::size_t i) const noexcept { return bytes_.get()[i]; }

private:
    struct Free {
        void operator()(T* p) const noexcept { std::free(p); }
    };
    std::unique_ptr<T, Free> bytes_;
};

// The reason text of a contradiction outcome.
std::string_view ReasonText(PassOutcome outcome);

class CompactBoard {
public:
    struct Mark {
        std::size_t changes = 0;
        std::size_t messages = 0;
    };

    // Sizes the board; every cell blank. A loader then sets the codes and
    // numbered cells row by row, in reading order, and prepares each row
    // once the row below it is set.
    void Reset(std::int32_t rows, std::int32_t columns);
    std::int32_t CellAt(std::int32_t y, std::int32_t x) const noexcept {
        return (y + 1) * stride_ + x + 1;
    }
    // Where a loader sets the cells that are not numbered and the numbered
    // cells of one digit 0..8, cell by cell: their codes, and for a
    // numbered cell the digit times kClassStep as its state (the state of
    // any other cell is 0). It then adds those numbered cells to the count.
    CellCode* InitialCodes() noexcept { return codes_.data(); }
    std::uint16_t* InitialStates() noexcept { return &state_[0]; }
    void AddNumberedCount(std::int32_t count) noexcept { numbered_ += count; }
    // A numbered cell of any other text; `number` is its leading reading
    // (0 when it does not fit), `whole` and `readings` as OddNumbered holds
    // them.
    void AddOddNumbered(std::int32_t cell, std::string_view text, std::int32_t number,
                        std::int16_t whole, std::uint8_t readings);
    // Takes the census of the numbered cells of row y, whose neighbours are
    // all set.
    void PrepareRow(std::int32_t y);
    // Once every row is set and prepared.
    void EndLoading();

    std::int32_t Rows() const noexcept { return rows_; }
    std::int32_t Columns() const noexcept { return columns_; }
    // The distance between a cell and the one below it.
    std::int32_t Stride() const noexcept { return stride_; }
    std::int32_t RowOf(std::int32_t cell) const noexcept { return cell / stride_ - 1; }
    std::int32_t ColumnOf(std::int32_t cell) const noexcept { return cell % stride_ - 1; }
    CellCode Code(std::int32_t cell) const noexcept {
        return codes_[static_cast<std::size_t>(cell)];
    }
    std::int32_t NumberedCount() const noexcept { return numbered_; }

    // A numbered cell's text, a byte at least.
    std::string_view Text(std::int32_t cell) const noexcept;
    // How its whole text reads as a number, and that number when Ok.
    KeyNumberStatus KeyStatus(std::int32_t cell) const noexcept;
    std::int16_t KeyNumber(std::int32_t cell) const noexcept;
    // The numbered cells of other texts than one digit 0..8, in reading
    // order, and the text of the k-th.
    const std::vector<OddNumbered>& OddCells() const noexcept { return odd_; }
    std::string_view OddText(std::size_t k) const noexcept {
        const std::size_t begin = odd_[k].textBegin;
        const std::size_t end = k + 1 < odd_.size() ? odd_[k + 1].textBegin : oddTexts_.size();
        return std::string_view(oddTexts_).substr(begin, end - begin);
    }
    // The sizes of every numbered cell's text summed.
    std::size_t NumberedTextBytes() const noexcept {
        return static_cast<std::size_t>(numbered_) - odd_.size() + oddTexts_.size();
    }
    // A numbered cell's state (its census, class and flags).
    std::uint16_t State(std::int32_t cell) const noexcept {
        return state_[static_cast<std::size_t>(cell)];
    }

    // Every cell's state and listing class, in grid order (those of cells
    // that are not numbered mean nothing).
    const std::uint16_t* States() const noexcept { return state_.data(); }
    const std::uint8_t* ListingClasses() const noexcept { return bucket_.data(); }

    // The neighbour of a board cell in direction 1..8 (clockwise from the
    // upper left); it may be an outside cell of the frame.
    std::int32_t Neighbour(std::int32_t cell, std::int32_t direction) const noexcept {
        return cell + offsets_[static_cast<std::size_t>(direction)];
    }

    // The neighbours of a board cell whose code is `code`, as bits: bit
    // 4 * r + c for the neighbour in row r and column c of the 3 x 3 square
    // around the cell (never bits 3, 5, 7 or 11), found without a branch.
    unsigned Around(std::int32_t cell, CellCode code) const noexcept;
    static constexpr unsigned kAroundBits = 0x757;
    // The same for the numbered neighbours (which never change), from a bit
    // a cell that is only read once the board is loaded.
    unsigned NumberedAround(std::int32_t cell) const noexcept {
        const auto bits = [this](std::int32_t i) {
            std::uint64_t word = 0;
            std::memcpy(&word, numberedBits_.data() + (i >> 3), sizeof word);
            return static_cast<unsigned>(word >> (i & 7));
        };
        return (bits(cell - stride_ - 1) & 7U) | ((bits(cell - 1) & 5U) << 4) |
               ((bits(cell + stride_ - 1) & 7U) << 8);
    }
    // The cell of a neighbour named by its bit.
    std::int32_t AroundCell(std::int32_t cell, unsigned bit) const noexcept {
        return cell + around_[bit];
    }

    // Records the changes that follow on the trail, or stops recording.
    void Record(bool on) noexcept { recording_ = on; }
    // Changes an unknown cell to blank or mine, or back.
    void Change(std::int32_t cell, CellCode code);

    // The census of a numbered cell now, its neighbours on the board and the
    // class of its number (0..8 those numbers, 9 negative, 10 above 8).
    std::int32_t Mines(std::int32_t cell) const noexcept { return Census(cell) % 81 / 9; }
    std::int32_t Unknowns(std::int32_t cell) const noexcept { return Census(cell) % 9; }
    std::int32_t Valid(std::int32_t cell) const noexcept { return Census(cell) / 81 % 9; }
    std::int32_t ClassOf(std::int32_t cell) const noexcept { return Census(cell) / kClassStep; }
    // The outcome of examining a numbered cell (solver/deduction_rules.hpp).
    inline PassOutcome OutcomeAt(std::int32_t cell) const noexcept;
    // The next numbered cell whose outcome changes a cell or writes a message,
    // going round from `from` in grid order (which is reading order), or
    // IndexSet::kNone.
    std::int32_t NextActive(std::int32_t from) const noexcept { return active_.NextCyclic(from); }
    const IndexSet& Active() const noexcept { return active_; }

    // Brings the counts of the cells whose census changed up to date.
    void UpdateListing();
    // The members of a listing class (counts 1..70, kContradicted), each
    // once, in no order, as of the last UpdateListing.
    const std::vector<std::int32_t>& Members(std::uint8_t bucket);
    // A numbered cell's listing class as of the last UpdateListing: its
    // count, or kContradicted.
    std::uint8_t ListingClass(std::int32_t cell) const noexcept {
        return bucket_[static_cast<std::size_t>(cell)];
    }
    // The combination count text of a numbered cell as of the last
    // UpdateListing, as the count file holds it.
    std::string_view CountText(std::int32_t cell) const noexcept;
    // The sizes of every numbered cell's CountText summed.
    std::size_t CountTextBytes() const noexcept {
        return static_cast<std::size_t>(numbered_) + twoDigitCounts_;
    }

    // A contradiction message: the numbered cell it names and its reason,
    // written out as text only when the run hands its messages over.
    struct Message {
        std::int32_t cell = 0;
        std::string_view reason;
    };
    const std::vector<Message>& Messages() const noexcept { return messages_; }
    void WriteMessage(std::int32_t cell, std::string_view reason) {
        messages_.push_back(Message{cell, reason});
    }
    std::string MessageText(const Message& message) const;
    // Every cell's code, the frame included, in grid order (and some
    // outside cells after it).
    const std::vector<CellCode>& Codes() const noexcept { return codes_; }
    // The first numbered cell in reading order (there is one), once the
    // board is loaded.
    std::int32_t FirstNumbered() const noexcept;
    // Calls f(cell) for every numbered cell in reading order, once the board
    // is loaded.
    template <typename F>
    void ForEachNumbered(F&& f) const;

    Mark Here() const noexcept { return Mark{changes_.size(), messages_.size()}; }
    void Undo(Mark mark);
    // Forgets the trail: the changes so far are kept for good.
    void Commit() noexcept { changes_.clear(); }

private:
    struct TrailEntry {
        std::int32_t cell;
        CellCode old;
    };

    std::int32_t Census(std::int32_t cell) const noexcept {
        return state_[static_cast<std::size_t>(cell)] & kCensusMask;
    }
    void Apply(std::int32_t cell, CellCode from, CellCode to);
    void MoveToBucket(std::int32_t cell, std::uint8_t bucket);
    // Drops the cells that left a member list and the repeats in it.
    void Tidy(std::uint8_t bucket);
    std::size_t OddIndex(std::int32_t cell) const noexcept;

    std::int32_t rows_ = 0;
    std::int32_t columns_ = 0;
    std::int32_t stride_ = 0;
    std::array<std::int32_t, 9> offsets_{};
    std::array<std::int32_t, 12> around_{};  // the offsets of Around's bits
    std::int32_t numbered_ = 0;
    std::vector<CellCode> codes_;
    ZeroedArray<std::uint16_t> state_;  // numbered cells: census, class and flags
    ZeroedArray<std::uint8_t> bucket_;  // numbered cells: listing class at the last update
    ZeroedArray<std::uint8_t> numberedBits_;  // bit i of byte j: cell 8 * j + i is numbered
    std::vector<OddNumbered> odd_;
    std::string oddTexts_;  // the texts of odd_, one after another
    std::size_t twoDigitCounts_ = 0;  // numbered cells whose count is 10 or more
    IndexSet active_;
    // Per listing class: its members, and cells that have left it or come
    // back to it since it was last tidied (so a move costs a push), and how
    // many members it has.
    std::array<std::vector<std::int32_t>, kBuckets> buckets_;
    std::array<std::size_t, kBuckets> bucketSizes_{};
    // Cells changed since the last listing (a bit a cell): the counts of
    // the numbered cells around them are out of date.
    IndexSet changed_;
    std::int32_t changedCount_ = 0;
    bool allStale_ = false;  // every count is out of date (changed_ then empty)
    std::vector<Message> messages_;
    std::vector<TrailEntry> changes_;
    bool recording_ = false;
};

// Bit i: whether codes[i] is a numbered cell, for the 64 codes from `codes`.
std::uint64_t NumberedMask64(const CellCode* codes) noexcept;

template <typename F>
void CompactBoard::ForEachNumbered(F&& f) const {
    // The codes are held to a whole number of 64-code blocks.
    for (std::size_t block = 0; block < codes_.size(); block += 64) {
        std::uint64_t mask = 0;
        std::memcpy(&mask, numberedBits_.data() + block / 8, sizeof mask);
        while (mask != 0) {
            f(static_cast<std::int32_t>(block + static_cast<std::size_t>(__builtin_ctzll(mask))));
            mask &= mask - 1;
        }
    }
}

}  // namespace brenlow3::detail

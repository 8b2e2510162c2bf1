// The board a solve run works on, held compactly and changed in place.
//
// Every cell is one small code: blank (a blank or "N" cell: the two behave
// alike everywhere), unknown, mine, or numbered. The grid has a frame of
// outside cells around it, so that the eight neighbours of any board cell are
// at fixed offsets. Numbered cells never change; their text is kept in the
// input file's bytes, their two readings of the number are taken once at
// loading. Each numbered cell keeps its census (mines and unknowns around
// it) up to date as cells change, and with it whether the deduction pass has
// something to do there (its active cells), so the pass never looks at cells
// whose neighbourhood did not change. What a change touches (codes, census,
// where each cell's outcomes lie, which cells are active) is held cell by
// cell in grid order, so the cells around a change lie close together. The combination counts of the listing
// are brought up to date only for the cells whose census changed since the
// last listing.
//
// Changes can be recorded on a trail; Undo goes back to a mark, so a search
// can try a placement and drop it without copying the board.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "board/delimiters.hpp"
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

struct NumberedCell {
    std::int32_t cell = 0;             // index in the framed grid
    std::uint32_t textOffset = 0;      // the cell's text in the input bytes, up to the next delimiter
    std::int32_t bucketPosition = -1;  // place in its bucket's member list
    std::int16_t number = 0;           // leading reading (pass, counts)
    // How the whole text reads as a number (searches): KeyNumberStatus in
    // the low two bits, kLeadingOverflows when the leading reading does not
    // fit 16 bits.
    std::uint8_t readings = 0;
    std::uint8_t bucket = kNoCount;    // listing class at the last update

    static constexpr std::uint8_t kLeadingOverflows = 4;
    KeyNumberStatus KeyStatus() const noexcept { return static_cast<KeyNumberStatus>(readings & 3); }
    bool NumberOverflows() const noexcept { return (readings & kLeadingOverflows) != 0; }
};
static_assert(sizeof(NumberedCell) == 16);

// The reason text of a contradiction outcome.
std::string_view ReasonText(PassOutcome outcome);

class CompactBoard {
public:
    struct Mark {
        std::size_t changes = 0;
        std::size_t messages = 0;
    };

    // Sizes the board; every cell blank. Set the codes and add the numbered
    // cells in row-major order, then Prepare.
    void Reset(std::int32_t rows, std::int32_t columns, std::size_t numbered);
    std::int32_t CellAt(std::int32_t y, std::int32_t x) const noexcept {
        return (y + 1) * stride_ + x + 1;
    }
    void SetInitialCode(std::int32_t cell, CellCode code) {
        codes_[static_cast<std::size_t>(cell)] = code;
    }
    // `textSize`: the bytes of its text.
    void AddNumbered(const NumberedCell& numbered, std::size_t textSize) {
        numberedTextBytes_ += textSize;
        codes_[static_cast<std::size_t>(numbered.cell)] = CellCode::Numbered;
        numbered_.push_back(numbered);
    }
    // Once every numbered cell is added: where each block's numbered cells
    // begin among them (Prepare does this itself).
    void EndNumbered();
    // Room for `most` numbered cells and one spare, which a loader fills in
    // place in reading order (setting their codes itself, PrepareNumbered
    // as it goes); KeepNumbered then keeps the first `count`, whose texts
    // take `textBytes`, and ends them as EndNumbered does.
    NumberedCell* NumberedSlots(std::size_t most);
    void KeepNumbered(std::size_t count, std::size_t textBytes);
    // Takes over the bytes the numbered cells' texts point into.
    void AdoptText(std::string text) noexcept { text_ = std::move(text); }
    // Takes every census, outcome and count from the cells as loaded.
    void Prepare();
    // The same in steps, so that a loader can take the census of a row's
    // numbered cells as soon as the rows around it are set: BeginPrepare
    // once, then PrepareNumbered over the numbered cells in order (from
    // the first one not yet prepared up to `end`).
    void BeginPrepare();
    void PrepareNumbered(std::int32_t end);
    // The sizes of the numbered cells' texts summed, over those prepared.
    std::size_t NumberedTextBytes() const noexcept { return numberedTextBytes_; }

    std::int32_t Rows() const noexcept { return rows_; }
    std::int32_t Columns() const noexcept { return columns_; }
    std::int32_t RowOf(std::int32_t cell) const noexcept { return cell / stride_ - 1; }
    std::int32_t ColumnOf(std::int32_t cell) const noexcept { return cell % stride_ - 1; }
    CellCode Code(std::int32_t cell) const noexcept {
        return codes_[static_cast<std::size_t>(cell)];
    }
    // A numbered cell's text: a byte at least, up to the next delimiter.
    std::string_view Text(const NumberedCell& numbered) const noexcept {
        const char* const begin = text_.data() + numbered.textOffset;
        const char* const last = text_.data() + text_.size();
        const char* end = begin + 1;
        while (end != last && !IsDelimiter(*end)) {
            ++end;
        }
        return std::string_view(begin, static_cast<std::size_t>(end - begin));
    }
    // The whole text read as a number, when KeyStatus() is Ok.
    std::int16_t KeyNumber(const NumberedCell& numbered) const noexcept;
    // The neighbours of numbered cell `index` on the board.
    std::int32_t Valid(std::int32_t index) const noexcept {
        return (meta_[static_cast<std::size_t>(Numbered(index).cell)] & 0x7F) % kOutcomeRowClasses;
    }

    std::int32_t NumberedCount() const noexcept {
        return static_cast<std::int32_t>(numbered_.size());
    }
    const NumberedCell& Numbered(std::int32_t index) const noexcept {
        return numbered_[static_cast<std::size_t>(index)];
    }
    // Index of the numbered cell at `cell`, or -1: the numbered cells before
    // its block of 64 cells and those before it within the block.
    std::int32_t NumberedAt(std::int32_t cell) const noexcept;

    // The neighbour of a board cell in direction 1..8 (clockwise from the
    // upper left); it may be an outside cell of the frame.
    std::int32_t Neighbour(std::int32_t cell, std::int32_t direction) const noexcept {
        return cell + offsets_[static_cast<std::size_t>(direction)];
    }

    // Records the changes that follow on the trail, or stops recording.
    void Record(bool on) noexcept { recording_ = on; }
    // Changes an unknown cell to blank or mine, or back.
    void Change(std::int32_t cell, CellCode code);

    // The census of numbered cell `index` now.
    std::int32_t Mines(std::int32_t index) const noexcept {
        return census_[static_cast<std::size_t>(Numbered(index).cell)] & 0x0F;
    }
    std::int32_t Unknowns(std::int32_t index) const noexcept {
        return census_[static_cast<std::size_t>(Numbered(index).cell)] >> 4;
    }
    // The outcome of examining the numbered cell at `cell`.
    PassOutcome OutcomeAt(std::int32_t cell) const noexcept;
    // The cells of numbered cells whose outcome changes a cell or writes a
    // message (grid order is reading order).
    const IndexSet& Active() const noexcept { return active_; }

    // Brings the counts of the cells whose census changed up to date.
    void UpdateListing();
    // Members of a listing class (counts 1..70, kContradicted), in no
    // order, as of the last UpdateListing.
    const std::vector<std::int32_t>& Bucket(std::uint8_t bucket) const noexcept {
        return buckets_[bucket];
    }
    // The combination count text of a numbered cell as of the last
    // UpdateListing, as the count file holds it.
    std::string_view CountText(std::int32_t index) const noexcept;
    // The sizes of every numbered cell's CountText summed.
    std::size_t CountTextBytes() const noexcept {
        return numbered_.size() + twoDigitCounts_;
    }

    const std::vector<std::string>& Messages() const noexcept { return messages_; }
    // The numbered cell each message names, in the same order.
    const std::vector<std::int32_t>& MessageCells() const noexcept { return messageCells_; }
    void WriteMessage(std::string text, std::int32_t cell) {
        messages_.push_back(std::move(text));
        messageCells_.push_back(cell);
    }
    // Every cell's code, the frame included, in grid order.
    const std::vector<CellCode>& Codes() const noexcept { return codes_; }

    Mark Here() const noexcept { return Mark{changes_.size(), messages_.size()}; }
    void Undo(Mark mark);
    // Forgets the trail: the changes so far are kept for good.
    void Commit() noexcept { changes_.clear(); }

private:
    struct TrailEntry {
        std::int32_t cell;
        CellCode old;
    };

    void Apply(std::int32_t cell, CellCode from, CellCode to);
    void MoveToBucket(std::int32_t index, std::uint8_t bucket);

    std::int32_t rows_ = 0;
    std::int32_t columns_ = 0;
    std::int32_t stride_ = 0;
    std::array<std::int32_t, 9> offsets_{};
    std::string text_;
    std::vector<CellCode> codes_;
    std::vector<std::uint8_t> census_;       // numbered cells: mines | unknowns << 4
    // Numbered cells: their row of the outcome table (times kOutcomeRowStep)
    // in the low seven bits, kStale when their count is out of date.
    std::vector<std::uint8_t> meta_;
    static constexpr std::uint8_t kStale = 0x80;
    // A row of the outcome table per number class and neighbours on the
    // board (0..8): class * 9 + neighbours.
    static constexpr int kOutcomeRowClasses = 9;
    std::int32_t prepared_ = 0;           // numbered cells prepared so far
    std::size_t numberedTextBytes_ = 0;
    std::size_t twoDigitCounts_ = 0;  // numbered cells whose count is 10 or more
    // Per block of 64 cells of the grid: the numbered cells before it. The
    // codes are held to a whole number of blocks (the rest outside cells).
    std::vector<std::uint32_t> blockNumbered_;
    static constexpr std::int32_t kBlock = 64;
    std::vector<NumberedCell> numbered_;
    IndexSet active_;
    std::array<std::vector<std::int32_t>, kBuckets> buckets_;
    std::vector<std::int32_t> stale_;  // cells of numbered cells whose count is out of date
    bool allStale_ = false;            // every count is out of date (stale_ then empty)
    std::vector<std::string> messages_;
    std::vector<std::int32_t> messageCells_;
    std::vector<TrailEntry> changes_;
    bool recording_ = false;
};

}  // namespace brenlow3::detail

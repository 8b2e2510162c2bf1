// The board a solve run works on, held compactly and changed in place.
//
// Every cell is one small code: blank (a blank or "N" cell: the two behave
// alike everywhere), unknown, mine, or numbered. Numbered cells never change;
// their text is kept in the input file's bytes, their two readings of the
// number are taken once at loading. Each numbered cell keeps its census
// (mines and unknowns around it) up to date as cells change, and from it the
// outcome the deduction pass would give it and its combination count, so that
// neither the pass nor a listing of the key points has to look at cells whose
// neighbourhood did not change.
//
// Changes are recorded on a trail; Undo goes back to a mark, so a search can
// try a placement and drop it without copying the board.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "solver/index_set.hpp"

namespace brenlow3::detail {

enum class CellCode : std::uint8_t { Blank, Unknown, Mine, Numbered };

// What examining a numbered cell in the deduction pass does, on its census.
enum class PassOutcome : std::uint8_t {
    Undecided,       // stays queued
    Settled,         // leaves the queue, nothing changes
    UnknownsSafe,    // its unknown neighbours become safe
    UnknownsMines,   // its unknown neighbours become mines
    BoardPosition,   // contradiction: more mines than neighbours
    OtherCalcs,      // contradiction: too few mines and unknowns
    Surrounded,      // contradiction: more mines than its number
};

// How a key-point listing sees a numbered cell.
inline constexpr std::uint8_t kNoCount = 0;         // count 0
inline constexpr std::uint8_t kContradicted = 71;   // count 0 and a message
inline constexpr std::uint8_t kBuckets = 72;        // counts 1..70 in between

// Why a key point's whole-text number cannot be read.
enum class KeyNumberStatus : std::uint8_t { Ok, NotANumber, Overflow };

struct NumberedCell {
    std::int32_t cell = 0;            // y * columns + x
    std::uint32_t textOffset = 0;     // the cell's text in the input bytes
    std::uint32_t textLength = 0;
    std::int16_t number = 0;          // leading reading (pass, counts)
    std::int16_t keyNumber = 0;       // whole-text reading (searches)
    bool numberOverflows = false;     // the leading reading does not fit 16 bits
    KeyNumberStatus keyStatus = KeyNumberStatus::Ok;
    std::uint8_t valid = 0;           // neighbours on the board
    std::uint8_t mines = 0;           // mine neighbours now
    std::uint8_t unknowns = 0;        // unknown neighbours now
    std::uint8_t bucket = kNoCount;   // listing class now
    std::int32_t bucketPosition = -1; // place in its bucket's member list
};

// The reason text of a contradiction outcome.
std::string_view ReasonText(PassOutcome outcome);

class CompactBoard {
public:
    struct Mark {
        std::size_t changes = 0;
        std::size_t messages = 0;
    };

    // Sizes the board; every cell blank. Call AddNumbered for the numbered
    // cells in row-major order, set the other codes, then Prepare.
    void Reset(std::int32_t rows, std::int32_t columns, std::string text);
    // Takes over the bytes the numbered cells' texts point into.
    void AdoptText(std::string text) noexcept { text_ = std::move(text); }
    void SetInitialCode(std::int32_t cell, CellCode code) { codes_[static_cast<std::size_t>(cell)] = code; }
    void AddNumbered(const NumberedCell& numbered);
    // Takes every census and outcome from the cells as loaded.
    void Prepare();

    std::int32_t Rows() const noexcept { return rows_; }
    std::int32_t Columns() const noexcept { return columns_; }
    CellCode Code(std::int32_t cell) const noexcept { return codes_[static_cast<std::size_t>(cell)]; }
    std::string_view Text(const NumberedCell& numbered) const noexcept {
        return std::string_view(text_).substr(numbered.textOffset, numbered.textLength);
    }

    std::int32_t NumberedCount() const noexcept { return static_cast<std::int32_t>(numbered_.size()); }
    const NumberedCell& Numbered(std::int32_t index) const noexcept {
        return numbered_[static_cast<std::size_t>(index)];
    }
    // Index of the numbered cell at `cell`, or -1.
    std::int32_t NumberedAt(std::int32_t cell) const noexcept {
        return numberedIndex_[static_cast<std::size_t>(cell)];
    }

    // The neighbour of `cell` in direction 1..8 (clockwise from the upper
    // left), or -1 off the board.
    std::int32_t Neighbour(std::int32_t cell, std::int32_t direction) const noexcept;

    // Changes an unknown cell to blank or mine, or back (recorded on the trail).
    void Change(std::int32_t cell, CellCode code);

    PassOutcome Outcome(std::int32_t index) const noexcept;
    // Numbered cells whose outcome changes or contradicts something.
    const IndexSet& Active() const noexcept { return active_; }

    // Members of a listing class (counts 1..70, kContradicted), in no order.
    const std::vector<std::int32_t>& Bucket(std::uint8_t bucket) const noexcept {
        return buckets_[bucket];
    }
    // The combination count text of a numbered cell now, as the count file holds it.
    std::string_view CountText(std::int32_t index) const noexcept;

    const std::vector<std::string>& Messages() const noexcept { return messages_; }
    void WriteMessage(std::string text) { messages_.push_back(std::move(text)); }

    Mark Here() const noexcept { return Mark{changes_.size(), messages_.size()}; }
    void Undo(Mark mark);
    // Forgets the trail (the changes so far are kept for good).
    void Commit() noexcept { changes_.clear(); }

private:
    struct Change_ {
        std::int32_t cell;
        CellCode old;
    };

    void Apply(std::int32_t cell, CellCode from, CellCode to);
    void Refresh(std::int32_t index);
    void MoveToBucket(std::int32_t index, std::uint8_t bucket);

    std::int32_t rows_ = 0;
    std::int32_t columns_ = 0;
    std::string text_;
    std::vector<CellCode> codes_;
    std::vector<std::int32_t> numberedIndex_;
    std::vector<NumberedCell> numbered_;
    IndexSet active_;
    std::array<std::vector<std::int32_t>, kBuckets> buckets_;
    std::vector<std::string> messages_;
    std::vector<Change_> changes_;
};

}  // namespace brenlow3::detail

// Board: one state of a board of the hidden-mine puzzle. A rectangle of cell
// texts, the list of contradiction messages found on this state, and the flags
// Sized and FailFlag. Boards are never copied implicitly: Import makes a deep
// copy of another board. A board moved from is as a new one: never sized, no
// message list, FailFlag false; its cell operations fail with SubscriptError.
//
// The largest board is the one a solve run holds: (rows + 2) x (columns + 2)
// at most 2^28 cells; Size and Resize fail beyond it with a CapacityError, and
// with a MemoryError when memory runs out.
//
// A board is made from memory as from a file (FromCsv, FromRows) and written
// back in a board file's bytes (ToCsv, WriteCsv). It is a range of rows, each
// a range of cell texts:
//   for (const auto row : board) for (const std::string& text : row) ...
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <iterator>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "brenlow3/export.hpp"
#include "brenlow3/message_list.hpp"

namespace brenlow3 {

class BRENLOW3_API Board {
public:
    Board() = default;
    Board(const Board&) = delete;
    Board& operator=(const Board&) = delete;
    Board(Board&& other) noexcept;
    Board& operator=(Board&& other) noexcept;

    [[nodiscard]] bool Sized() const noexcept { return sized_; }
    void Sized(bool value) noexcept { sized_ = value; }

    // The message list itself, shared by reference; null until Size or Import.
    [[nodiscard]] const std::shared_ptr<MessageList>& Messages() const noexcept { return messages_; }
    void Messages(std::shared_ptr<MessageList> list) noexcept { messages_ = std::move(list); }

    [[nodiscard]] bool FailFlag() const noexcept { return failFlag_; }
    void FailFlag(bool value) noexcept { failFlag_ = value; }

    // Text of cell (y, x); SubscriptError outside the bounds or on a board never sized.
    // The reference stays valid until the cell is written (Value with a new
    // text) or the cells are made anew: Size, Resize, Import, a move from or
    // into this board, or its end. Copy the text to keep it longer.
    [[nodiscard]] const std::string& Value(std::int32_t y, std::int32_t x) const;
    // Stores a copy of `newValue` in cell (y, x); same failures as the read.
    void Value(std::int32_t y, std::int32_t x, std::string newValue);

    // Largest valid column and row index; SubscriptError on a board never sized.
    [[nodiscard]] std::int32_t SizeOfX() const;
    [[nodiscard]] std::int32_t SizeOfY() const;

    // Makes the cells anew, rows 0..y and columns 0..x, all "", with a new
    // empty message list; FailFlag keeps its value. SubscriptError for a
    // negative bound, CapacityError beyond the largest board; the board is
    // unchanged after a failure.
    void Size(std::int32_t y, std::int32_t x);
    // Changes the column bound to x, keeping the texts inside both bounds;
    // y must equal SizeOfY(), else SubscriptError. The same failures as Size.
    void Resize(std::int32_t y, std::int32_t x);

    // Appends `text` to the message list under the key "1", "2", ...
    void WriteMessage(const std::string& text);

    // Makes this board a deep copy of `newBoard`: cells, FailFlag and the
    // messages (into a new list of its own). `newBoard` is left unchanged.
    void Import(const Board& newBoard);

    // Number of messages, 0 when the board has no list.
    [[nodiscard]] std::int32_t MessageCount() const noexcept { return messages_ ? messages_->Count() : 0; }

    // --- From memory and back ---

    // The board a board file holding exactly `text` gives (ReadBoardFile):
    // the same line ends (CR LF, lone CR, lone LF), fields, shape (as wide
    // as the line with the most fields, at least two columns), limits and
    // failures. Failures name `name`, or no file when it is empty.
    [[nodiscard]] static Board FromCsv(std::string_view text, const std::string& name = {});
    // The board of `rows`, row by row, each a list of cell texts: the board
    // FromCsv gives for the rows joined by "," and ended by CR LF, so as wide
    // as the longest row and at least two columns, the cells a short row
    // lacks blank. No rows is the empty board file's FileError; a text
    // holding ",", CR or LF (which a board file cannot hold in a cell) is a
    // ConversionError naming the cell.
    [[nodiscard]] static Board FromRows(const std::vector<std::vector<std::string>>& rows);

    // The board in the bytes of a board file: each row's texts joined by ","
    // and ended by CR LF, every text as it stands. FromCsv of them gives this
    // board again (for a board of two columns or more whose texts hold no
    // ",", CR or LF). A board never sized gives "".
    [[nodiscard]] std::string ToCsv() const;
    // The same bytes written to `out`.
    void WriteCsv(std::ostream& out) const;

    // --- Rows and cells as ranges ---

    // Rows and columns (0 for a board never sized).
    [[nodiscard]] std::int32_t RowCount() const noexcept { return sizeOfY_ + 1; }
    [[nodiscard]] std::int32_t ColumnCount() const noexcept { return sizeOfX_ + 1; }

    // One row: its cell texts, left to right. Valid as long as Value's reference.
    using Row = std::span<const std::string>;
    // Row `y`; SubscriptError outside 0..RowCount()-1.
    [[nodiscard]] Row RowAt(std::int32_t y) const;

    class RowIterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using iterator_concept = std::random_access_iterator_tag;
        using value_type = Row;
        using difference_type = std::ptrdiff_t;
        using reference = Row;
        using pointer = void;

        RowIterator() = default;
        RowIterator(const std::string* first, std::size_t width) noexcept : at_(first), width_(width) {}
        Row operator*() const noexcept { return Row(at_, width_); }
        Row operator[](difference_type n) const noexcept { return *(*this + n); }
        RowIterator& operator++() noexcept { at_ += width_; return *this; }
        RowIterator operator++(int) noexcept { RowIterator old = *this; ++*this; return old; }
        RowIterator& operator--() noexcept { at_ -= width_; return *this; }
        RowIterator operator--(int) noexcept { RowIterator old = *this; --*this; return old; }
        RowIterator& operator+=(difference_type n) noexcept { at_ += n * static_cast<difference_type>(width_); return *this; }
        RowIterator& operator-=(difference_type n) noexcept { return *this += -n; }
        friend RowIterator operator+(RowIterator i, difference_type n) noexcept { return i += n; }
        friend RowIterator operator+(difference_type n, RowIterator i) noexcept { return i += n; }
        friend RowIterator operator-(RowIterator i, difference_type n) noexcept { return i -= n; }
        friend difference_type operator-(const RowIterator& a, const RowIterator& b) noexcept {
            return a.width_ == 0 ? 0 : (a.at_ - b.at_) / static_cast<difference_type>(a.width_);
        }
        friend bool operator==(const RowIterator& a, const RowIterator& b) noexcept { return a.at_ == b.at_; }
        friend auto operator<=>(const RowIterator& a, const RowIterator& b) noexcept { return a.at_ <=> b.at_; }

    private:
        const std::string* at_ = nullptr;
        std::size_t width_ = 0;
    };

    // The rows, top to bottom; none for a board never sized.
    [[nodiscard]] RowIterator begin() const noexcept;
    [[nodiscard]] RowIterator end() const noexcept;

private:
    void CheckCell(std::int32_t y, std::int32_t x) const;

    bool sized_ = false;
    std::shared_ptr<MessageList> messages_;
    bool failFlag_ = false;
    std::int32_t sizeOfY_ = -1;
    std::int32_t sizeOfX_ = -1;
    std::vector<std::string> cells_;  // row-major, (sizeOfY_+1) * (sizeOfX_+1)
};

}  // namespace brenlow3

/*
 * Keeps a board as one row-by-row block of cell texts with inclusive upper bounds, where a bound
 * of -1 means there are no cells. Size must come first: it makes the cells and the message list
 * that Resize, the cell accessors and WriteMessage rely on. Text output goes through one row
 * writer shared by ToCsv and WriteCsv. Input from rows takes the opposite path, being turned into
 * CSV text and parsed by FromCsv, so it meets the same limits as a board file.
 */
#include "brenlow3/board.hpp"

#include <new>
#include <ostream>
#include <utility>

#include "board/board_limits.hpp"
#include "brenlow3/errors.hpp"

namespace brenlow3 {

namespace {

SubscriptError OutOfRange(std::int32_t y, std::int32_t x) {
    // The cell is named from 1, as messages name cells.
    return limits::CellOutsideFailure(y, x);
}

// Room for the cells of rows 0..y and columns 0..x: a board larger than a
// solve run holds fails as it fails there, and memory that runs out is a
// MemoryError.
std::vector<std::string> CellsFor(std::int32_t y, std::int32_t x) {
    // Widened before adding 1, because a bound of 2^31 - 1 would overflow in 32 bits.
    const std::int64_t rows = std::int64_t{y} + 1;
    const std::int64_t columns = std::int64_t{x} + 1;
    if (limits::TooManyCells(rows, columns)) {
        throw limits::CellsFailure(rows, columns);
    }
    try {
        return std::vector<std::string>(static_cast<std::size_t>(rows * columns));
    } catch (const std::bad_alloc&) {
        throw MemoryError("out of memory for a board of " + limits::RowsAndColumns(rows, columns));
    }
}

}  // namespace

// Leaves the source as a board without cells: with both bounds at -1, CheckCell rejects every cell
// there and SizeOfX and SizeOfY throw.
Board::Board(Board&& other) noexcept
    : sized_(std::exchange(other.sized_, false)),
      messages_(std::move(other.messages_)),
      failFlag_(std::exchange(other.failFlag_, false)),
      sizeOfY_(std::exchange(other.sizeOfY_, -1)),
      sizeOfX_(std::exchange(other.sizeOfX_, -1)),
      cells_(std::move(other.cells_)) {
    other.messages_.reset();
    other.cells_.clear();
}

Board& Board::operator=(Board&& other) noexcept {
    // Without this test, moving a board onto itself would reach the reset and clear below and lose
    // its messages and cells.
    if (this != &other) {
        sized_ = std::exchange(other.sized_, false);
        messages_ = std::move(other.messages_);
        other.messages_.reset();
        failFlag_ = std::exchange(other.failFlag_, false);
        sizeOfY_ = std::exchange(other.sizeOfY_, -1);
        sizeOfX_ = std::exchange(other.sizeOfX_, -1);
        cells_ = std::move(other.cells_);
        other.cells_.clear();
    }
    return *this;
}

void Board::CheckCell(std::int32_t y, std::int32_t x) const {
    if (y < 0 || y > sizeOfY_ || x < 0 || x > sizeOfX_) {
        throw OutOfRange(y, x);
    }
}

const std::string& Board::Value(std::int32_t y, std::int32_t x) const {
    CheckCell(y, x);
    // A row takes sizeOfX_ + 1 places, as the bound is inclusive: with sizeOfX_ = 3, cell (1, 2)
    // is at 1 * 4 + 2 = 6.
    return cells_[static_cast<std::size_t>(y) * (static_cast<std::size_t>(sizeOfX_) + 1) +
                  static_cast<std::size_t>(x)];
}

void Board::Value(std::int32_t y, std::int32_t x, std::string newValue) {
    CheckCell(y, x);
    cells_[static_cast<std::size_t>(y) * (static_cast<std::size_t>(sizeOfX_) + 1) +
           static_cast<std::size_t>(x)] = std::move(newValue);
}

std::int32_t Board::SizeOfX() const {
    if (sizeOfX_ < 0) {
        throw SubscriptError("the board has no cells");
    }
    return sizeOfX_;
}

std::int32_t Board::SizeOfY() const {
    if (sizeOfY_ < 0) {
        throw SubscriptError("the board has no cells");
    }
    return sizeOfY_;
}

void Board::Size(std::int32_t y, std::int32_t x) {
    if (y < 0 || x < 0) {
        throw SubscriptError("board bounds " + std::to_string(y) + "," + std::to_string(x) +
                             " are negative");
    }
    // Made before any member changes, so a board that is too large or runs out of memory leaves
    // the old cells and bounds in place.
    std::vector<std::string> cells = CellsFor(y, x);
    cells_ = std::move(cells);
    sizeOfY_ = y;
    sizeOfX_ = x;
    messages_ = std::make_shared<MessageList>();
    sized_ = true;
}

// Changes the column bound and keeps the messages. Columns beyond a smaller bound are dropped, and
// added ones hold empty texts. The row bound is passed only to be checked against the present one.
void Board::Resize(std::int32_t y, std::int32_t x) {
    if (sizeOfY_ < 0 || y != sizeOfY_) {
        throw SubscriptError("the row bound of a board cannot change");
    }
    if (x < 0) {
        throw SubscriptError("board bounds " + std::to_string(y) + "," + std::to_string(x) +
                             " are negative");
    }
    std::vector<std::string> cells = CellsFor(y, x);
    const std::size_t rows = static_cast<std::size_t>(sizeOfY_) + 1;
    const std::size_t oldWidth = static_cast<std::size_t>(sizeOfX_) + 1;
    const std::size_t newWidth = static_cast<std::size_t>(x) + 1;
    const std::size_t kept = std::min(oldWidth, newWidth);
    for (std::size_t r = 0; r < rows; ++r) {
        for (std::size_t c = 0; c < kept; ++c) {
            // Cells move one by one because the row width is part of each index: going from 2 to 3
            // columns, cell (1, 0) moves from index 2 to index 3.
            cells[r * newWidth + c] = std::move(cells_[r * oldWidth + c]);
        }
    }
    cells_ = std::move(cells);
    sizeOfX_ = x;
    sized_ = true;
}

void Board::WriteMessage(const std::string& text) {
    if (!messages_) {
        throw SubscriptError("the board has no message list");
    }
    // The key is the message's position counted from 1, so the third message gets "3".
    messages_->Add(std::to_string(messages_->Count() + 1), text);
}

void Board::Import(const Board& newBoard) {
    // A source without cells throws here or in the next line's argument, before this board is
    // changed.
    const std::int32_t rows = newBoard.SizeOfY();
    Size(rows, newBoard.SizeOfX());
    for (std::int32_t i = 0; i <= rows; ++i) {
        const std::int32_t columns = newBoard.SizeOfX();
        for (std::int32_t j = 0; j <= columns; ++j) {
            Value(i, j, newBoard.Value(i, j));
        }
    }
    sized_ = true;
    failFlag_ = newBoard.failFlag_;
    messages_ = std::make_shared<MessageList>();
    const std::int32_t count = newBoard.MessageCount();
    for (std::int32_t k = 1; k <= count; ++k) {
        WriteMessage(newBoard.messages_->Item(k));
    }
}

// The rows may differ in length, as the lines of a file may. No rows at all give an empty text,
// which fails as an empty board file does.
Board Board::FromRows(const std::vector<std::vector<std::string>>& rows) {
    std::string text;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const std::vector<std::string>& row = rows[r];
        for (std::size_t c = 0; c < row.size(); ++c) {
            const std::string& cell = row[c];
            // These characters would split the cell into several fields or lines when the text is
            // parsed again.
            if (cell.find_first_of(",\r\n") != std::string::npos) {
                ConversionError error("a cell text holding \",\", CR or LF cannot be a cell of a board file");
                // The position is set only where both indexes plus 1 fit 32 bits.
                if (r < static_cast<std::size_t>(limits::kMaxLines) && c < (std::size_t{1} << 30)) {
                    error.SetCell(static_cast<std::int32_t>(r) + 1, static_cast<std::int32_t>(c) + 1);
                }
                throw error;
            }
            if (c > 0) {
                text.push_back(',');
            }
            text += cell;
        }
        text += "\r\n";
    }
    return FromCsv(text);
}

namespace {

// Needs a width of at least 1, or the outer loop would not advance; the callers ensure it by
// returning early when a bound is negative.
template <typename Out>
void WriteRows(const std::vector<std::string>& cells, std::size_t width, Out&& out) {
    for (std::size_t at = 0; at < cells.size(); at += width) {
        for (std::size_t c = 0; c < width; ++c) {
            if (c > 0) {
                out(std::string_view(","));
            }
            out(std::string_view(cells[at + c]));
        }
        out(std::string_view("\r\n"));
    }
}

}  // namespace

std::string Board::ToCsv() const {
    std::string text;
    if (sizeOfX_ < 0 || sizeOfY_ < 0) {
        return text;
    }
    std::size_t size = 0;
    for (const std::string& cell : cells_) {
        size += cell.size() + 1;
    }
    // One byte per cell was counted for its comma or, in the last column, the CR; this adds one LF
    // per row. Two rows of three one-letter cells need 12 + 2 = 14 bytes.
    text.reserve(size + cells_.size() / (static_cast<std::size_t>(sizeOfX_) + 1));
    WriteRows(cells_, static_cast<std::size_t>(sizeOfX_) + 1, [&](std::string_view part) { text += part; });
    return text;
}

void Board::WriteCsv(std::ostream& out) const {
    if (sizeOfX_ < 0 || sizeOfY_ < 0) {
        return;
    }
    WriteRows(cells_, static_cast<std::size_t>(sizeOfX_) + 1, [&](std::string_view part) {
        out.write(part.data(), static_cast<std::streamsize>(part.size()));
    });
}

Board::Row Board::RowAt(std::int32_t y) const {
    if (y < 0 || y > sizeOfY_ || sizeOfX_ < 0) {
        throw OutOfRange(y, 0);
    }
    const std::size_t width = static_cast<std::size_t>(sizeOfX_) + 1;
    // The row points into cells_ without copying, so Size, Resize or a move from this board leaves
    // it dangling.
    return Row(cells_.data() + static_cast<std::size_t>(y) * width, width);
}

Board::RowIterator Board::begin() const noexcept {
    if (sizeOfX_ < 0 || sizeOfY_ < 0) {
        return RowIterator();
    }
    return RowIterator(cells_.data(), static_cast<std::size_t>(sizeOfX_) + 1);
}

Board::RowIterator Board::end() const noexcept {
    if (sizeOfX_ < 0 || sizeOfY_ < 0) {
        return RowIterator();
    }
    // Points one whole row past the last, since cells_ holds exactly rows times width texts.
    return RowIterator(cells_.data() + cells_.size(), static_cast<std::size_t>(sizeOfX_) + 1);
}

}  // namespace brenlow3

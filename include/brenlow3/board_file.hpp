// Reading and writing board files: comma-separated text, one line per board
// row. A line ends at CR LF, a lone CR or a lone LF; every written line ends
// with CR LF. Fields are taken exactly as they stand: no quoting, no trimming.
//
// Limits, the same for every reader and for a solve run: at most 4 GiB of
// file (CapacityError), 32767 lines (OverflowError) and 2^28 cells with a
// frame of one cell around the board, (rows + 2) x (columns + 2)
// (CapacityError). Each is checked as the file is read, and a file beyond
// one fails as soon as the bytes read pass it, without being read further.
// Memory that runs out while reading is a MemoryError. Every failure names
// the file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "brenlow3/board.hpp"
#include "brenlow3/errors.hpp"
#include "brenlow3/export.hpp"

namespace brenlow3 {

// Where a board is read from: a board file by name, or an open descriptor
// read to its end (standard input, a pipe), named in failures by `Name()`.
class BoardSource {
public:
    explicit BoardSource(std::string path) : name_(std::move(path)) {}
    // A negative descriptor is a FileError naming `name`.
    BoardSource(int descriptor, std::string name) : name_(std::move(name)), descriptor_(descriptor) {
        if (descriptor_ < 0) {
            FileError failure(std::to_string(descriptor_) + " is not a file descriptor to read from (one is 0 or more)");
            failure.SetFile(name_);
            throw failure;
        }
    }
    // Standard input (descriptor 0), named "standard input".
    static BoardSource StandardInput() { return BoardSource(0, "standard input"); }

    BoardSource(const BoardSource&) = default;
    BoardSource& operator=(const BoardSource&) = default;
    // A source moved from names nothing: no name, no descriptor.
    BoardSource(BoardSource&& other) noexcept
        : name_(std::move(other.name_)), descriptor_(std::exchange(other.descriptor_, -1)) {
        other.name_.clear();
    }
    BoardSource& operator=(BoardSource&& other) noexcept {
        if (this != &other) {
            name_ = std::move(other.name_);
            other.name_.clear();
            descriptor_ = std::exchange(other.descriptor_, -1);
        }
        return *this;
    }
    ~BoardSource() = default;

    // The path, or the name of the descriptor.
    const std::string& Name() const noexcept { return name_; }
    bool IsDescriptor() const noexcept { return descriptor_ >= 0; }
    // The descriptor; -1 for a file by name.
    int Descriptor() const noexcept { return descriptor_; }

private:
    std::string name_;
    int descriptor_ = -1;
};

// Reads a board file as a solve run reads it: as many rows as lines, as wide
// as the line with the most fields and never narrower than two columns.
// Throws FileError, OverflowError (more than 32767 lines), CapacityError
// (beyond the cells or the size a solve run holds) or MemoryError. A Board
// holds a string per cell; BoardTexts holds the same board in a few bytes a
// cell.
[[nodiscard]] BRENLOW3_API Board ReadBoardFile(const std::string& path);
// The same from an open descriptor read to its end (standard input, a pipe);
// `name` names it in failures ("standard input"). The descriptor stays open.
[[nodiscard]] BRENLOW3_API Board ReadBoardFile(int descriptor, const std::string& name);

// The cell texts of a board file, read-only and compact: the file's bytes and
// where each field's text begins, 4 bytes a field and 8 a line; the blank
// cells beyond the last field of a line cost nothing. Same shape as
// ReadBoardFile gives: Rows() lines, Columns() the most fields of a line and
// at least 2. Texts are views into the bytes held, valid until this object is
// moved from, assigned to or destroyed.
class BRENLOW3_API BoardTexts {
public:
    BoardTexts() = default;  // no cells: Rows() and Columns() are 0
    BoardTexts(const BoardTexts&) = delete;
    BoardTexts& operator=(const BoardTexts&) = delete;
    BoardTexts(BoardTexts&& other) noexcept;
    BoardTexts& operator=(BoardTexts&& other) noexcept;
    ~BoardTexts() = default;

    // The name the board was read from.
    [[nodiscard]] const std::string& File() const noexcept { return file_; }
    [[nodiscard]] std::int32_t Rows() const noexcept { return rows_; }
    [[nodiscard]] std::int32_t Columns() const noexcept { return columns_; }
    // The fields on line `row`; the cells from there to Columns() are blank.
    // SubscriptError for a row outside 0..Rows()-1.
    [[nodiscard]] std::int32_t FieldCount(std::int32_t row) const;
    // The text of cell (row, column), "" for a blank; SubscriptError outside
    // the board.
    [[nodiscard]] std::string_view Text(std::int32_t row, std::int32_t column) const;

    // Calls f(column, text) for each cell of `row` that a field holds, left
    // to right (columns 0..FieldCount(row)-1); the rest of the row is blank.
    template <typename F>
    void ForEachField(std::int32_t row, F&& f) const {
        const std::int32_t count = FieldCount(row);
        const std::uint32_t* const starts = fieldStart_.data() + rowFirst_[static_cast<std::size_t>(row)];
        for (std::int32_t x = 0; x < count; ++x) {
            f(x, FieldText(starts, x, count));
        }
    }

private:
    friend class BoardTextsBuilder;

    std::string_view FieldText(const std::uint32_t* starts, std::int32_t x, std::int32_t count) const noexcept {
        const std::uint32_t begin = starts[x];
        // The next field begins one past the comma; the last ends at the line end.
        const std::uint32_t end = x + 1 < count ? starts[x + 1] - 1 : starts[count];
        return std::string_view(data_).substr(begin, end - begin);
    }

    std::string file_;
    std::string data_;                   // the file's bytes
    std::int32_t rows_ = 0;
    std::int32_t columns_ = 0;
    std::vector<std::uint32_t> rowFirst_;    // per line: its first entry in fieldStart_
    std::vector<std::uint32_t> fieldStart_;  // per line: each field's start, then the line's end
};

// Reads the board file at `path` into the compact form, in one pass over its
// lines; the same failures as ReadBoardFile.
[[nodiscard]] BRENLOW3_API BoardTexts ReadBoardTexts(const std::string& path);
// The same for an open descriptor (standard input, a pipe), read to its end
// and left open; failures name the input `name`.
[[nodiscard]] BRENLOW3_API BoardTexts ReadBoardTexts(int fd, const std::string& name);

}  // namespace brenlow3

// Sequential access to board files. The reader holds a whole input file and
// hands it out line by line. (The writer is in board/board_file_writer.hpp.)
#pragma once

#include <cstdint>
#include <algorithm>
#include <cstdio>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "board/board_limits.hpp"
#include "brenlow3/board.hpp"
#include "brenlow3/errors.hpp"

namespace brenlow3 {

class BoardFileReader {
public:
    // Reads the file at `path` whole (FileError when it is missing, a folder
    // or unreadable). The limits of a board are checked as the bytes come
    // in, so a file beyond them fails without being read to its end: a file
    // over 4 GiB (CapacityError, a regular file before anything is read) or
    // more cells than a run holds, the frame included (CapacityError). Every
    // failure names the file. Reading stops at the first byte of a 32768th
    // line (PastLastLine()): whoever reads the lines fails there, once the
    // 32767 lines before it are read.
    explicit BoardFileReader(const std::string& path);
    // Reads the open descriptor `fd` (standard input, a pipe) to its end, with
    // the same checks; the descriptor stays open. Failures name the input `name`.
    BoardFileReader(int fd, std::string name);
    // Takes `bytes` as the whole file, with the same checks; failures name
    // `name` (no file when it is empty).
    struct InMemory {};
    BoardFileReader(InMemory, std::string_view bytes, std::string name);
    // The same, taking the bytes over instead of copying them.
    BoardFileReader(InMemory, std::string&& bytes, std::string name);

    // The number of lines, at most 32767 (CountBoardLines counts the
    // 32768th too), and the board's width: the most fields of one of those
    // lines, never less than two.
    std::int32_t Lines() const noexcept { return lines_; }
    std::int32_t Width() const noexcept { return width_; }
    // The fields of those lines together (an empty line has none).
    std::int64_t Fields() const noexcept { return fields_; }
    // How many of those fields are numbered cells (a text other than "M",
    // "?", "N" and the empty text).
    std::int64_t NumberedFields() const noexcept { return numberedFields_; }
    // Whether a 32768th line begins; only its first byte is held.
    bool PastLastLine() const noexcept { return pastLastLine_; }

    const std::string& Path() const noexcept { return path_; }
    bool AtEnd() const noexcept { return position_ >= data_.size(); }
    void Rewind() noexcept { position_ = 0; }
    // The next line without its line end (CR LF, lone CR or lone LF);
    // FileError when the file is already at its end.
    std::string_view ReadLine();
    // The whole file; the lines ReadLine gives point into it.
    const std::string& Data() const noexcept { return data_; }
    // Hands the file's bytes over; the reader is at its end afterwards.
    std::string ReleaseData() noexcept {
        position_ = 0;
        return std::move(data_);
    }

private:
    class ShapeWatch;
    void ReadAll(int fd);
    // Takes the next bytes into the file as read so far; false once a
    // 32768th line begins (nothing after its first byte is taken).
    bool Take(ShapeWatch& shape, const char* bytes, std::size_t size);
    void Finish(ShapeWatch& shape);

    std::string path_;
    std::string data_;
    std::size_t position_ = 0;
    std::int32_t lines_ = 0;
    std::int32_t width_ = 2;
    std::int64_t fields_ = 0;
    std::int64_t numberedFields_ = 0;
    bool pastLastLine_ = false;
};

// Splits a line at every ","; an empty line has no field at all.
void SplitFields(std::string_view line, std::vector<std::string_view>& fields);

}  // namespace brenlow3

namespace brenlow3 {

// Number of lines of the file: a last line without a line end counts, a line
// end at the very end does not start a further line. FileError for an empty
// file. Leaves the reader at the start.
std::int32_t CountBoardLines(BoardFileReader& file);

// Reads every line of `file` into `board` (sized here for `lineCount` lines
// and two columns, widened to the longest line) and calls
// onField(row, column, text) for each field in reading order. OverflowError
// when a 32768th line is about to be read.
template <typename OnField>
void ReadBoardRows(BoardFileReader& file, std::int32_t lineCount, Board& board, OnField&& onField) {
    // A file of more than 32767 lines fails at its 32768th line, so rows beyond
    // 32767 are never filled and need no room.
    constexpr std::int32_t kMaxLines = limits::kMaxLines;
    board.Size(std::min(lineCount, kMaxLines) - 1, 1);
    std::int16_t r = 0;  // the row counter is 16 bits wide
    std::vector<std::string_view> fields;
    while (!file.AtEnd()) {
        if (r == kMaxLines) {
            OverflowError error = limits::LinesFailure();
            error.SetFile(file.Path());
            throw error;
        }
        ++r;
        SplitFields(file.ReadLine(), fields);
        const auto m = static_cast<std::int32_t>(fields.size()) - 1;
        if (board.SizeOfX() < m) {
            board.Resize(board.SizeOfY(), m);
        }
        for (std::int32_t i = 0; i <= m; ++i) {
            const std::string_view field = fields[static_cast<std::size_t>(i)];
            board.Value(r - 1, i, std::string(field));
            onField(static_cast<std::int32_t>(r - 1), i, field);
        }
    }
}

}  // namespace brenlow3

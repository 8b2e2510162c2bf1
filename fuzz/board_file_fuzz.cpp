// Fuzz target: the board-file readers. The input is written to a file and
// read with ReadBoardFile and with ReadBoardTexts. Both boards must be the
// file as the format reads it: a row per line, as wide as the line with the
// most fields and at least two columns wide, every field byte for byte,
// missing cells blank. An empty file fails with a FileError, a board of more
// than 2^28 cells with its frame ((rows + 2) x (columns + 2)) with a
// CapacityError, more than 32767 lines with an OverflowError, each naming
// the file. Any other failure, any other exception and any sanitizer report
// is a finding.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "brenlow3/board_file.hpp"
#include "brenlow3/errors.hpp"
#include "fuzz_support.hpp"

namespace {

using namespace brenlow3;
using namespace brenlow3::fuzz;

// Large enough for a file of 32768 lines.
constexpr std::size_t kMaxInput = 1 << 16;
// A Board holds a string per cell, and a file of a few kilobytes can ask for
// millions of cells (many lines and one long one): boards that are read are
// kept small, which still takes in 32768 lines of four fields; those past
// the capacity fail before any cell is made.
constexpr std::size_t kMaxCells = 1 << 17;
constexpr std::size_t kMaxLines = 32767;
// More cells than this, the frame included, fail with a CapacityError,
// before any is made.
constexpr std::size_t kCapacity = std::size_t{1} << 28;

std::string Where(std::size_t y, std::size_t x) {
    return "cell " + std::to_string(y) + "," + std::to_string(x) + ": ";
}

void CheckBoard(const Board& board, const FileLayout& layout) {
    const auto rows = static_cast<std::int32_t>(layout.lines.size());
    const auto columns = static_cast<std::int32_t>(layout.Columns());
    if (board.SizeOfY() != rows - 1 || board.SizeOfX() != columns - 1) {
        Finding("board of " + std::to_string(board.SizeOfY() + 1) + "x" +
                std::to_string(board.SizeOfX() + 1) + " cells, the file has " +
                std::to_string(rows) + "x" + std::to_string(columns));
    }
    for (std::int32_t y = 0; y < rows; ++y) {
        const auto& fields = layout.lines[static_cast<std::size_t>(y)];
        for (std::int32_t x = 0; x < columns; ++x) {
            const std::string_view expected = static_cast<std::size_t>(x) < fields.size()
                                                  ? fields[static_cast<std::size_t>(x)]
                                                  : std::string_view();
            if (board.Value(y, x) != expected) {
                Finding(Where(static_cast<std::size_t>(y), static_cast<std::size_t>(x)) +
                        "read \"" + board.Value(y, x) + "\", the file has \"" +
                        std::string(expected) + "\"");
            }
        }
    }
    if (!board.Sized() || board.FailFlag() || board.MessageCount() != 0) {
        Finding("a board just read is not sized, or is failed, or has messages");
    }
}

// The compact texts: the same shape, each line's fields byte for byte, and
// the cells after them blank.
void CheckTexts(const BoardTexts& texts, const FileLayout& layout, const std::string& path) {
    const auto rows = static_cast<std::int32_t>(layout.lines.size());
    const auto columns = static_cast<std::int32_t>(layout.Columns());
    if (texts.Rows() != rows || texts.Columns() != columns || texts.File() != path) {
        Finding("texts of " + std::to_string(texts.Rows()) + "x" + std::to_string(texts.Columns()) +
                " cells, the file has " + std::to_string(rows) + "x" + std::to_string(columns));
        return;
    }
    for (std::int32_t y = 0; y < rows; ++y) {
        const auto& fields = layout.lines[static_cast<std::size_t>(y)];
        if (texts.FieldCount(y) != static_cast<std::int32_t>(fields.size())) {
            Finding("line " + std::to_string(y) + ": " + std::to_string(texts.FieldCount(y)) +
                    " fields, the file has " + std::to_string(fields.size()));
            continue;
        }
        texts.ForEachField(y, [&](std::int32_t x, std::string_view text) {
            if (text != fields[static_cast<std::size_t>(x)] || texts.Text(y, x) != text) {
                Finding(Where(static_cast<std::size_t>(y), static_cast<std::size_t>(x)) +
                        "texts read \"" + std::string(text) + "\", the file has \"" +
                        std::string(fields[static_cast<std::size_t>(x)]) + "\"");
            }
        });
        if (static_cast<std::int32_t>(fields.size()) < columns && !texts.Text(y, columns - 1).empty()) {
            Finding("line " + std::to_string(y) + ": a cell past the fields is not blank");
        }
    }
}

void CheckFailure(const Error& error, const std::optional<ErrorKind>& failure, const std::string& path) {
    if (!failure || *failure != error.Kind()) {
        Finding(std::string("unexpected ") + error.KindName() + " failure: " + error.what());
    }
    if (error.File() != path) {
        Finding("the failure names \"" + error.File() + "\", not the file read: " + error.what());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > kMaxInput) {
        return 0;
    }
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const FileLayout layout = LayoutOf(text);
    // The board of the lines that are read (a 32768th line fails).
    const std::size_t rowsRead = std::min(layout.lines.size(), kMaxLines);
    std::size_t columnsRead = 2;
    for (std::size_t r = 0; r < rowsRead; ++r) {
        columnsRead = std::max(columnsRead, layout.lines[r].size());
    }
    const std::size_t cells = rowsRead * columnsRead;
    std::optional<ErrorKind> failure;
    if (size == 0) {
        failure = ErrorKind::File;
    } else if ((rowsRead + 2) * (columnsRead + 2) > kCapacity) {
        failure = ErrorKind::Capacity;
    } else if (layout.lines.size() > kMaxLines) {
        failure = ErrorKind::Overflow;
    }
    const std::string path = WriteScratchFile("board.csv", data, size);
    try {
        const BoardTexts texts = ReadBoardTexts(path);
        if (failure) {
            Finding("no failure reading the texts of a file of " + std::to_string(size) +
                    " bytes and " + std::to_string(layout.lines.size()) + " lines");
        }
        CheckTexts(texts, layout, path);
    } catch (const Error& error) {
        CheckFailure(error, failure, path);
    }
    if (failure != ErrorKind::Capacity && cells > kMaxCells) {
        return 0;
    }
    try {
        const Board board = ReadBoardFile(path);
        if (failure) {
            Finding("no failure reading a file of " + std::to_string(size) + " bytes and " +
                    std::to_string(layout.lines.size()) + " lines");
        }
        CheckBoard(board, layout);
    } catch (const Error& error) {
        CheckFailure(error, failure, path);
    }
    return 0;
}

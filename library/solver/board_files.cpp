// Writing the two output files of a run from the compact board: the solved
// board (blank and safe cells as "N", every other cell with its text) and
// the combination counts (each numbered cell's count, every other cell 0).
//
// Each file is formatted into one buffer of its exact size, computed first,
// and handed to the writer whole; the second file reuses the first one's
// buffer. Cells are written in grid order, a byte for nearly every cell
// chosen without a branch on its code; the few numbered cells whose text or
// count takes more room are met in order, so no cell is looked up.
#include <cstring>

#include "brenlow3/output_file.hpp"
#include "solver/combination_rules.hpp"
#include "solver/solve_run.hpp"

namespace brenlow3::detail {

namespace {

// Formats one line per row, each ended by CR LF, and writes the whole file
// at once. Every cell takes the byte `byte(cell, code)` gives, unless
// `longer(cell, code)`: then `text(cell)` is its text. `bytes` is the sum of
// the numbered cells' text sizes.
template <typename Byte, typename Longer, typename Text>
void WriteRows(const CompactBoard& board, const OutputFile& target, const std::stop_token& cancel,
               OutputBuffer& buffer, std::size_t numberedBytes, Byte&& byte, Longer&& longer,
               Text&& text) {
    const auto rows = static_cast<std::size_t>(board.Rows());
    const auto columns = static_cast<std::size_t>(board.Columns());
    const auto numbered = static_cast<std::size_t>(board.NumberedCount());
    // A byte a cell and the comma after it, the last comma of a line being
    // CR LF; numbered cells take their text's size instead of the byte.
    const std::size_t size = rows * (2 * columns + 1) + numberedBytes - numbered;
    char* const start = buffer.Room(size);
    char* out = start;
    const CellCode* const codes = board.Codes().data();
    for (std::size_t y = 0; y < rows; ++y) {
        const std::int32_t first = board.CellAt(static_cast<std::int32_t>(y), 0);
        for (std::size_t x = 0; x < columns; ++x) {
            const std::int32_t cell = first + static_cast<std::int32_t>(x);
            const CellCode code = codes[cell];
            if (longer(cell, code)) [[unlikely]] {
                const std::string_view t = text(cell);
                std::memcpy(out, t.data(), t.size());
                out += t.size();
            } else {
                *out++ = byte(cell, code);
            }
            *out++ = ',';
        }
        out[-1] = '\r';
        *out++ = '\n';
    }
    target.Write(std::string_view(start, size), cancel);
}

// The letter of every cell that is not numbered, by code: blank and safe
// cells "N" (the frame never gets here).
constexpr char kLetters[] = {'N', '?', 'M', 'N', 'N'};

}  // namespace

void SolveRun::SaveBoard(const OutputFile& target) const {
    // The texts kept aside, in reading order.
    std::size_t odd = 0;
    WriteRows(
        board_, target, solver_.cancellation_, outputBuffer_, board_.NumberedTextBytes(),
        [this](std::int32_t cell, CellCode code) {
            const char digit =
                static_cast<char>('0' + (board_.State(cell) & kCensusMask) / kClassStep);
            return code == CellCode::Numbered ? digit : kLetters[static_cast<std::size_t>(code)];
        },
        [this](std::int32_t cell, CellCode code) {
            return code == CellCode::Numbered && (board_.State(cell) & kOddText) != 0;
        },
        [this, &odd](std::int32_t) { return board_.OddText(odd++); });
}

void SolveRun::SaveProbBoard(const OutputFile& target) const {
    WriteRows(
        board_, target, solver_.cancellation_, outputBuffer_, board_.CountTextBytes(),
        [this](std::int32_t cell, CellCode code) {
            const std::uint8_t count = board_.ListingClass(cell);
            return code == CellCode::Numbered && count != kContradicted
                       ? static_cast<char>('0' + count)
                       : '0';
        },
        [this](std::int32_t cell, CellCode code) {
            const std::uint8_t count = board_.ListingClass(cell);
            return code == CellCode::Numbered && count >= 10 && count != kContradicted;
        },
        [this](std::int32_t cell) { return CountDigits(board_.ListingClass(cell)); });
}
char* OutputBuffer::Room(std::size_t size) {
    if (size > capacity_) {
        bytes_.reset();
        bytes_.reset(new char[size]);
        capacity_ = size;
    }
    return bytes_.get();
}

}  // namespace brenlow3::detail

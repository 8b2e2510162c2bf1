// Writing the two output files of a run from the compact board: the solved
// board (blank and safe cells as "N", every other cell with its text) and
// the combination counts (each numbered cell's count, every other cell 0).
//
// Each file is formatted into one buffer of its exact size, computed first,
// and handed to the writer whole; the second file reuses the first one's
// buffer. Cells are written in grid order; the
// numbered cells, kept in reading order, are met one after another, so no
// cell is looked up.
#include <cstring>

#include "brenlow3/output_file.hpp"
#include "solver/combination_rules.hpp"
#include "solver/solve_run.hpp"

namespace brenlow3::detail {

namespace {

// The letter of every cell that is not numbered, by code.
constexpr char LetterOf(CellCode code) noexcept {
    switch (code) {
    case CellCode::Unknown:
        return '?';
    case CellCode::Mine:
        return 'M';
    default:
        return 'N';  // blank and safe cells (the frame never gets here)
    }
}

// Formats one line per row, each ended by CR LF, and writes the whole file
// at once. Every cell not numbered takes `letter(code)`, numbered cell k
// (in reading order) takes `text(k)`; `numberedBytes` is the sum of the
// numbered cells' text sizes.
template <typename Letter, typename Text>
void WriteRows(const CompactBoard& board, const OutputFile& target, const std::stop_token& cancel,
               OutputBuffer& buffer, std::size_t numberedBytes, Letter&& letter, Text&& text) {
    const auto rows = static_cast<std::size_t>(board.Rows());
    const auto columns = static_cast<std::size_t>(board.Columns());
    const auto numbered = static_cast<std::size_t>(board.NumberedCount());
    // A byte a cell and the comma after it, the last comma of a line being
    // CR LF; numbered cells take their text's size instead of the byte.
    const std::size_t size = rows * (2 * columns + 1) + numberedBytes - numbered;
    char* const start = buffer.Room(size);
    char* out = start;
    const CellCode* const codes = board.Codes().data();
    std::int32_t next = 0;  // the next numbered cell in reading order
    for (std::size_t y = 0; y < rows; ++y) {
        const CellCode* const row = codes + board.CellAt(static_cast<std::int32_t>(y), 0);
        for (std::size_t x = 0; x < columns; ++x) {
            const CellCode code = row[x];
            if (code == CellCode::Numbered) {
                const std::string_view t = text(next++);
                if (t.size() == 1) {
                    *out++ = t[0];
                } else {
                    std::memcpy(out, t.data(), t.size());
                    out += t.size();
                }
            } else {
                *out++ = letter(code);
            }
            *out++ = ',';
        }
        out[-1] = '\r';
        *out++ = '\n';
    }
    target.Write(std::string_view(start, size), cancel);
}

}  // namespace

void SolveRun::SaveBoard(const OutputFile& target) const {
    WriteRows(
        board_, target, solver_.cancellation_, outputBuffer_, board_.NumberedTextBytes(),
        [](CellCode code) { return LetterOf(code); },
        [this](std::int32_t k) { return board_.Text(board_.Numbered(k)); });
}

void SolveRun::SaveProbBoard(const OutputFile& target) const {
    WriteRows(
        board_, target, solver_.cancellation_, outputBuffer_, board_.CountTextBytes(),
        [](CellCode) { return '0'; },
        [this](std::int32_t k) {
            // As CountText gives it, without a call a cell.
            const std::uint8_t bucket = board_.Numbered(k).bucket;
            return bucket == kContradicted ? std::string_view("0") : CountDigits(bucket);
        });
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

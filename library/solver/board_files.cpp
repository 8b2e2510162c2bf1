// Writing the two output files of a run from the compact board: the solved
// board (blank and safe cells as "N", every other cell with its text) and
// the combination counts (each numbered cell's count, every other cell 0).
#include "brenlow3/output_file.hpp"
#include "solver/solve_run.hpp"

namespace brenlow3::detail {

namespace {

// Formats one line per row, each ended by CR LF, and writes the whole file
// at once; `cellText(cell, text)` appends a cell's text.
template <typename CellText>
void WriteRows(const CompactBoard& board, const OutputFile& target, const std::stop_token& cancel,
               CellText&& cellText) {
    std::string content;
    // Most cells take one byte and a comma: room for that at once.
    content.reserve(static_cast<std::size_t>(board.Rows()) *
                    (2 * static_cast<std::size_t>(board.Columns()) + 1));
    for (std::int32_t y = 0; y < board.Rows(); ++y) {
        const std::int32_t first = board.CellAt(y, 0);
        for (std::int32_t cell = first; cell < first + board.Columns(); ++cell) {
            cellText(cell, content);
            content.push_back(',');
        }
        content.back() = '\r';
        content.push_back('\n');
    }
    target.Write(content, cancel);
}

}  // namespace

void SolveRun::SaveBoard(const OutputFile& target) const {
    WriteRows(board_, target, solver_.cancellation_, [this](std::int32_t cell, std::string& line) {
        switch (board_.Code(cell)) {
        case CellCode::Unknown:
            line.push_back('?');
            break;
        case CellCode::Mine:
            line.push_back('M');
            break;
        case CellCode::Numbered: {
            const std::string_view text = board_.Text(board_.Numbered(board_.NumberedAt(cell)));
            if (text.size() == 1) {
                line.push_back(text[0]);
            } else {
                line += text;
            }
            break;
        }
        case CellCode::Blank:
        case CellCode::Outside:
            line.push_back('N');
            break;
        }
    });
}

void SolveRun::SaveProbBoard(const OutputFile& target) const {
    WriteRows(board_, target, solver_.cancellation_, [this](std::int32_t cell, std::string& line) {
        const std::int32_t index = board_.NumberedAt(cell);
        if (index < 0) {
            line.push_back('0');
        } else {
            line += board_.CountText(index);
        }
    });
}

}  // namespace brenlow3::detail

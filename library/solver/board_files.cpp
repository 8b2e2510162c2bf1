// Writing the two output files of a run from the compact board: the solved
// board (blank and safe cells as "N", every other cell with its text) and
// the combination counts (each numbered cell's count, every other cell 0).
#include "board/board_file_io.hpp"
#include "solver/solve_run.hpp"

namespace brenlow3::detail {

namespace {

// Writes one line per row; `cellText(cell, line)` appends a cell's text.
template <typename CellText>
void WriteRows(const CompactBoard& board, const std::string& path, CellText&& cellText) {
    BoardFileWriter file(path);
    std::string line;
    for (std::int32_t y = 0; y < board.Rows(); ++y) {
        line.clear();
        const std::int32_t first = board.CellAt(y, 0);
        for (std::int32_t cell = first; cell < first + board.Columns(); ++cell) {
            cellText(cell, line);
            line.push_back(',');
        }
        line.pop_back();
        file.WriteLine(line);
    }
    file.Commit();
}

}  // namespace

void SolveRun::SaveBoard(const std::string& path) const {
    WriteRows(board_, path, [this](std::int32_t cell, std::string& line) {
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

void SolveRun::SaveProbBoard(const std::string& path) const {
    WriteRows(board_, path, [this](std::int32_t cell, std::string& line) {
        const std::int32_t index = board_.NumberedAt(cell);
        if (index < 0) {
            line.push_back('0');
        } else {
            line += board_.CountText(index);
        }
    });
}

}  // namespace brenlow3::detail

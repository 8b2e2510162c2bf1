// Writing the solved board: blank and safe cells as "N", every other cell
// with its text.
#include "board/board_file_io.hpp"
#include "solver/solve_run.hpp"

namespace brenlow3::detail {

void SolveRun::SaveBoard(const std::string& path) const {
    BoardFileWriter file(path);
    std::string line;
    for (std::int32_t y = 0; y < board_.Rows(); ++y) {
        line.clear();
        for (std::int32_t x = 0; x < board_.Columns(); ++x) {
            const std::int32_t cell = y * board_.Columns() + x;
            switch (board_.Code(cell)) {
            case CellCode::Blank:
                line += 'N';
                break;
            case CellCode::Unknown:
                line += '?';
                break;
            case CellCode::Mine:
                line += 'M';
                break;
            case CellCode::Numbered:
                line += board_.Text(board_.Numbered(board_.NumberedAt(cell)));
                break;
            }
            line += ',';
        }
        line.pop_back();
        file.WriteLine(line);
    }
    file.Commit();
}

}  // namespace brenlow3::detail

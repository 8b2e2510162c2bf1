// Loading the input board file and writing the two output files of a run.
#include "board/board_file_io.hpp"
#include "board/board_file_writer.hpp"
#include "reference_solver.hpp"
#include "solver/cell_texts.hpp"
#include "solver/checked.hpp"

namespace brenlow3 {

namespace {

// Writes `board` row by row; `cellText` gives the text written for a cell.
template <typename CellText>
void WriteBoard(const Board& board, const std::string& path, CellText&& cellText) {
    BoardFileWriter file(path);
    std::string line;
    const std::int32_t rows = board.SizeOfY();
    // SizeOfY() and SizeOfX() are the last indexes, not counts, hence the <=: a SizeOfY() of 7
    // writes 8 lines.
    for (std::int32_t i = 0; i <= rows; ++i) {
        line.clear();
        const std::int32_t columns = board.SizeOfX();
        for (std::int32_t j = 0; j <= columns; ++j) {
            line += cellText(board.Value(i, j));
            line += ',';
        }
        // Each cell added a comma after itself, so "1,?," becomes "1,?". The row must have at
        // least one cell, as pop_back() on an empty string is undefined.
        line.pop_back();
        file.WriteLine(line);
    }
    // Reached only once all rows are written; an exception on the way skips it.
    file.Commit();
}

}  // namespace

// Replaces both boards, so pointers to the earlier ones dangle afterwards.
void ReferenceSolver::LoadBoard(const std::string& path, std::unique_ptr<Board>& workBoard,
                       std::unique_ptr<Board>& countBoard) {
    workQueue_ = std::make_unique<Queue>();
    workBoard = std::make_unique<Board>();
    countBoard = std::make_unique<Board>();
    // The callback below only adds, so without these resets a second load would continue the
    // earlier counts.
    stats_.TotNumCount = 0;
    stats_.TotMineCount = 0;
    stats_.TotQCount = 0;

    BoardFileReader file(path);
    const std::int32_t n = CountLines(file);
    ReadBoardRows(file, n, *workBoard, [&](std::int32_t y, std::int32_t x, std::string_view f) {
        if (f == "M") {
            stats_.TotMineCount = detail::CheckedAdd32(stats_.TotMineCount, 1, "TotMineCount");
        } else if (f == "?") {
            stats_.TotQCount = detail::CheckedAdd32(stats_.TotQCount, 1, "TotQCount");
        } else if (detail::IsNumberedText(f)) {
            stats_.TotNumCount = detail::CheckedAdd32(stats_.TotNumCount, 1, "TotNumCount");
            workQueue_->LoadQ(y, x);
        }
    });
    // Sized from the work board, so this has to follow the reading of the rows.
    countBoard->Size(workBoard->SizeOfY(), workBoard->SizeOfX());
}

std::int32_t ReferenceSolver::CountLines(BoardFileReader& file) const { return CountBoardLines(file); }

void ReferenceSolver::SaveBoard(const Board& board, const std::string& path) const {
    // The view may point into the cell's own text; WriteBoard copies it into the line within the
    // same expression.
    WriteBoard(board, path, [](const std::string& v) -> std::string_view {
        return v == "N" || v.empty() ? std::string_view("N") : std::string_view(v);
    });
}

// Only empty cells change here, to "0"; an "N" is written as it stands.
void ReferenceSolver::SaveProbBoard(const Board& board, const std::string& path) const {
    WriteBoard(board, path, [](const std::string& v) -> std::string_view {
        return v.empty() ? std::string_view("0") : std::string_view(v);
    });
}

}  // namespace brenlow3

// Solve: the solve run on a Board in memory. The board goes into the run as
// the bytes of the board file it would be written as, read as such a file
// is read; what the run finds is kept at the points where SolveBoard writes
// its files: the counts after the first listing, and at the end the solved
// board, the key points of the last listing and a mark for every cell.
#include <new>
#include <optional>

#include "board/board_file_io.hpp"
#include "brenlow3/errors.hpp"
#include "brenlow3/solve.hpp"
#include "brenlow3/solver.hpp"
#include "solver/run_marks.hpp"
#include "solver/solve_in_memory.hpp"
#include "solver/solve_run.hpp"

namespace brenlow3 {

namespace {

using detail::CellCode;
using detail::CompactBoard;
using detail::MarkRecorder;
using detail::SolveRun;

// The board's bytes as a board file (Board::ToCsv), in one pass that also
// fails on a text that a board file cannot hold in one cell, naming the cell.
std::string BoardBytes(const Board& board) {
    std::string bytes;
    // Most cells take one byte and a comma.
    bytes.reserve(static_cast<std::size_t>(board.RowCount()) *
                  (2 * static_cast<std::size_t>(board.ColumnCount()) + 1));
    std::int32_t y = 0;
    for (const Board::Row row : board) {
        std::int32_t x = 0;
        for (const std::string& text : row) {
            for (const char c : text) {
                if (c == ',' || c == '\r' || c == '\n') {
                    ConversionError error(
                        "a cell text holding \",\", CR or LF cannot be a cell of a board file");
                    error.SetCell(y + 1, x + 1);
                    throw error;
                }
            }
            if (x > 0) {
                bytes.push_back(',');
            }
            bytes += text;
            ++x;
        }
        bytes += "\r\n";
        ++y;
    }
    return bytes;
}

Board SolvedBoardOf(const CompactBoard& board) {
    Board solved;
    solved.Size(board.Rows() - 1, board.Columns() - 1);
    for (std::int32_t y = 0; y < board.Rows(); ++y) {
        for (std::int32_t x = 0; x < board.Columns(); ++x) {
            const std::int32_t cell = board.CellAt(y, x);
            switch (board.Code(cell)) {
            case CellCode::Unknown:
                solved.Value(y, x, "?");
                break;
            case CellCode::Mine:
                solved.Value(y, x, "M");
                break;
            case CellCode::Numbered:
                solved.Value(y, x, std::string(board.Text(cell)));
                break;
            case CellCode::Blank:
            case CellCode::Outside:
                solved.Value(y, x, "N");
                break;
            }
        }
    }
    return solved;
}

// What an in-memory run keeps of the run.
class MemoryOutputs final : public detail::RunOutputs {
public:
    explicit MemoryOutputs(bool validate) : marks_(validate) {}

    void Loaded(const SolveRun& run) override { marks_.Loaded(run); }
    void FirstPassDone(const SolveRun& run) override { marks_.FirstPassDone(run); }

    void FirstListing(const SolveRun& run) override {
        const CompactBoard& board = run.Board();
        counts_ = Grid<std::int64_t>(board.Rows(), board.Columns(), 0);
        board.ForEachNumbered([&](std::int32_t cell) {
            const std::uint8_t count = board.ListingClass(cell);
            counts_.At(board.RowOf(cell), board.ColumnOf(cell)) =
                count == detail::kContradicted ? 0 : count;
        });
        marks_.FirstListing(run, !run.LastListing().empty());
    }

    void Finished(const SolveRun& run) override {
        const CompactBoard& board = run.Board();
        result_.Counts = std::move(counts_);
        result_.SolvedBoard = SolvedBoardOf(board);
        for (const std::int32_t cell : run.LastListing()) {
            result_.KeyPoints.push_back(
                KeyPoint{board.RowOf(cell), board.ColumnOf(cell), board.ListingClass(cell)});
        }
        result_.Marks = marks_.Marks(board);
    }

    SolveResult Take() { return std::move(result_); }
    // What a run that failed found before it failed: the counts, once the
    // first listing was made.
    SolveResult TakePartial() {
        SolveResult partial;
        partial.Counts = std::move(counts_);
        return partial;
    }

private:
    MarkRecorder marks_;
    Grid<std::int64_t> counts_;
    SolveResult result_;
};

}  // namespace

SolveResult detail::SolveInMemory(const Board& board, const SolveOptions& options,
                                  SolveResult* partial) {
    Solver solver;
    std::optional<MemoryOutputs> outputs;
    // On a failure: the statistics as it left them, the messages so far and
    // the counts, when the run got as far as the first listing.
    auto keepPartial = [&] {
        if (!partial) {
            return;
        }
        try {
            *partial = outputs ? outputs->TakePartial() : SolveResult();
            partial->Stats = StatisticsOf(solver);
            if (const auto& messages = solver.Messages()) {
                partial->Messages = *messages;
            }
        } catch (...) {
            *partial = SolveResult();
        }
    };
    try {
        solver.Cancellation(options.Cancellation);
        std::string bytes = BoardBytes(board);
        outputs.emplace(options.Validate);
        detail::RunSettings settings;
        settings.validate = options.Validate;
        settings.timeLimit = options.TimeLimit;
        settings.keepLastListing = true;
        SolveRun::Run(
            solver, options.BoardName,
            [&] { return BoardFileReader(BoardFileReader::InMemory{}, std::move(bytes), options.BoardName); },
            settings, *outputs);
        SolveResult result = outputs->Take();
        result.Stats = StatisticsOf(solver);
        if (const auto& messages = solver.Messages()) {
            result.Messages = *messages;
        }
        return result;
    } catch (Error& error) {
        error.SetFile(options.BoardName);
        keepPartial();
        throw;
    } catch (const std::bad_alloc&) {
        MemoryError error("out of memory while solving the board");
        error.SetFile(options.BoardName);
        keepPartial();
        throw error;
    }
}

SolveResult Solve(const Board& board, const SolveOptions& options) {
    return detail::SolveInMemory(board, options, nullptr);
}

}  // namespace brenlow3

// Solve: the solve run on a Board in memory. The board goes into the run as
// the bytes of the board file it would be written as, read as such a file
// is read; what the run finds is kept at the points where SolveBoard writes
// its files: the counts after the first listing, and at the end the solved
// board, the key points of the last listing and a mark for every cell.
#include <new>
#include <ostream>
#include <sstream>

#include "board/board_file_io.hpp"
#include "brenlow3/errors.hpp"
#include "brenlow3/solve.hpp"
#include "brenlow3/solver.hpp"
#include "solver/solve_run.hpp"

namespace brenlow3 {

namespace {

using detail::CellCode;
using detail::CompactBoard;
using detail::SolveRun;

// The board's bytes as a board file; a text that a board file cannot hold
// in one cell fails, naming the cell.
std::string BoardBytes(const Board& board) {
    std::int32_t y = 0;
    for (const Board::Row row : board) {
        std::int32_t x = 0;
        for (const std::string& text : row) {
            if (text.find_first_of(",\r\n") != std::string::npos) {
                ConversionError error(
                    "a cell text holding \",\", CR or LF cannot be a cell of a board file");
                error.SetCell(y + 1, x + 1);
                throw error;
            }
            ++x;
        }
        ++y;
    }
    return board.ToCsv();
}

// What an in-memory run keeps of the run.
class MemoryOutputs final : public detail::RunOutputs {
public:
    explicit MemoryOutputs(bool validate) : validate_(validate) {}

    void Loaded(const SolveRun& run) override { input_ = run.Board().Codes(); }
    void FirstPassDone(const SolveRun& run) override { afterPass_ = run.Board().Codes(); }

    void FirstListing(const SolveRun& run) override {
        const CompactBoard& board = run.Board();
        counts_ = Grid<std::int64_t>(board.Rows(), board.Columns(), 0);
        for (std::int32_t i = 0; i < board.NumberedCount(); ++i) {
            const detail::NumberedCell& n = board.Numbered(i);
            counts_.At(board.RowOf(n.cell), board.ColumnOf(n.cell)) =
                n.bucket == detail::kContradicted ? 0 : n.bucket;
        }
        // The search runs from this listing unless it is empty or the board contradicted.
        searched_ = !run.LastListing().empty() && !run.Contradicted();
    }

    void Finished(const SolveRun& run) override {
        const CompactBoard& board = run.Board();
        result_.Counts = std::move(counts_);
        result_.SolvedBoard = SolvedBoard(board);
        for (const std::int32_t index : run.LastListing()) {
            const detail::NumberedCell& n = board.Numbered(index);
            result_.KeyPoints.push_back(
                KeyPoint{board.RowOf(n.cell), board.ColumnOf(n.cell), n.bucket});
        }
        result_.Marks = Marks(board);
    }

    SolveResult Take() { return std::move(result_); }

private:
    static Board SolvedBoard(const CompactBoard& board) {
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
                    solved.Value(y, x, std::string(board.Text(board.Numbered(board.NumberedAt(cell)))));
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

    CellMark MarkOf(const CompactBoard& board, std::int32_t cell) const {
        const auto c = static_cast<std::size_t>(cell);
        if (input_[c] != CellCode::Unknown) {
            return CellMark::Given;
        }
        const CellCode now = board.Code(cell);
        if (now == CellCode::Unknown) {
            return CellMark::Unknown;
        }
        const bool byFirstPass = afterPass_[c] == now;
        if (now == CellCode::Mine) {
            return byFirstPass ? CellMark::Mine : CellMark::GuessMine;
        }
        return byFirstPass ? CellMark::Safe : CellMark::GuessSafe;
    }

    Grid<CellMark> Marks(const CompactBoard& board) const {
        Grid<CellMark> marks(board.Rows(), board.Columns(), CellMark::Given);
        for (std::int32_t y = 0; y < board.Rows(); ++y) {
            for (std::int32_t x = 0; x < board.Columns(); ++x) {
                marks.At(y, x) = MarkOf(board, board.CellAt(y, x));
            }
        }
        // The first contradiction: the run's first message, or in validation
        // mode that of a first deduction pass that stopped the run.
        const bool messagesKept = !validate_ || !searched_;
        if (messagesKept && !board.MessageCells().empty()) {
            const std::int32_t named = board.MessageCells().front();
            marks.At(board.RowOf(named), board.ColumnOf(named)) = CellMark::Conflict;
            for (std::int32_t k = 1; k <= 8; ++k) {
                const std::int32_t neighbour = board.Neighbour(named, k);
                const CellCode code = board.Code(neighbour);
                if (code == CellCode::Outside) {
                    continue;
                }
                if (code == CellCode::Mine ||
                    input_[static_cast<std::size_t>(neighbour)] == CellCode::Unknown) {
                    marks.At(board.RowOf(neighbour), board.ColumnOf(neighbour)) = CellMark::Conflict;
                }
            }
        }
        return marks;
    }

    bool validate_;
    bool searched_ = false;
    std::vector<CellCode> input_;
    std::vector<CellCode> afterPass_;
    Grid<std::int64_t> counts_;
    SolveResult result_;
};

}  // namespace

SolveResult Solve(const Board& board, const SolveOptions& options) {
    try {
        Solver solver;
        solver.Cancellation(options.Cancellation);
        std::string bytes = BoardBytes(board);
        MemoryOutputs outputs(options.Validate);
        detail::RunSettings settings;
        settings.validate = options.Validate;
        settings.timeLimit = options.TimeLimit;
        settings.keepLastListing = true;
        SolveRun::Run(
            solver, options.BoardName,
            [&] { return BoardFileReader(BoardFileReader::InMemory{}, std::move(bytes), options.BoardName); },
            settings, outputs);
        SolveResult result = outputs.Take();
        result.Stats = StatisticsOf(solver);
        if (const auto& messages = solver.Messages()) {
            result.Messages = *messages;
        }
        return result;
    } catch (Error& error) {
        error.SetFile(options.BoardName);
        throw;
    } catch (const std::bad_alloc&) {
        MemoryError error("out of memory while solving the board");
        error.SetFile(options.BoardName);
        throw error;
    }
}

Statistics StatisticsOf(const Solver& solver) noexcept {
    Statistics s;
    s.CCounter = solver.CCounter();
    s.KPCounter = solver.KPCounter();
    s.KPCycles = solver.KPCycles();
    s.RunTime = solver.RunTime();
    s.MaxNPCombos = solver.MaxNPCombos();
    s.MaxPCombos = solver.MaxPCombos();
    s.MyMaxCombos = solver.MyMaxCombos();
    s.ComboPercent = solver.ComboPercent();
    s.TotNumCount = solver.TotNumCount();
    s.TotMineCount = solver.TotMineCount();
    s.TotQCount = solver.TotQCount();
    s.KPCombosValidated = solver.KPCombosValidated();
    s.KpCombosFailed = solver.KpCombosFailed();
    return s;
}

std::ostream& operator<<(std::ostream& out, const Statistics& s) {
    return out << "CCounter=" << s.CCounter << " KPCounter=" << s.KPCounter
               << " KPCycles=" << s.KPCycles << " RunTime=" << s.RunTime
               << " MaxNPCombos=" << s.MaxNPCombos << " MaxPCombos=" << s.MaxPCombos
               << " MyMaxCombos=" << s.MyMaxCombos << " ComboPercent=" << s.ComboPercent
               << " TotNumCount=" << s.TotNumCount << " TotMineCount=" << s.TotMineCount
               << " TotQCount=" << s.TotQCount << " KPCombosValidated=" << s.KPCombosValidated
               << " KpCombosFailed=" << s.KpCombosFailed;
}

std::string ToString(const Statistics& statistics) {
    std::ostringstream text;
    text.precision(17);
    text << statistics;
    return text.str();
}

std::string_view CellMarkName(CellMark mark) noexcept {
    switch (mark) {
    case CellMark::Given:
        return "given";
    case CellMark::Unknown:
        return "unknown";
    case CellMark::Mine:
        return "mine";
    case CellMark::Safe:
        return "safe";
    case CellMark::GuessMine:
        return "guess-mine";
    case CellMark::GuessSafe:
        return "guess-safe";
    case CellMark::Conflict:
        return "conflict";
    }
    return "unknown";
}

Board MarksBoard(const Grid<CellMark>& marks) {
    Board board;
    if (marks.Rows() == 0 || marks.Columns() == 0) {
        return board;
    }
    board.Size(marks.Rows() - 1, marks.Columns() - 1);
    for (std::int32_t y = 0; y < marks.Rows(); ++y) {
        for (std::int32_t x = 0; x < marks.Columns(); ++x) {
            board.Value(y, x, std::string(CellMarkName(marks.At(y, x))));
        }
    }
    return board;
}

}  // namespace brenlow3

// Solving a board in memory. Solve runs the same solve run as
// Solver::SolveBoard on a Board and hands back everything the run found:
// the solved board, the combination counts of the first listing, the key
// points of the last listing, the statistics, the messages, and for every
// cell how the run came to its final state.
//
//   brenlow3::Board board = brenlow3::Board::FromCsv("1,?\r\n?,?\r\n");
//   brenlow3::SolveResult result = brenlow3::Solve(board);
//   std::string solved = result.SolvedBoard.ToCsv();  // SolveBoard's output file
//
// A key-point run can commit to a guess: at each key point it keeps the first
// placement of the missing mines that the deduction pass does not contradict,
// which need not be the board's one true placement. Marks tell the cells the
// first deduction pass decided (Mine, Safe) from those decided by or after
// such a guess (GuessMine, GuessSafe).
#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "brenlow3/board.hpp"
#include "brenlow3/board_file.hpp"
#include "brenlow3/errors.hpp"
#include "brenlow3/export.hpp"
#include "brenlow3/message_list.hpp"
#include "brenlow3/output_file.hpp"
#include "brenlow3/solve_options.hpp"
#include "brenlow3/statistics.hpp"

namespace brenlow3 {

class Solver;

// A rectangle of values, row-major: Values()[row * Columns() + column].
template <typename T>
class Grid {
public:
    Grid() = default;
    Grid(std::int32_t rows, std::int32_t columns, T fill = T{})
        : rows_(rows), columns_(columns),
          values_(static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns), fill) {}
    Grid(const Grid&) = default;
    Grid& operator=(const Grid&) = default;
    // A grid moved from is as a new one: 0x0, no values.
    Grid(Grid&& other) noexcept
        : rows_(std::exchange(other.rows_, 0)),
          columns_(std::exchange(other.columns_, 0)),
          values_(std::move(other.values_)) {
        other.values_.clear();
    }
    Grid& operator=(Grid&& other) noexcept {
        if (this != &other) {
            rows_ = std::exchange(other.rows_, 0);
            columns_ = std::exchange(other.columns_, 0);
            values_ = std::move(other.values_);
            other.values_.clear();
        }
        return *this;
    }
    ~Grid() = default;

    [[nodiscard]] std::int32_t Rows() const noexcept { return rows_; }
    [[nodiscard]] std::int32_t Columns() const noexcept { return columns_; }
    // The value of cell (row, column), counted from 0; SubscriptError outside.
    [[nodiscard]] const T& At(std::int32_t row, std::int32_t column) const {
        return values_[Index(row, column)];
    }
    [[nodiscard]] T& At(std::int32_t row, std::int32_t column) { return values_[Index(row, column)]; }
    // Every value, row by row.
    [[nodiscard]] const std::vector<T>& Values() const noexcept { return values_; }
    [[nodiscard]] std::vector<T>& Values() noexcept { return values_; }

    friend bool operator==(const Grid&, const Grid&) = default;

private:
    std::size_t Index(std::int32_t row, std::int32_t column) const {
        if (row < 0 || row >= rows_ || column < 0 || column >= columns_) {
            SubscriptError error("cell outside the grid");
            error.SetCell(row + 1, column + 1);
            throw error;
        }
        return static_cast<std::size_t>(row) * static_cast<std::size_t>(columns_) +
               static_cast<std::size_t>(column);
    }

    std::int32_t rows_ = 0;
    std::int32_t columns_ = 0;
    std::vector<T> values_;
};

// How a cell came to its state at the end of a run. The codes are stable.
enum class CellMark : std::uint8_t {
    Given = 0,      // not "?" on the input board: the run never changes it
    Unknown = 1,    // "?" on the input and still unknown at the end
    Mine = 2,       // "?" on the input, a mine by the first deduction pass
    Safe = 3,       // "?" on the input, safe by the first deduction pass
    GuessMine = 4,  // a mine placed by the search, or deduced after a placement
    GuessSafe = 5,  // safe after a placement of the search
    Conflict = 6,   // one of the cells of the first contradiction (see SolveResult::Marks)
};

// The word for a mark in a marks file: "given", "unknown", "mine", "safe",
// "guess-mine", "guess-safe", "conflict".
[[nodiscard]] BRENLOW3_API std::string_view CellMarkName(CellMark mark) noexcept;

// A board of the marks' words, of the marks' shape.
[[nodiscard]] BRENLOW3_API Board MarksBoard(const Grid<CellMark>& marks);

// The statistics a Solver holds now (after its last run, or as a failure
// left them): solver.Stats().
[[nodiscard]] BRENLOW3_API Statistics StatisticsOf(const Solver& solver) noexcept;

// A key point of a listing: a numbered cell with the board's largest
// combination count.
struct KeyPoint {
    std::int32_t Row = 0;     // from 0
    std::int32_t Column = 0;  // from 0
    std::int32_t Count = 0;   // its combination count, 1..70

    friend bool operator==(const KeyPoint&, const KeyPoint&) = default;
};

struct SolveResult {
    // The board as the run left it, each cell holding the text SolveBoard's
    // output board file gives it (a blank or safe cell "N"), so that
    // SolvedBoard.ToCsv() is that file's content.
    Board SolvedBoard;
    // The combination counts of the first listing, the numbers of
    // SolveBoard's count file (0 for every cell that is not numbered).
    Grid<std::int64_t> Counts;
    // The key points of the run's last listing, in reading order, with the
    // count each had there: the list a search would go on with. Empty when
    // that listing found none, which is how a key-point search that runs to
    // its end stops; a search stopped by a contradiction leaves the list of
    // the cycle it stopped in. (In validation mode: the last listing the
    // search made, along whichever path it was.)
    std::vector<KeyPoint> KeyPoints;
    // Every statistic but RunTime equals what SolveBoard reports for the
    // same board.
    Statistics Stats;
    // The run's messages, as Solver::Messages() holds them after SolveBoard.
    MessageList Messages;
    // A mark for every cell, of the solved board's shape. Conflict marks the
    // first contradiction of the run's messages: the numbered cell that
    // message names, and each of its neighbours that holds a mine at the
    // end or was "?" on the input (the cells whose states its number counts
    // against it). Without messages (validation mode, or no contradiction)
    // no cell is marked Conflict, except that a validation run whose first
    // deduction pass is contradicted marks that pass's first contradiction.
    Grid<CellMark> Marks;
};

// Solves `board` in memory as SolveBoard solves the board file holding
// board.ToCsv(). Throws the Error SolveBoard throws for that file, naming
// options.BoardName (or no file), a cancel or the time limit a
// CancelledError, memory that runs out a MemoryError. A board with a text
// holding ",", CR or LF is a ConversionError naming the cell.
[[nodiscard]] BRENLOW3_API SolveResult Solve(const Board& board, const SolveOptions& options = {});

// Solver::SolveBoard(in, board, counts, options) to the byte, the same files
// written at the same points and the same statistics and failures, that also
// writes the marks board of the run (MarksBoard of SolveResult::Marks) to
// `marks` once the solved board is written. A failure before that leaves
// the marks output as it was.
BRENLOW3_API void SolveBoardWithMarks(Solver& solver, const BoardSource& in, const OutputFile& board,
                                      const OutputFile& counts, const OutputFile& marks,
                                      const SolveOptions& options);

}  // namespace brenlow3

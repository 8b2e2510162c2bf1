// The marks of a run: how every cell came to its state at the end of the
// run, taken from the codes of the board as loaded, after the first
// deduction pass and at the end, and the run's first contradiction.
#pragma once

#include <cstdint>
#include <vector>

#include "brenlow3/solve.hpp"
#include "solver/solve_run.hpp"

namespace brenlow3::detail {

// The marks of a run: the codes of the board as loaded and after the first
// deduction pass, and whether a search followed, taken as the run goes.
class MarkRecorder {
public:
    explicit MarkRecorder(bool validate) : validate_(validate) {}

    // At the points of the run of the same names (RunOutputs).
    void Loaded(const SolveRun& run) { input_ = run.Board().Codes(); }
    void FirstPassDone(const SolveRun& run) { afterPass_ = run.Board().Codes(); }
    void FirstListing(const SolveRun& run, bool keyPointsListed) {
        // The search runs from the first listing unless it is empty or the board contradicted.
        searched_ = keyPointsListed && !run.Contradicted();
    }

    // The marks of the board as the run left it.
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
        if (messagesKept && !board.Messages().empty()) {
            const std::int32_t named = board.Messages().front().cell;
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

private:
    CellMark MarkOf(const CompactBoard& board, std::int32_t cell) const {
        const auto c = static_cast<std::size_t>(cell);
        if (input_[c] != CellCode::Unknown) {
            return CellMark::Given;
        }
        const CellCode now = board.Code(cell);
        if (now == CellCode::Unknown) {
            return CellMark::Unknown;
        }
        // The search changes only cells the first pass left unknown.
        const bool byFirstPass = afterPass_[c] == now;
        if (now == CellCode::Mine) {
            return byFirstPass ? CellMark::Mine : CellMark::GuessMine;
        }
        return byFirstPass ? CellMark::Safe : CellMark::GuessSafe;
    }

    bool validate_;
    bool searched_ = false;
    std::vector<CellCode> input_;
    std::vector<CellCode> afterPass_;
};

}  // namespace brenlow3::detail

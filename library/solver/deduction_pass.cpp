// The deduction pass. It works through the numbered cells as a queue in
// reading order: a cell that settles (all its missing mines are placed, or
// all its unknowns must be mines) leaves the queue, an undecided one goes to
// the back, and sweeps follow one another until a sweep changes nothing, the
// queue runs empty, or a contradiction stops the pass at once.
//
// Undecided cells keep their order from sweep to sweep, so the queue is a
// ring of the cells in reading order that the pass goes round and round.
// Examining a cell whose census leaves it undecided, or settled with nothing
// to change, changes nothing; only the cells whose census calls for a change
// or a message matter, and they are met in ring order from the head. Those
// are exactly the board's active cells, kept up to date as cells change: the
// pass takes the next active cell round the ring after the last one it
// examined, and ends when none is left.
#include "solver/cell_texts.hpp"
#include "solver/deduction_rules.hpp"
#include "solver/solve_run.hpp"

namespace brenlow3::detail {

void SolveRun::Examine(std::int32_t cell, PassOutcome outcome) {
    switch (outcome) {
    case PassOutcome::UnknownsSafe:
    case PassOutcome::UnknownsMines: {
        const CellCode code =
            outcome == PassOutcome::UnknownsSafe ? CellCode::Blank : CellCode::Mine;
        for (unsigned around = board_.Around(cell, CellCode::Unknown); around != 0;
             around &= around - 1) {
            board_.Change(board_.AroundCell(cell, static_cast<unsigned>(__builtin_ctz(around))), code);
        }
        break;
    }
    case PassOutcome::BoardPosition:
    case PassOutcome::OtherCalcs:
    case PassOutcome::Surrounded:
        board_.WriteMessage(cell, ReasonText(outcome));
        break;
    case PassOutcome::Undecided:
    case PassOutcome::Settled:
        break;
    }
}

void SolveRun::ProcessQueue() {
    if (board_.NumberedCount() == 0) {
        return;
    }
    if (Contradicted()) {
        // A board that already carries a message gets its head examined, and
        // the pass stops right after it.
        const std::int32_t head = board_.FirstNumbered();
        Examine(head, board_.OutcomeAt(head));
        return;
    }
    std::int32_t from = 0;
    for (std::uint32_t examined = 1;; ++examined) {
        if (examined % 4096 == 0) {
            CheckCancelled();
        }
        const std::int32_t cell = board_.NextActive(from);
        if (cell == IndexSet::kNone) {
            return;
        }
        Examine(cell, board_.OutcomeAt(cell));
        if (Contradicted()) {
            return;
        }
        from = cell + 1;
    }
}

}  // namespace brenlow3::detail

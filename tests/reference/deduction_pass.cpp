// The deduction pass: settles every unknown cell that follows from one
// numbered cell and its neighbours, sweep after sweep, until a sweep makes no
// progress, the queue runs empty, or a contradiction is found.
#include "brenlow3/errors.hpp"
#include "reference_solver.hpp"
#include "solver/cell_texts.hpp"
#include "solver/number_reading.hpp"

namespace brenlow3 {

using detail::ContradictionMessage;

namespace {

// The number of a numbered cell for the pass, naming the cell on failure.
std::int16_t CellNumber(const std::string& text, std::int32_t y, std::int32_t x) {
    try {
        return detail::LeadingNumber16(text);
    } catch (Error& error) {
        error.SetCell(y + 1, x + 1);
        throw;
    }
}

}  // namespace

Board ReferenceSolver::ProcessQueue(const Queue& queue, const Board& board) const {
    Queue q;
    q.Import(queue);
    Board b;
    b.Import(board);
    NeighbourArray labels;

    // Sets every unknown neighbour of (y, x) to `text`, direction 1 to 8.
    auto settleUnknowns = [&](std::int32_t y, std::int32_t x, const char* text) {
        for (std::int32_t k = 1; k <= 8; ++k) {
            if (labels[static_cast<std::size_t>(k)] == "?") {
                const BoardCoord n = NeighbourCoord(b, k, y, x);
                b.Value(n.Y, n.X, text);
            }
        }
    };

    bool progress = true;
    while (progress) {
        progress = false;
        BoardCoord current = q.AccessQ();
        BoardCoord firstDeferred{-1, -1};
        while (current.X != -1) {
            if (current == firstDeferred) {
                break;  // the sweep is complete
            }
            const std::int32_t y = current.Y;
            const std::int32_t x = current.X;
            const std::string text = b.Value(y, x);
            if (!detail::IsNumberedText(text)) {
                q.RemoveQ(y, x);
            } else {
                const Census c = SurveyNeighbours(b, y, x, labels);
                const std::int16_t n = CellNumber(text, y, x);
                const int mines = c.MineCount;
                const int unknowns = c.QCount;
                if (n > c.ValidCount) {
                    q.RemoveQ(y, x);
                    b.WriteMessage(ContradictionMessage(y, x, detail::kBoardPositionReason));
                } else if (mines + unknowns < n) {
                    q.RemoveQ(y, x);
                    b.WriteMessage(ContradictionMessage(y, x, detail::kOtherCalcsReason));
                } else if (mines == n) {
                    if (unknowns > 0) {
                        settleUnknowns(y, x, "N");
                        progress = true;
                    }
                    q.RemoveQ(y, x);
                } else if (mines > n) {
                    q.RemoveQ(y, x);
                    b.WriteMessage(ContradictionMessage(y, x, detail::kSurroundedReason));
                } else if (mines + unknowns == n) {
                    progress = true;
                    settleUnknowns(y, x, "M");
                    q.RemoveQ(y, x);
                } else {
                    // Undecided: to the end of the queue, remembering the first deferral.
                    if (firstDeferred.X == -1) {
                        firstDeferred = current;
                    }
                    q.MoveQ(y, x);
                }
            }
            if (b.MessageCount() > 0) {
                current = BoardCoord{-1, -1};
                progress = false;
            } else {
                current = q.AccessQ();
            }
        }
        if (current.X == -1) {
            progress = false;
        }
    }
    return b;
}

}  // namespace brenlow3

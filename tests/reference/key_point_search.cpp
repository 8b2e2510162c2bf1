// The key-point search: cycle after cycle, at each key point of the current
// list, keep the first placement of its missing mines that survives a
// deduction pass; then list the key points again on the board reached.
#include "reference_solver.hpp"
#include "solver/checked.hpp"
#include "key_points.hpp"
#include "solver/number_reading.hpp"

namespace brenlow3 {

// Runs until a listing finds no key points or the work board holds a message. Needs the board,
// counts and queue that LoadBoard leaves on the solver.
void ReferenceSolver::KeyPointCycles(std::string keyList) {
    while (!keyList.empty() && workBoard_->MessageCount() == 0) {
        stats_.KPCycles = detail::CheckedAdd32(stats_.KPCycles, 1, "KPCycles");
        const std::vector<BoardCoord> entries = detail::SplitKeyList(keyList);
        const auto n = static_cast<std::int64_t>(entries.size());
        // Summed before any key point is solved, so entries skipped after a contradiction still
        // count, here and in KPCounter.
        for (const BoardCoord& entry : entries) {
            stats_.MyMaxCombos += detail::WholeNumberDouble(probBoard_->Value(entry.Y, entry.X));
        }
        stats_.KPCounter = detail::CheckedAdd32(stats_.KPCounter, n, "KPCounter");
        // Each key point starts from the board the previous one left, so its neighbours may
        // already be settled by the time its turn comes.
        for (std::size_t i = 0; i < entries.size() && workBoard_->MessageCount() == 0; ++i) {
            Board kept = SolveKeyPoint(*workBoard_, entries[i].Y, entries[i].X);
            workBoard_->Import(kept);
        }
        keyList.clear();
        if (workBoard_->MessageCount() == 0) {
            keyList = FindKeyPoints(*workBoard_, *probBoard_);
        }
    }
}

Board ReferenceSolver::SolveKeyPoint(const Board& board, std::int32_t Y, std::int32_t X) {
    Board b0;
    b0.Import(board);
    NeighbourArray combos;
    const Census census = SurveyNeighbours(b0, Y, X, combos);
    // A "3" with one mine beside it gives k = 2.
    const std::int16_t k = detail::CheckedSub16(detail::KeyPointNumber(b0.Value(Y, X), Y, X),
                                                census.MineCount, "mines to place");
    Board r;
    // With nothing to place, or more mines than unknowns, the board goes back unchanged and
    // CCounter stays put.
    if (!detail::HasCombosToTry(k, census.QCount)) {
        r.Import(b0);
    } else {
        NextCombo(combos, k);
        bool kept = false;
        // For k = 2 among three unknowns the places run 1-2, 1-3, 2-3, then "X". If all fail, r
        // keeps the last failed board, whose messages stop KeyPointCycles.
        while (combos[1] != "X" && !kept) {
            Queue q;
            q.Import(*workQueue_);
            stats_.CCounter = detail::CheckedAdd32(stats_.CCounter, 1, "CCounter");
            // Built from b0 each time, so a failed placement leaves no marks on the next.
            r.Import(ApplyCombo(b0, combos, Y, X));
            r.Import(ProcessQueue(q, r));
            if (r.MessageCount() == 0) {
                kept = true;
            } else {
                NextCombo(combos, k);
            }
        }
    }
    Board result;
    result.Import(r);
    return result;
}

}  // namespace brenlow3

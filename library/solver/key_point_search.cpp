// The key-point search: cycle after cycle, at each key point of the current
// list, keep the first placement of its missing mines that survives the
// deduction pass; then list the key points again on the board reached. It
// ends when no key point is left or the board carries a message.
#include "solver/checked.hpp"
#include "solver/key_points.hpp"
#include "solver/solve_run.hpp"

namespace brenlow3::detail {

void SolveRun::KeyPointCycles(std::vector<std::int32_t> keyPoints) {
    while (!keyPoints.empty() && !Contradicted()) {
        solver_.stats_.KPCycles = CheckedAdd32(solver_.stats_.KPCycles, 1, "KPCycles");
        // Every key point of a list has the board's largest count.
        for (const std::int32_t cell : keyPoints) {
            solver_.stats_.MyMaxCombos += static_cast<double>(board_.ListingClass(cell));
        }
        solver_.stats_.KPCounter = CheckedAdd32(solver_.stats_.KPCounter,
                                          static_cast<std::int64_t>(keyPoints.size()), "KPCounter");
        for (std::size_t i = 0; i < keyPoints.size() && !Contradicted(); ++i) {
            SolveKeyPoint(keyPoints[i]);
        }
        keyPoints.clear();
        if (!Contradicted()) {
            keyPoints = FindKeyPoints();
        }
    }
}

void SolveRun::SolveKeyPoint(std::int32_t cell) {
    const std::int16_t k = MinesToPlace(cell);
    if (!HasCombosToTry(k, board_.Unknowns(cell))) {
        return;
    }
    Combination combination = SurveyNeighbours(cell, k);
    NextCombo(combination);
    board_.Record(true);
    const CompactBoard::Mark start = board_.Here();
    // The board is at rest between placements too: one copy serves them all.
    AroundCopy around;
    const bool trying = CopyAround(cell, around);
    PlacementTrial trial;
    while (true) {
        CheckCancelled();
        solver_.stats_.CCounter = CheckedAdd32(solver_.stats_.CCounter, 1, "CCounter");
        ShowProgress();
        // Tried around the key point first: a placement that fails there
        // leaves the board as it is, unless it is the last, whose attempt
        // stays with its message when every placement fails; one that
        // survives there makes the pass's changes at once.
        trial.outcome = PlacementTrial::Unknown;
        if (trying) {
            TryAround(around, combination, trial);
        }
        Combination next = combination;
        if (trial.outcome != PlacementTrial::Survives) {
            NextCombo(next);
        }
        if (trial.outcome == PlacementTrial::Contradicted && !next.exhausted) {
            combination = next;
            continue;
        }
        if (trial.outcome == PlacementTrial::Survives) {
            for (std::int32_t i = 0; i < trial.changeCount; ++i) {
                board_.Change(trial.changes[static_cast<std::size_t>(i)].first,
                              trial.changes[static_cast<std::size_t>(i)].second);
            }
            break;  // kept
        }
        ApplyCombo(combination);
        ProcessQueue();
        if (!Contradicted()) {
            break;  // kept
        }
        if (next.exhausted) {
            break;  // every placement failed: the last attempt stays, with its message
        }
        board_.Undo(start);
        combination = next;
    }
    board_.Commit();
    board_.Record(false);
}

}  // namespace brenlow3::detail

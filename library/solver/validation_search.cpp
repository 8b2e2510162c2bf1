// The validation search: every combination at every key point, depth first.
// A level handles one key point of a list; a combination that survives the
// deduction pass goes on with the next key point of the list or, when the
// list is used up, with a new listing of the key points on the board
// reached. A path that ends on a board without key points is validated; a
// key point at which no combination survives has failed.
//
// All levels work on the one board: a level marks the board as it found it
// and goes back to the mark before each further combination. A level that is
// done leaves the board as its last combination (and the levels below it)
// left it, which is what the run keeps when the search is over. The levels
// live on a stack of their own, so a path of any depth fits in memory.
#include "solver/checked.hpp"
#include "solver/key_points.hpp"
#include "solver/solve_run.hpp"

namespace brenlow3::detail {

namespace {

struct Level {
    std::size_t list = 0;       // the key-point list this level belongs to
    std::size_t index = 0;      // this level's entry in it
    std::int32_t keyPoint = 0;  // numbered cell of that entry
    bool tries = false;         // the key point has combinations to try
    Combination combination;
    CompactBoard::Mark start;   // the board as the level found it
    std::int32_t survivors = 0;
    bool ownsNextList = false;  // the level below explores a list this level made
};

}  // namespace

void SolveRun::ValidateCombos(std::vector<std::int32_t> keyPoints) {
    // Lists in use along the current path; each level below the one that made
    // a list works through it, so they come and go as a stack.
    std::vector<std::vector<std::int32_t>> lists;
    lists.push_back(std::move(keyPoints));
    std::vector<Level> stack;

    auto enter = [&](std::size_t list, std::size_t index) {
        CheckCancelled();
        Level level;
        level.list = list;
        level.index = index;
        level.keyPoint = lists[list][index];
        const std::int16_t k = MinesToPlace(level.keyPoint);
        level.tries = HasCombosToTry(k, board_.Unknowns(level.keyPoint));
        if (level.tries) {
            level.combination = SurveyNeighbours(level.keyPoint, k);
            NextCombo(level.combination);
        }
        level.start = board_.Here();
        stack.push_back(level);
    };
    auto validated = [&] {
        solver_.stats_.KPCombosValidated =
            CheckedAdd32(solver_.stats_.KPCombosValidated, 1, "KPCombosValidated");
    };
    auto failed = [&] {
        solver_.stats_.KpCombosFailed = CheckedAdd32(solver_.stats_.KpCombosFailed, 1, "KpCombosFailed");
    };
    // Where a level that has reached the end of its list goes: a new listing,
    // explored from its first entry when there is one.
    auto listAgain = [&](Level& level) {
        std::vector<std::int32_t> next = FindKeyPoints();
        if (next.empty()) {
            validated();
            return false;
        }
        lists.push_back(std::move(next));
        level.ownsNextList = true;
        return true;
    };

    board_.Record(true);
    enter(0, 0);
    bool backFromBelow = false;
    while (true) {
        Level& level = stack.back();
        const std::size_t last = lists[level.list].size() - 1;
        bool descend = false;
        if (backFromBelow && level.ownsNextList) {
            lists.pop_back();
            level.ownsNextList = false;
        }
        if (level.tries) {
            if (backFromBelow) {
                Combination next = level.combination;
                NextCombo(next);
                if (!next.exhausted) {
                    board_.Undo(level.start);
                }
                level.combination = next;
            }
            while (!level.combination.exhausted) {
                CheckCancelled();
                solver_.stats_.CCounter = CheckedAdd32(solver_.stats_.CCounter, 1, "CCounter");
                ShowProgress(stack.size());
                ApplyCombo(level.combination);
                ProcessQueue();
                if (!Contradicted()) {
                    ++level.survivors;
                    if (level.index < last || listAgain(level)) {
                        descend = true;
                        break;
                    }
                }
                Combination next = level.combination;
                NextCombo(next);
                if (!next.exhausted) {
                    board_.Undo(level.start);
                }
                level.combination = next;
            }
            if (!descend && level.survivors == 0) {
                failed();
            }
        } else if (!backFromBelow) {
            if (Contradicted()) {
                failed();
            } else if (level.index < last || listAgain(level)) {
                descend = true;
            }
        }

        if (descend) {
            const std::size_t list = level.ownsNextList ? lists.size() - 1 : level.list;
            const std::size_t index = level.ownsNextList ? 0 : level.index + 1;
            enter(list, index);
            backFromBelow = false;
            continue;
        }
        stack.pop_back();
        if (stack.empty()) {
            return;
        }
        backFromBelow = true;
    }
}

}  // namespace brenlow3::detail

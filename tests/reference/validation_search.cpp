// The validation search: every combination at every key point, depth first.
// Each level handles one key point of a list on its own copy of the board; a
// surviving combination goes on with the next key point of the list, or,
// when the list is used up, with a new listing of the key points. Paths that
// end on a board without key points are validated; key points at which no
// combination survives have failed.
//
// The levels are kept on an explicit stack rather than the native one, so a
// path of any depth fits in memory alone.
#include <vector>

#include "reference_solver.hpp"
#include "solver/checked.hpp"
#include "key_points.hpp"

namespace brenlow3 {

namespace {

struct Level {
    Board b0;              // the level's copy of the given board; never changed
    std::string list;      // the key-point list this level belongs to
    std::int32_t index = 0;
    std::int32_t last = 0;
    std::int32_t y = 0;
    std::int32_t x = 0;
    NeighbourArray combos;
    std::int16_t k = 0;
    bool tries = false;    // the key point has combinations to try
    Board r;               // the board of the last combination tried
    std::int32_t survivors = 0;
    std::string newList;   // the listing made when this level's list was used up
};

}  // namespace

Board ReferenceSolver::ValidateCombos(const Board& board, std::int32_t index, const std::string& list) {
    std::vector<Level> stack;

    // Steps 1 to 3 of a level: copy the board, find the key point, its census
    // and the mines it lacks.
    auto enter = [&](const Board& given, std::int32_t entryIndex, const std::string& keyList) {
        Level level;
        level.b0.Import(given);
        level.list = keyList;
        const std::vector<BoardCoord> entries = detail::SplitKeyList(keyList);
        level.index = entryIndex;
        level.last = static_cast<std::int32_t>(entries.size()) - 1;
        level.y = entries.at(static_cast<std::size_t>(entryIndex)).Y;
        level.x = entries.at(static_cast<std::size_t>(entryIndex)).X;
        const Census census = SurveyNeighbours(level.b0, level.y, level.x, level.combos);
        level.k = detail::CheckedSub16(
            detail::KeyPointNumber(level.b0.Value(level.y, level.x), level.y, level.x),
            census.MineCount, "mines to place");
        level.tries = detail::HasCombosToTry(level.k, census.QCount);
        if (level.tries) {
            NextCombo(level.combos, level.k);
        }
        stack.push_back(std::move(level));
    };

    enter(board, index, list);
    bool backFromBelow = false;  // the top level resumes after the level below it returned
    Board returned;        // the board a finished level hands to the one above

    while (true) {
        Level& level = stack.back();
        bool descend = false;
        if (level.tries) {
            if (backFromBelow) {
                // Back from below a surviving combination: take its board, then the next one.
                level.r.Import(returned);
                NextCombo(level.combos, level.k);
            }
            while (level.combos[1] != "X") {
                stats_.CCounter = detail::CheckedAdd32(stats_.CCounter, 1, "CCounter");
                Board attempt;
                attempt.Import(ApplyCombo(level.b0, level.combos, level.y, level.x));
                level.r = ProcessQueue(*workQueue_, attempt);
                if (level.r.MessageCount() == 0) {
                    level.survivors = detail::CheckedAdd32(level.survivors, 1, "survivor count");
                    if (level.index < level.last) {
                        descend = true;
                        break;
                    }
                    level.newList = FindKeyPoints(level.r, *probBoard_);
                    if (!level.newList.empty()) {
                        descend = true;
                        break;
                    }
                    stats_.KPCombosValidated = detail::CheckedAdd32(stats_.KPCombosValidated, 1,
                                                              "KPCombosValidated");
                }
                NextCombo(level.combos, level.k);
            }
            if (!descend && level.survivors == 0) {
                level.r.FailFlag(true);
                stats_.KpCombosFailed = detail::CheckedAdd32(stats_.KpCombosFailed, 1, "KpCombosFailed");
            }
        } else if (backFromBelow) {
            // Back from below a key point with nothing to try.
            level.r.Import(returned);
        } else {
            level.r.Import(level.b0);
            if (level.r.MessageCount() > 0) {
                stats_.KpCombosFailed = detail::CheckedAdd32(stats_.KpCombosFailed, 1, "KpCombosFailed");
                level.r.FailFlag(true);
            } else if (level.index < level.last) {
                descend = true;
            } else {
                level.newList = FindKeyPoints(level.r, *probBoard_);
                if (level.newList.empty()) {
                    stats_.KPCombosValidated = detail::CheckedAdd32(stats_.KPCombosValidated, 1,
                                                              "KPCombosValidated");
                } else {
                    descend = true;
                }
            }
        }

        if (descend) {
            // The level below explores the next key point of this list, or the
            // new list, on the board just reached.
            // (enter copies what it needs before the stack grows.)
            if (level.index < level.last) {
                enter(level.r, level.index + 1, level.list);
            } else {
                enter(level.r, 0, level.newList);
            }
            backFromBelow = false;
            continue;
        }

        // This level is finished: its result is R.
        returned = Board();
        returned.Import(level.r);
        stack.pop_back();
        if (stack.empty()) {
            return returned;
        }
        backFromBelow = true;
    }
}

}  // namespace brenlow3

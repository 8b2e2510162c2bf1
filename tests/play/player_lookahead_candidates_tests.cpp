// The cells the look ahead takes: the best by the chance of progress, with
// the safest cells of all among them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "lookahead_candidates.hpp"

namespace brenlow3::play {
namespace {

struct Cell {
    std::int32_t cell;
    double probability;
    double score;  // the chance of progress times that of being safe
};

TEST(LookaheadCandidates, TheSafestCellsAreAlwaysLookedAt) {
    struct Case {
        const char* Name;
        std::vector<Cell> Cells;
        std::size_t Looked;
        std::size_t Safest;
        std::vector<std::int32_t> Expected;  // the cells looked at (the look ahead orders them itself)
    };
    const std::vector<Case> cases = {
        {"none asked: the best by score",
         {{0, 0.10, 0.2}, {1, 0.12, 0.5}, {2, 0.11, 0.4}, {3, 0.05, 0.0}},
         2, 0, {1, 2}},
        {"the safest, last by score, in place of the last of the others",
         {{0, 0.10, 0.2}, {1, 0.12, 0.5}, {2, 0.11, 0.4}, {3, 0.05, 0.0}},
         2, 1, {1, 3}},
        {"two safest, one of them already among the best",
         {{0, 0.10, 0.2}, {1, 0.04, 0.5}, {2, 0.11, 0.4}, {3, 0.05, 0.0}, {4, 0.12, 0.3}},
         3, 2, {1, 2, 3}},
        {"as many safest as looked at: only the safest",
         {{0, 0.10, 0.2}, {1, 0.12, 0.5}, {2, 0.11, 0.4}, {3, 0.05, 0.0}, {4, 0.06, 0.1}},
         2, 2, {3, 4}},
        {"equally safe cells go by score", {{0, 0.05, 0.1}, {1, 0.20, 0.9}, {2, 0.05, 0.3}, {3, 0.05, 0.2}},
         2, 1, {1, 2}},
        {"fewer cells than looked at: all of them", {{0, 0.10, 0.2}, {1, 0.05, 0.0}}, 2, 1, {0, 1}},
    };
    auto before = [](const Cell& a, const Cell& b) { return a.score != b.score ? a.score > b.score : a.cell < b.cell; };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Name);
        std::vector<Cell> cells = test.Cells;
        std::vector<Cell> scratch;
        const std::size_t looked = std::min(test.Looked, cells.size());
        ChooseLookedAt(cells, looked, test.Safest, 1e-9, before, scratch);
        std::vector<std::int32_t> chosen;
        for (std::size_t i = 0; i < looked; ++i) chosen.push_back(cells[i].cell);
        std::sort(chosen.begin(), chosen.end());
        EXPECT_EQ(chosen, test.Expected);
        // Nothing lost or made up.
        std::vector<std::int32_t> all;
        for (const Cell& cell : cells) all.push_back(cell.cell);
        std::sort(all.begin(), all.end());
        std::vector<std::int32_t> given;
        for (const Cell& cell : test.Cells) given.push_back(cell.cell);
        std::sort(given.begin(), given.end());
        EXPECT_EQ(all, given);
    }
}

}  // namespace
}  // namespace brenlow3::play

// A mine total out of reach of the parts' fewest and most mines is found
// before the counts by mine number: the result, its reason and its
// statistics are those of the full count, and a total within reach, or a
// part without a placement, still goes through the counts.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "brenlow3/board.hpp"
#include "brenlow3/probability.hpp"
#include "engine_tuning.hpp"
#include "hard_boards.hpp"

namespace brenlow3_probability_tests {
namespace {

using brenlow3::Board;
using brenlow3::CellPosition;
using brenlow3::Inconsistency;
using brenlow3::MineProbabilities;
using brenlow3::ProbabilityOptions;
using brenlow3::ProbabilityStatistics;
using brenlow3::probability::ComputeMineProbabilitiesTuned;
using brenlow3::probability::EngineTuning;

MineProbabilities Count(const Board& board, std::int64_t total, bool rangeFirst) {
    ProbabilityOptions options;
    options.MineTotal = total;
    EngineTuning tuning;
    tuning.rangeFirst = rangeFirst;
    return ComputeMineProbabilitiesTuned(board, options, tuning);
}

void ExpectSameStatistics(const ProbabilityStatistics& a, const ProbabilityStatistics& b, const std::string& name) {
    EXPECT_EQ(a.groups, b.groups) << name;
    EXPECT_EQ(a.components, b.components) << name;
    EXPECT_EQ(a.settledGroups, b.settledGroups) << name;
    EXPECT_EQ(a.parts, b.parts) << name;
    EXPECT_EQ(a.backtracked, b.backtracked) << name;
    EXPECT_EQ(a.bigParts, b.bigParts) << name;
    EXPECT_EQ(a.maxWidth, b.maxWidth) << name;
    EXPECT_EQ(a.maxStates, b.maxStates) << name;
    EXPECT_EQ(a.largestPart, b.largestPart) << name;
}

// Everything a caller can read of the two results is the same.
void ExpectSameResults(const MineProbabilities& fast, const MineProbabilities& full, const std::string& name) {
    ASSERT_EQ(fast.Rows(), full.Rows()) << name;
    ASSERT_EQ(fast.Columns(), full.Columns()) << name;
    ASSERT_EQ(fast.Consistent(), full.Consistent()) << name;
    EXPECT_EQ(fast.Cause(), full.Cause()) << name;
    EXPECT_EQ(fast.Reason(), full.Reason()) << name;
    EXPECT_EQ(fast.Conflict(), full.Conflict()) << name;
    EXPECT_EQ(fast.Placements(), full.Placements()) << name;
    EXPECT_EQ(fast.ShareCount(), full.ShareCount()) << name;
    ExpectSameStatistics(fast.Statistics(), full.Statistics(), name);
    for (std::int32_t y = 0; y < full.Rows(); ++y) {
        for (std::int32_t x = 0; x < full.Columns(); ++x) {
            ASSERT_EQ(fast.IsUnknown(y, x), full.IsUnknown(y, x)) << name;
            ASSERT_EQ(fast.ShareIndex(y, x), full.ShareIndex(y, x)) << name;
            if (full.Consistent() && full.IsUnknown(y, x)) {
                ASSERT_EQ(fast.Exact(y, x), full.Exact(y, x)) << name;
            }
        }
    }
}

// "?,1,?,1,?" holds one mine (the middle) or two (the ends); the "1" at the
// start settles its neighbour, the "M" is marked and the last "?" sees no
// number: 1 + 1 + 1..2 + 0..1 mines, from 3 to 5, with 5 unknown cells.
const std::string kRangeBoard = "1,?,N,?,1,?,1,?,N,?,M\r\n";

struct TotalCase {
    const char* name;
    std::string board;
    std::int64_t total;
    std::optional<Inconsistency> cause;  // none: placements with that total
    const char* reason;
};

void PrintTo(const TotalCase& c, std::ostream* os) { *os << c.name; }

class TotalAgainstRange : public testing::TestWithParam<TotalCase> {};

TEST_P(TotalAgainstRange, IsReportedAsTheFullCountReportsIt) {
    const TotalCase& c = GetParam();
    const Board board = Board::FromCsv(c.board);
    const MineProbabilities fast = Count(board, c.total, true);
    ExpectSameResults(fast, Count(board, c.total, false), c.name);
    if (!c.cause) {
        EXPECT_TRUE(fast.Consistent()) << fast.Reason();
        EXPECT_GT(fast.Placements(), 0);
        return;
    }
    EXPECT_EQ(fast.Cause(), *c.cause);
    EXPECT_EQ(fast.Reason(), c.reason);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TotalAgainstRange,
    testing::Values(
        TotalCase{"Below", kRangeBoard, 2, Inconsistency::MineTotal,
                  "no placement that satisfies the numbers has 2 mines in all; they have from 3 to 5"},
        TotalCase{"AtFewest", kRangeBoard, 3, std::nullopt, ""},
        TotalCase{"Within", kRangeBoard, 4, std::nullopt, ""},
        TotalCase{"AtMost", kRangeBoard, 5, std::nullopt, ""},
        TotalCase{"Above", kRangeBoard, 6, Inconsistency::MineTotal,
                  "no placement that satisfies the numbers has 6 mines in all; they have from 3 to 5"},
        // Without a free cell the range can be one number.
        TotalCase{"AboveExactly", "?,1\r\n?,?\r\n", 2, Inconsistency::MineTotal,
                  "no placement that satisfies the numbers has 2 mines in all; they have exactly 1"},
        TotalCase{"BelowExactly", "?,1\r\n?,?\r\n", 0, Inconsistency::MineTotal,
                  "no placement that satisfies the numbers has 0 mines in all; they have exactly 1"},
        // The checks against the marked and unknown cells come first.
        TotalCase{"BelowMarked", kRangeBoard, 0, Inconsistency::MineTotal,
                  "the mine total 0 is less than the 1 mines marked on the board"},
        TotalCase{"AboveUnknown", kRangeBoard, 7, Inconsistency::MineTotal,
                  "the mine total 7 is more than the 1 marked mines and 5 unknown cells together"},
        // A component without a placement is the reason, whatever the
        // total; here the second, after one that has placements.
        TotalCase{"PartWithoutPlacement", "?,1,N,N,N,?\r\n?,?,N,N,N,3\r\n", 6, Inconsistency::Numbers,
                  "no placement satisfies the number at 2,6"},
        TotalCase{"OddTriangle", "?,1,?,N\r\n1,N,1,N\r\nN,?,N,N\r\n", 0, Inconsistency::Numbers,
                  "no placement satisfies the numbers at 1,2 2,1 2,3"}),
    [](const testing::TestParamInfo<TotalCase>& info) { return std::string(info.param.name); });

// Random reveals, on every third board some "?" cells then marked "M" at
// random (right or wrong, so that some boards have no placement), each counted with many
// totals both ways.
TEST(TotalAgainstRange, RandomBoardsGiveTheFullCountsResults) {
    struct Kind {
        std::int32_t size;
        double density;
        double open;
        std::int32_t seeds;
        std::int32_t totalStep;
    };
    const Kind kinds[] = {{4, 0.25, 0.5, 60, 1}, {6, 0.2, 0.6, 60, 1}, {9, 0.2, 0.6, 40, 2},
                          {14, 0.2, 0.6, 16, 7}, {24, 0.2, 0.6, 12, 23}, {30, 0.2, 0.5, 4, 60}};
    std::int64_t outOfReach = 0;
    std::int64_t withoutPlacement = 0;
    std::int64_t placed = 0;
    for (const Kind& kind : kinds) {
        for (std::int32_t seed = 1; seed <= kind.seeds; ++seed) {
            std::string csv = RandomlyOpenedBoard(kind.size, kind.density, kind.open, static_cast<std::uint64_t>(seed));
            std::mt19937_64 rng(static_cast<std::uint64_t>(seed) * 7919U + static_cast<std::uint64_t>(kind.size));
            for (char& c : csv) {
                if (seed % 3 == 0 && c == '?' && rng() % 8 == 0) c = 'M';
            }
            const Board board = Board::FromCsv(csv);
            const std::int64_t cells = std::int64_t{kind.size} * kind.size;
            for (std::int64_t total = seed % kind.totalStep; total <= cells; total += kind.totalStep) {
                const std::string name =
                    std::to_string(kind.size) + " seed " + std::to_string(seed) + " total " + std::to_string(total);
                const MineProbabilities fast = Count(board, total, true);
                ExpectSameResults(fast, Count(board, total, false), name);
                if (fast.Consistent()) {
                    ++placed;
                } else if (fast.Cause() == Inconsistency::Numbers) {
                    ++withoutPlacement;
                } else if (fast.Reason().find("mines in all") != std::string::npos) {
                    ++outOfReach;
                }
            }
        }
    }
    // The boards cover every way: placements, none, and a total out of reach.
    EXPECT_GT(placed, 0);
    EXPECT_GT(withoutPlacement, 0);
    EXPECT_GT(outOfReach, 0);
}

}  // namespace
}  // namespace brenlow3_probability_tests

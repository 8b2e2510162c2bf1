// The player's probabilities against every placement of small positions.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "brenlow3/play.hpp"
#include "frontier_probabilities.hpp"
#include "player_brute_force.hpp"
#include "position_knowledge.hpp"
#include "random_safe_opening.hpp"

namespace brenlow3::play {
namespace {

struct Shape {
    std::int32_t Rows;
    std::int32_t Columns;
    std::int64_t Mines;
};

// Positions from random games with random safe cells opened, so that they
// have several components, cells off the frontier and, near the end, a mine
// total that decides cells on its own.
TEST(PlayerProbabilities, EqualEveryPlacementCountedWithTheMineTotal) {
    const std::vector<Shape> shapes = {{4, 5, 5}, {5, 4, 4}, {3, 7, 6}, {6, 4, 6}, {4, 4, 2}};
    std::mt19937 random(12345);
    std::int64_t positions = 0;
    std::int64_t severalComponents = 0;
    std::int64_t decidedByTotal = 0;  // an off-frontier cell settled by the total
    // One for all positions, so that components come back from its cache too.
    FrontierProbabilities probabilities;
    for (const Shape& shape : shapes) {
        for (std::uint64_t seed = 0; seed < 30; ++seed) {
            GameSettings settings{shape.Rows, shape.Columns, shape.Mines, {0, 0}, FirstClickRule::Safe};
            Game game(settings, seed);
            const bool rules = seed % 2 == 0;
            while (game.Status() == GameStatus::Playing) {
                const GameView view = game.View();
                PositionKnowledge knowledge;
                knowledge.Update(view, -1);
                if (rules) knowledge.ApplySingleCellRules();
                ASSERT_TRUE(probabilities.Compute(knowledge));
                const testing::BruteForce truth = testing::CountPlacements(view);
                ASSERT_GT(truth.Placements, 0);
                ++positions;
                if (probabilities.Components().size() >= 2) ++severalComponents;
                std::vector<std::int32_t> safe;
                for (std::int32_t cell = 0; cell < view.Rows * view.Columns; ++cell) {
                    if (view.Cells[cell] != kUnknownCell) continue;
                    SCOPED_TRACE("seed " + std::to_string(seed) + " cell " + std::to_string(cell));
                    EXPECT_NEAR(probabilities.Probability(cell), truth.Probability(cell), 1e-9);
                    const Certainty expected =
                        truth.Safe(cell) ? Certainty::Safe : truth.Mine(cell) ? Certainty::Mine : Certainty::None;
                    EXPECT_EQ(probabilities.CertaintyOf(cell), expected);
                    if (truth.Safe(cell)) safe.push_back(cell);
                    if (probabilities.GroupOf(cell) < 0 && knowledge.State(cell) == Knowledge::Unknown &&
                        expected != Certainty::None)
                        ++decidedByTotal;
                }
                testing::OpenRandomSafeCell(game, random);
            }
        }
    }
    // The cases that matter were met.
    EXPECT_GT(positions, 600);
    EXPECT_GT(severalComponents, 60);
    EXPECT_GT(decidedByTotal, 5);
}

// A grid of open cells two apart, unknown cells between, is one component with far too
// many assignments to enumerate: it goes to the exact engine, in bounded
// time, and what it calls certain is so.
TEST(PlayerProbabilities, AComponentTooBigToEnumerateIsCountedInBounds) {
    constexpr std::int32_t kSide = 21;
    std::mt19937 random(99);
    std::vector<std::uint8_t> mine(kSide * kSide, 0);
    std::int64_t mines = 0;
    for (std::int32_t cell = 0; cell < kSide * kSide; ++cell) {
        if (cell / kSide % 2 == 0 && cell % kSide % 2 == 0) continue;  // open
        mine[static_cast<std::size_t>(cell)] = random() % 10 < 2;
        mines += mine[static_cast<std::size_t>(cell)];
    }
    std::vector<std::int8_t> cells(kSide * kSide, kUnknownCell);
    for (std::int32_t cell = 0; cell < kSide * kSide; ++cell) {
        const std::int32_t row = cell / kSide;
        const std::int32_t column = cell % kSide;
        if (row % 2 != 0 || column % 2 != 0) continue;
        std::int8_t around = 0;
        for (std::int32_t r = row - 1; r <= row + 1; ++r)
            for (std::int32_t c = column - 1; c <= column + 1; ++c)
                if (r >= 0 && r < kSide && c >= 0 && c < kSide)
                    around = static_cast<std::int8_t>(around + mine[static_cast<std::size_t>(r * kSide + c)]);
        cells[static_cast<std::size_t>(cell)] = around;
    }
    const GameView view{kSide, kSide, mines, cells.data()};
    PositionKnowledge knowledge;
    knowledge.Update(view, -1);
    FrontierProbabilities probabilities;
    ASSERT_TRUE(probabilities.Compute(knowledge));
    bool engine = false;
    for (const FrontierComponent& component : probabilities.Components())
        engine = engine || component.Method == CountMethod::Engine;
    EXPECT_TRUE(engine);
    std::int32_t certain = 0;
    for (std::int32_t cell = 0; cell < kSide * kSide; ++cell) {
        if (cells[static_cast<std::size_t>(cell)] != kUnknownCell) continue;
        const double p = probabilities.Probability(cell);
        EXPECT_GE(p, 0.0);
        EXPECT_LE(p, 1.0);
        const Certainty said = probabilities.CertaintyOf(cell);
        if (said == Certainty::None) continue;
        ++certain;
        EXPECT_EQ(said == Certainty::Mine, mine[static_cast<std::size_t>(cell)] != 0) << "cell " << cell;
    }
    EXPECT_GT(certain, 0);  // the 0s decide their cells
}

}  // namespace
}  // namespace brenlow3::play

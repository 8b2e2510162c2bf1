// The end-game search on the player's reduced position: taking out the
// proven mines that touch nothing unknown changes no chance to win.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "brenlow3/play.hpp"
#include "end_game_search.hpp"
#include "end_game_view.hpp"
#include "frontier_probabilities.hpp"
#include "position_knowledge.hpp"
#include "random_safe_opening.hpp"

namespace brenlow3::play {
namespace {

// Plays seeded games on three small boards and, at every position, runs the end-game search twice:
// on the view as shown and on a reduced copy. Knowledge comes first from the single-cell rules and
// then from the frontier probabilities, and the reducer works from it. Both searches must agree on
// whether they give an answer and, if they do, on the win probability. Random safe openings, not
// the searches' own moves, carry each game forward.
TEST(PlayerEndGame, ReducedPositionKeepsTheChanceToWin) {
    struct Shape {
        GameSettings Game;
        int Games;
    };
    const std::vector<Shape> shapes = {
        {{4, 4, 4, {0, 0}, FirstClickRule::Safe}, 40},
        {{3, 6, 5, {1, 0}, FirstClickRule::Safe}, 40},
        {{5, 5, 6, {2, 2}, FirstClickRule::Zero}, 30},
    };
    std::mt19937 random(7);
    std::int64_t compared = 0;
    std::int64_t reducedSome = 0;
    for (const Shape& shape : shapes) {
        for (int seed = 0; seed < shape.Games; ++seed) {
            Game game(shape.Game, static_cast<std::uint64_t>(seed));
            while (game.Status() == GameStatus::Playing) {
                const GameView view = game.View();
                PositionKnowledge knowledge;
                knowledge.Update(view, -1);
                knowledge.ApplySingleCellRules();
                FrontierProbabilities probabilities;
                ASSERT_TRUE(probabilities.Compute(knowledge));
                // Mines that the probabilities prove join the knowledge before the reduction. Each
                // group is a run of Size entries in Cells().
                for (const FrontierGroup& group : probabilities.Groups())
                    if (group.Certain == Certainty::Mine)
                        for (std::int32_t i = group.CellBegin; i < group.CellBegin + group.Size; ++i)
                            knowledge.MarkMine(probabilities.Cells()[static_cast<std::size_t>(i)]);
                EndGameView reducer;
                std::int32_t unknown = 0;
                const GameView reduced = reducer.Reduce(view, knowledge, unknown);
                std::int32_t shown = 0;
                for (std::int32_t cell = 0; cell < view.Rows * view.Columns; ++cell) shown += view.Cells[cell] == kUnknownCell;
                // The cut-off uses the unknown count of the full view and both searches get the
                // same limits, so a has_value mismatch cannot come from different limits.
                const EndGameLimits limits{shown <= 13 ? 64 : 0, 1 << 16, 1 << 20};
                const auto full = SearchEndGame(view, limits);
                const auto fewer = SearchEndGame(reduced, limits);
                ASSERT_EQ(full.has_value(), fewer.has_value()) << "seed " << seed;
                if (full) {
                    EXPECT_NEAR(full->WinProbability, fewer->WinProbability, 1e-9) << "seed " << seed;
                    ++compared;
                    if (reduced.Mines < view.Mines) ++reducedSome;
                }
                testing::OpenRandomSafeCell(game, random);
            }
        }
    }
    // Without these floors the test could pass with nothing compared, or with no position that
    // lost a mine.
    EXPECT_GT(compared, 200);
    EXPECT_GT(reducedSome, 20);
}

}  // namespace
}  // namespace brenlow3::play

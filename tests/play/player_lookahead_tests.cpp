// The look ahead over the positions of whole tiny games: every value is a
// chance of surviving the guesses it counts, so it stays within [0, the
// cell's safety], and looking one guess further never raises it.
#include <gtest/gtest.h>

#include <cstdint>

#include "brenlow3/play.hpp"
#include "frontier_probabilities.hpp"
#include "lookahead.hpp"
#include "position_knowledge.hpp"
#include "progress_chance.hpp"

namespace brenlow3::play {
namespace {

// Plays seeded games to their end and, at each position where the single-cell rules find no safe
// cell, compares the two look ahead values of the cells still in doubt. Knowledge feeds the
// probabilities, both feed the progress numbers, and those go into SurvivesTwo and SurvivesThree,
// so the calls must keep this order. The player only moves the game on; its choices are not judged
// here.
TEST(PlayerLookahead, FurtherNeverRaisesTheChanceToSurvive) {
    struct Setting {
        const char* Name;
        GameSettings Game;
        int Games;
    };
    const Setting settings[] = {
        {"5x5, 5 mines", {5, 5, 5, {0, 0}, FirstClickRule::Safe}, 40},
        {"6x6, 8 mines, rule zero", {6, 6, 8, {2, 2}, FirstClickRule::Zero}, 40},
        {"9x9, 10 mines", {9, 9, 10, {0, 0}, FirstClickRule::Safe}, 20},
    };
    PositionKnowledge knowledge;
    FrontierProbabilities probabilities;
    ProgressChance progress;
    Lookahead lookahead;
    std::int64_t looked = 0;
    std::int64_t lowered = 0;  // cells whose value two guesses on is below one
    for (const Setting& setting : settings) {
        SCOPED_TRACE(setting.Name);
        Player player;
        for (int seed = 0; seed < setting.Games; ++seed) {
            Game game(setting.Game, static_cast<std::uint64_t>(seed));
            player.Reset();
            while (game.Status() == GameStatus::Playing) {
                const GameView view = game.View();
                // These objects serve all positions of all the games, so the knowledge of the
                // position before has to go first.
                knowledge.Reset();
                knowledge.Update(view, -1);
                knowledge.ApplySingleCellRules();
                // Compute runs only when the rules leave no safe cell. When either part fails
                // nothing is compared, but the game still moves on below.
                if (!knowledge.HasSafeCell() && probabilities.Compute(knowledge)) {
                    for (std::int32_t cell = 0; cell < knowledge.CellCount(); ++cell) {
                        if (knowledge.State(cell) != Knowledge::Unknown) continue;
                        const double mine = probabilities.Probability(cell);
                        // A cell settled by counting is no guess, so it has no chance to compare.
                        if (probabilities.CertaintyOf(cell) != Certainty::None) continue;
                        // Numbers and ProvingNumbers are read for this cell in both calls below,
                        // so Of has to run first for each cell.
                        progress.Of(cell, knowledge, probabilities);
                        const double two = lookahead.SurvivesTwo(cell, mine, progress.Numbers(), knowledge,
                                                                 progress.ProvingNumbers());
                        const double three = lookahead.SurvivesThree(cell, mine, progress.Numbers(), knowledge,
                                                                     progress.ProvingNumbers(), 0.0, 3, 0.03);
                        EXPECT_GE(three, 0.0) << "seed " << seed << ", cell " << cell;
                        // With a mine probability of 0.2 the value may be at most 0.8, give or
                        // take rounding.
                        EXPECT_LE(two, 1.0 - mine + 1e-12) << "seed " << seed << ", cell " << cell;
                        EXPECT_LE(three, two + 1e-12) << "seed " << seed << ", cell " << cell;
                        ++looked;
                        // The margin is wider than the 1e-12 allowed above, so that rounding alone
                        // does not count as a lowered value.
                        if (three < two - 1e-9) ++lowered;
                    }
                }
                game.Open(player.Next(view).Cell);
            }
        }
    }
    // Without these two counts the test would also pass if no cell was ever compared, or if the
    // third guess never changed a value.
    EXPECT_GT(looked, 100);
    EXPECT_GT(lowered, 0);
}

}  // namespace
}  // namespace brenlow3::play

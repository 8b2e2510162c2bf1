// The player's moves on small positions with known answers, and on whole
// tiny games checked against every placement at every move.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "brenlow3/play.hpp"
#include "fifty_fifty.hpp"
#include "frontier_probabilities.hpp"
#include "play_games.hpp"
#include "player_brute_force.hpp"
#include "position_knowledge.hpp"

namespace brenlow3::play {
namespace {

using testing::TextView;

// Checks the player's moves against CountPlacements, which works out from the same view how likely
// each cell is to be a mine. Small positions with fixed answers come first, then the search for
// forced pairs on its own, then whole tiny games compared at every move. The last test uses boards
// up to 40x60 and checks only that games end within their number of cells. Where one player serves
// several games, Reset comes before each of them.
struct KnownAnswer {
    const char* Name;
    std::vector<std::string> Rows;
    std::int64_t Mines;
    PlayerOptions Options;
    MoveKind Kind;
    std::vector<CellPosition> Cells;  // any of these
    // Below zero means that no fixed value is given, as in the last case; the move's own figure is
    // still compared with the count.
    double Probability;
};

// True keeps a part on and false turns it off, so Without(false) drops only the deduction and
// Without(true, false) only the early 50/50. Fields not set here keep the defaults of
// PlayerOptions.
PlayerOptions Without(bool deduction, bool fiftyFifty = true, bool endGame = true) {
    PlayerOptions options;
    options.ProbabilityDeduction = deduction;
    options.EarlyFiftyFifty = fiftyFifty;
    options.EndGameSearch = endGame;
    return options;
}

TEST(PlayerMoves, OpenProvenSafeCellsAndNeverProvenMines) {
    // In 1-2-1 the left 1 allows one mine in the first two cells, so the 2 puts one in the third;
    // the right 1 then clears the middle. Without deduction the same cell is opened as a guess,
    // though its probability is 0. In the last case the 2 has two mines in three neighbours, 2/3
    // each, which leaves two for the other eight cells, 1/4 each, so any of those eight will do.
    const std::vector<KnownAnswer> cases = {
        {"a zero's neighbours", {"01?", "01?", "00?"}, 1, {}, MoveKind::Safe, {{1, 2}, {2, 2}}, 0.0},
        {"only the probabilities prove it (1-2-1)", {"???", "121"}, 2, {}, MoveKind::Safe, {{0, 1}}, 0.0},
        {"1-2-1 without probability deduction", {"???", "121"}, 2, Without(false), MoveKind::Guess, {{0, 1}}, 0.0},
        {"only the mine total proves it", {"1??", "???", "???"}, 1, {}, MoveKind::Safe,
         {{0, 2}, {1, 2}, {2, 0}, {2, 1}, {2, 2}}, 0.0},
        {"the mine total places a mine off the frontier", {"?1??"}, 2, {}, MoveKind::FiftyFifty, {{0, 0}, {0, 2}},
         0.5},
        {"a forced pair in a corner", {"?1", "?1"}, 1, {}, MoveKind::FiftyFifty, {{0, 0}, {1, 0}}, 0.5},
        {"a forced pair taken late is still a 50/50", {"?1", "?1"}, 1, Without(true, false), MoveKind::FiftyFifty,
         {{0, 0}, {1, 0}}, 0.5},
        {"a pair another cell can still tell apart", {"?1??"}, 2, Without(false, true, false), MoveKind::Guess,
         {{0, 0}, {0, 2}}, 0.5},
        {"the safest cell off the frontier", {"2??", "???", "???", "???"}, 4, {}, MoveKind::Guess,
         {{0, 2}, {1, 2}, {2, 0}, {2, 1}, {2, 2}, {3, 0}, {3, 1}, {3, 2}}, -1.0},
    };
    for (const KnownAnswer& answer : cases) {
        SCOPED_TRACE(answer.Name);
        const TextView position(answer.Rows, answer.Mines);
        // A new player for each case, so that nothing learnt from one position reaches the next.
        Player player(answer.Options);
        const Move move = player.Next(position.View());
        EXPECT_EQ(move.Kind, answer.Kind);
        EXPECT_NE(std::find(answer.Cells.begin(), answer.Cells.end(), move.Cell), answer.Cells.end())
            << "opened " << move.Cell.Row + 1 << "," << move.Cell.Column + 1;
        const testing::BruteForce truth = testing::CountPlacements(position.View());
        // The count numbers its cells row by row, so the move's row and column are turned into one
        // index.
        const double exact = truth.Probability(move.Cell.Row * position.Columns + move.Cell.Column);
        if (answer.Probability >= 0.0) {
            EXPECT_NEAR(exact, answer.Probability, 1e-12);
        }
        // This holds for every case, with or without a fixed value: the player has to report the
        // true risk of the cell it chose.
        EXPECT_NEAR(move.MineProbability, exact, 1e-9);
    }
}

// Calls the search for pairs directly, without a Player, so that no other part of the choice of a
// move can hide its answer.
TEST(PlayerMoves, RecognisesForcedFiftyFiftiesOnly) {
    struct Pair {
        const char* Name;
        std::vector<std::string> Rows;
        std::int64_t Mines;
        bool Forced;
    };
    // A pair is forced when exactly one of its cells is a mine and no number can ever tell which.
    // Two 1s that both touch both cells leave such a pair; two 2s beside two cells make both of
    // them mines, so there is nothing to guess.
    const std::vector<Pair> cases = {
        {"two cells behind two 1s", {"?1", "?1"}, 1, true},
        {"two cells along an edge", {"??", "11", "00"}, 1, true},
        {"one cell beside one of them is unknown", {"??1", "111", "000"}, 2, false},
        {"the two are linked to a third cell", {"???", "121"}, 2, false},
        {"two cells with two mines", {"?2", "?2"}, 2, false},
    };
    for (const Pair& pair : cases) {
        SCOPED_TRACE(pair.Name);
        const TextView position(pair.Rows, pair.Mines);
        PositionKnowledge knowledge;
        knowledge.Update(position.View(), -1);
        knowledge.ApplySingleCellRules();
        FrontierProbabilities probabilities;
        const bool consistent = probabilities.Compute(knowledge);
        // The pair is looked for only after Compute has succeeded, since the search reads its
        // probabilities. If Compute fails, the case counts as not forced.
        const bool found = consistent && FindForcedFiftyFifty(knowledge, probabilities).has_value();
        EXPECT_EQ(found, pair.Forced);
    }
}

// Every move of whole games on tiny boards, against every placement of the
// position: a move called safe is safe, a position with a safe cell gets a
// safe move, and a guess is at the lowest probability (the end-game search
// off, which may trade safety now for the win) of the cells whose opening
// tells something, when dead cells wait; a dead cell (one number in every
// placement where it is safe) is guessed only when every cell is dead.
TEST(PlayerMoves, TinyGamesCheckedAgainstEveryPlacement) {
    struct Setting {
        const char* Name;
        GameSettings Game;
        PlayerOptions Player;
        int Games;
    };
    // The bound on a guess's probability is checked only with the end-game search off, so the
    // variants built from this one all come under it.
    PlayerOptions plain;
    plain.EndGameSearch = false;
    PlayerOptions strict = plain;  // the safest cell only
    strict.Tolerance = 0.0;
    PlayerOptions bare = plain;
    bare.Progress = false;
    bare.PreferCornersAndEdges = false;
    bare.EarlyFiftyFifty = false;
    PlayerOptions full;
    PlayerOptions noDeduction = plain;
    noDeduction.ProbabilityDeduction = false;
    PlayerOptions deep = plain;  // looking two guesses further
    deep.DeepCells = 4;
    // PlayerNamed gives something that has to be dereferenced, so the name must be one it knows.
    // The search is turned off here too, to bring the preset under the same bound.
    PlayerOptions fast = *PlayerNamed("fast");
    fast.EndGameSearch = false;
    const std::vector<Setting> settings = {
        {"4x4, 3 mines", {4, 4, 3, {0, 0}, FirstClickRule::Safe}, plain, 120},
        {"4x5, 4 mines, the safest cell only", {4, 5, 4, {0, 0}, FirstClickRule::Safe}, strict, 60},
        {"4x5, 4 mines, nothing extra", {4, 5, 4, {0, 0}, FirstClickRule::Safe}, bare, 60},
        {"5x4, 4 mines, rule zero", {5, 4, 4, {2, 1}, FirstClickRule::Zero}, plain, 60},
        {"4x4, 3 mines, without probability deduction", {4, 4, 3, {0, 0}, FirstClickRule::Safe}, noDeduction, 60},
        {"4x4, 4 mines, every part", {4, 4, 4, {0, 0}, FirstClickRule::Safe}, full, 80},
        {"4x5, 4 mines, two guesses further", {4, 5, 4, {0, 0}, FirstClickRule::Safe}, deep, 60},
        {"4x4, 3 mines, the fast player", {4, 4, 3, {0, 0}, FirstClickRule::Safe}, fast, 60},
    };
    std::int64_t deadClose = 0;  // guesses with a dead cell among the safest
    for (const Setting& setting : settings) {
        SCOPED_TRACE(setting.Name);
        // One player plays all games of a setting, which is why it is reset before each.
        Player player(setting.Player);
        std::int64_t guesses = 0;
        for (int seed = 0; seed < setting.Games; ++seed) {
            Game game(setting.Game, static_cast<std::uint64_t>(seed));
            player.Reset();
            const std::int32_t cells = setting.Game.Rows * setting.Game.Columns;
            std::int32_t moves = 0;
            while (game.Status() == GameStatus::Playing) {
                // Each move must open a cell that is still unknown, so a 4x4 game can take at most
                // 16 moves. The assertion also stops a loop that makes no headway.
                ASSERT_LE(++moves, cells) << "seed " << seed;
                const GameView view = game.View();
                const testing::BruteForce truth = testing::CountPlacements(view);
                const Move move = player.Next(view);
                const std::int32_t cell = move.Cell.Row * view.Columns + move.Cell.Column;
                ASSERT_EQ(view.Cells[cell], kUnknownCell);
                // A guess may lose, but no move may open a cell that is a mine in every placement.
                EXPECT_FALSE(truth.Mine(cell)) << "seed " << seed;
                if (move.Kind == MoveKind::Safe) {
                    EXPECT_TRUE(truth.Safe(cell)) << "seed " << seed;
                }
                bool anySafe = false;
                bool anyLive = false;
                // Both start at 1.0, the highest a probability can be. If the safest cell is dead
                // at 0.20 and the best live one has 0.25, lowest ends at 0.20 and lowestLive at
                // 0.25.
                double lowest = 1.0;
                double lowestLive = 1.0;
                for (std::int32_t other = 0; other < cells; ++other) {
                    if (view.Cells[other] != kUnknownCell || truth.Mine(other)) continue;
                    anySafe = anySafe || truth.Safe(other);
                    lowest = std::min(lowest, truth.Probability(other));
                    if (!truth.Dead(other)) {
                        anyLive = true;
                        lowestLive = std::min(lowestLive, truth.Probability(other));
                    }
                }
                // When every cell is dead there is nothing better to wait for, so the rule against
                // guessing dead cells applies only while a live one is left.
                const bool skipDead = setting.Player.SkipDeadCells && anyLive;
                bool deadAmongSafest = false;
                // Looks for a dead cell close enough to the lowest probability to tempt the
                // player; without such positions the check on dead cells would prove little.
                for (std::int32_t other = 0; other < cells; ++other)
                    if (view.Cells[other] == kUnknownCell && !truth.Mine(other) && truth.Dead(other) &&
                        truth.Probability(other) <= lowest + setting.Player.Tolerance + 1e-9)
                        deadAmongSafest = true;
                if (anyLive && deadAmongSafest && !anySafe) ++deadClose;
                // Without deduction, a safe cell that only counting reveals may be opened as a
                // guess, so the kind of move is not checked then.
                if (anySafe && setting.Player.ProbabilityDeduction) {
                    EXPECT_EQ(move.Kind, MoveKind::Safe) << "seed " << seed;
                }
                if (move.Kind != MoveKind::Safe) {
                    ++guesses;
                    EXPECT_NEAR(move.MineProbability, truth.Probability(cell), 1e-9);
                    if (!setting.Player.EndGameSearch) {
                        const PlayerOptions& options = setting.Player;
                        // The bound starts from the cells the player may choose from. With 0.20
                        // for a dead cell and 0.25 for the best live one, a player that skips dead
                        // cells is measured from 0.25, and both tolerances are added to that.
                        const double least = skipDead ? lowestLive : lowest;
                        EXPECT_LE(truth.Probability(cell),
                                  least + options.Tolerance + options.RelativeTolerance * least + 1e-9)
                            << "seed " << seed;
                        if (skipDead) {
                            EXPECT_FALSE(truth.Dead(cell)) << "seed " << seed;
                        }
                    }
                }
                game.Open(move.Cell);
            }
        }
        // Every setting has to reach at least one guess, or the checks on guesses would not have
        // run for it.
        EXPECT_GT(guesses, 0);
    }
    EXPECT_GT(deadClose, 0);  // the games did put dead cells among the safest
}

// Whole games to their end on boards of every shape, each part on or off.
TEST(PlayerMoves, GamesAlwaysEnd) {
    struct Setting {
        GameSettings Game;
        int Games;
    };
    // These range from a single row to 2400 cells, and include a board with 50 mines in 64 cells.
    // The large boards get fewer games.
    const std::vector<Setting> settings = {
        {{1, 8, 2, {0, 0}, FirstClickRule::Safe}, 40},
        {{9, 9, 10, {4, 4}, FirstClickRule::Zero}, 60},
        {{16, 16, 40, {0, 0}, FirstClickRule::Safe}, 30},
        {{16, 30, 99, {0, 0}, FirstClickRule::Safe}, 10},
        {{8, 8, 50, {0, 0}, FirstClickRule::Safe}, 20},
        {{40, 60, 400, {0, 0}, FirstClickRule::Safe}, 2},
    };
    // The first keeps the defaults, the next six each turn one part off, and the last is the fast
    // preset.
    std::vector<PlayerOptions> players(8);
    players[1].ProbabilityDeduction = false;
    players[2].Progress = false;
    players[3].EndGameSearch = false;
    players[4].PreferCornersAndEdges = false;
    players[5].EarlyFiftyFifty = false;
    players[6].SkipDeadCells = false;
    players[7] = *PlayerNamed("fast");
    for (const PlayerOptions& options : players) {
        // The same player goes through all the settings, so Reset also has to carry it from one
        // board size to another.
        Player player(options);
        for (const Setting& setting : settings) {
            for (int seed = 0; seed < setting.Games; ++seed) {
                Game game(setting.Game, static_cast<std::uint64_t>(seed));
                player.Reset();
                const auto outcome = PlayOut(game, [&](const GameView& view) { return player.Next(view); },
                                             [] { return false; });
                // An assertion rather than an expectation, because the outcome is dereferenced on
                // the next line.
                ASSERT_TRUE(outcome.has_value());
                EXPECT_LE(outcome->Moves, setting.Game.Rows * setting.Game.Columns);
                EXPECT_NE(game.Status(), GameStatus::Playing);
            }
        }
    }
}

}  // namespace
}  // namespace brenlow3::play

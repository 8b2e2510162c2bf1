// What a player learns in one game stays in that game: after Reset it plays
// the next game move for move as a new player would, whatever the games
// before it were and however they ended (what it keeps from move to move,
// its caches of counts and its buffers, changes no move).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "brenlow3/play.hpp"

namespace brenlow3 {
namespace {

std::vector<std::int64_t> Moves(Player& player, const GameSettings& settings, std::uint64_t seed) {
    std::vector<std::int64_t> moves;
    Game game(settings, seed);
    while (game.Status() == GameStatus::Playing) {
        const Move move = player.Next(game.View());
        moves.push_back((move.Cell.Row * settings.Columns + move.Cell.Column) * 4 + static_cast<int>(move.Kind));
        game.Open(move.Cell);
    }
    return moves;
}

TEST(PlayerReset, TheNextGameIsPlayedAsByANewPlayer) {
    struct Case {
        const char* Name;
        PlayerOptions Player;
        GameSettings Game;
        int Games;
    };
    const GameSettings beginner{9, 9, 10, {0, 0}, FirstClickRule::Safe};
    const GameSettings expert{16, 30, 99, {0, 0}, FirstClickRule::Safe};
    const std::vector<Case> cases = {
        {"strongest, beginner", *PlayerNamed("strongest"), beginner, 60},
        {"strongest, expert", *PlayerNamed("strongest"), expert, 12},
        {"strongest, expert from 4,4, rule zero", *PlayerNamed("strongest"), {16, 30, 99, {3, 3}, FirstClickRule::Zero}, 12},
        {"fast, expert", *PlayerNamed("fast"), expert, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const PlayerOptions& options = c.Player;
        Player reused(options);
        for (int seed = 1; seed <= c.Games; ++seed) {
            SCOPED_TRACE("seed " + std::to_string(seed));
            reused.Reset();
            Player fresh(options);
            EXPECT_EQ(Moves(reused, c.Game, static_cast<std::uint64_t>(seed)),
                      Moves(fresh, c.Game, static_cast<std::uint64_t>(seed)));
        }
    }
}

}  // namespace
}  // namespace brenlow3

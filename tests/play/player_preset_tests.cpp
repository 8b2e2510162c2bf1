// The named settings of the player: the fast one makes, move for move, the
// moves it has always made (a fingerprint of every move of fixed games, taken
// when it was the only player), so that figures measured with it stay
// comparable; the names map to the settings they stand for.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "brenlow3/play.hpp"

namespace brenlow3 {
namespace {

// FNV-1a over the cell and kind of every move of the games.
std::uint64_t Fingerprint(const PlayerOptions& options, const GameSettings& settings, int games) {
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    auto mix = [&](std::int64_t value) {
        for (int byte = 0; byte < 8; ++byte) {
            hash ^= static_cast<std::uint64_t>(value >> (8 * byte)) & 0xff;
            hash *= 0x100000001b3ULL;
        }
    };
    Player player(options);
    for (int seed = 0; seed < games; ++seed) {
        Game game(settings, static_cast<std::uint64_t>(seed));
        player.Reset();
        while (game.Status() == GameStatus::Playing) {
            const Move move = player.Next(game.View());
            mix(move.Cell.Row * settings.Columns + move.Cell.Column);
            mix(static_cast<std::int64_t>(move.Kind));
            game.Open(move.Cell);
        }
        mix(game.Status() == GameStatus::Won);
    }
    return hash;
}

struct Recorded {
    const char* Name;
    GameSettings Game;
    int Games;
    std::uint64_t Fingerprint;
};

const std::vector<Recorded>& RecordedGames() {
    static const std::vector<Recorded> games = {
        {"beginner", {9, 9, 10, {0, 0}, FirstClickRule::Safe}, 300, 0x10408fce944e10aaULL},
        {"intermediate", {16, 16, 40, {0, 0}, FirstClickRule::Safe}, 100, 0x78ad95e0047f4769ULL},
        {"expert", {16, 30, 99, {0, 0}, FirstClickRule::Safe}, 100, 0x292ca08102df609bULL},
        {"expert from 4,4, rule zero", {16, 30, 99, {3, 3}, FirstClickRule::Zero}, 100, 0x74417ffa7dc88d36ULL},
    };
    return games;
}

TEST(PlayerPresets, FastMakesTheMovesItAlwaysMade) {
    const PlayerOptions fast = *PlayerNamed("fast");
    for (const Recorded& recorded : RecordedGames()) {
        SCOPED_TRACE(recorded.Name);
        EXPECT_EQ(Fingerprint(fast, recorded.Game, recorded.Games), recorded.Fingerprint);
    }
}

}  // namespace
}  // namespace brenlow3

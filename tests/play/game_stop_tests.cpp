// Long work on a large board stops when asked: placing the mines, the
// player's reading of the position, and the runner of games around them,
// whose report then gives the time it really took.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <stop_token>
#include <thread>

#include "brenlow3/errors.hpp"
#include "brenlow3/play.hpp"

namespace brenlow3 {
namespace {

GameSettings Large(std::int64_t mines) {
    GameSettings settings;
    settings.Rows = 4096;
    settings.Columns = 4096;
    settings.Mines = mines;
    return settings;
}

std::stop_token Stopped() {
    std::stop_source source;
    source.request_stop();
    return source.get_token();
}

TEST(GameStop, EachLongStepEndsWithACancelledErrorOnceAsked) {
    // Placing the mines.
    EXPECT_THROW(Game(Large(1000000), 1, Stopped()), CancelledError);
    // The player's first reading of a large view.
    GameSettings settings = Large(60000);
    settings.Rows = 1024;
    settings.Columns = 1024;
    const Game game(settings, 3);
    Player player;
    EXPECT_THROW(static_cast<void>(player.Next(game.View(), Stopped())), CancelledError);
    // Once reset, the same player plays the position as a new one does.
    player.Reset();
    EXPECT_EQ(player.Next(game.View()).Cell, Player().Next(game.View()).Cell);
    // Without a stop asked the stopping forms are the plain ones.
    EXPECT_EQ(Game(settings, 3, std::stop_token()).IsMine({5, 5}), game.IsMine({5, 5}));
}

// A cancel that comes while the first game's mines are being placed ends the
// run without a game, and the report gives the time that passed.
TEST(GameStop, PlayGamesAnswersACancelWhileTheMinesArePlaced) {
    std::stop_source cancel;
    PlayOptions options;
    options.Game.Rows = 8192;
    options.Game.Columns = 8192;
    options.Game.Mines = 10000000;
    options.Games = 1;
    options.Cancellation = cancel.get_token();
    std::jthread canceller([&cancel] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        cancel.request_stop();
    });
    const PlayResult result = PlayGames(options);
    EXPECT_EQ(result.Games, 0);
    EXPECT_TRUE(result.Cancelled);
    EXPECT_FALSE(result.TimedOut);
    EXPECT_GE(result.Seconds, 0.3);
}

// The time limit halts a game whose mines are still being placed.
TEST(GameStop, PlayGamesTimeLimitEndsTheMinesPlacing) {
    PlayOptions options;
    options.Game.Rows = 8192;
    options.Game.Columns = 8192;
    options.Game.Mines = 10000000;
    options.Games = 1;
    options.TimeLimit = 0.3;
    const PlayResult result = PlayGames(options);
    EXPECT_EQ(result.Games, 0);
    EXPECT_TRUE(result.Cancelled);
    EXPECT_TRUE(result.TimedOut);
    EXPECT_GE(result.Seconds, 0.3);
}

}  // namespace
}  // namespace brenlow3

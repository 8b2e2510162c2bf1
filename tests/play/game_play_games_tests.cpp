// Playing many games: how a game's loss is told apart, the position kept of a
// lost game, and the runner: the same figures on any number of threads, the
// figures the games give one by one, lost games handed on in order, and
// stopping (cancellation, the time limit, a failing callback).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <vector>

#include "brenlow3/board.hpp"
#include "brenlow3/play.hpp"
#include "play_games.hpp"

namespace brenlow3 {
namespace {

// Plays scripted and automatic games to check single-game play and the runner that plays many. The
// single-game tests feed PlayOut moves picked by looking at where the mines really are, so each
// loss or win is arranged in advance. The runner tests first play the same seeds one at a time
// through OneByOne and take those figures as the reference. Play then runs PlayGames with a
// callback that collects lost games, and ExpectSameFigures compares the two. Runs that are stopped
// early are checked against the same reference by looking up each lost seed in it.
GameSettings Beginner() { return *LevelNamed("beginner"); }

// ---------------------------------------------------------------- one game

// A game of 9x9 with 10 mines whose first click leaves enough numbered cells
// unknown for a few scripted moves.
Game ScriptGame() { return Game(Beginner(), 3); }

// The first unknown cell of the game that is (or is not) a mine.
CellPosition FirstUnknown(const Game& game, bool mine) {
    const GameView view = game.View();
    for (std::int32_t r = 0; r < view.Rows; ++r) {
        for (std::int32_t c = 0; c < view.Columns; ++c) {
            if (view.At(r, c) == kUnknownCell && game.IsMine({r, c}) == mine) return {r, c};
        }
    }
    throw std::logic_error("no such cell");
}

TEST(PlayOut, TellsTheKindOfTheLoss) {
    // One scripted move: the kind the player claims for it, and whether it really lands on a mine.
    // The two are independent, so a Safe move can hit a mine.
    struct Step {
        MoveKind kind;
        bool mine;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;  // the last one hits a mine
        LossKind loss;
    };
    // The first move that is a Guess or a FiftyFifty decides between the kinds: a loss on it is
    // FirstGuess whichever of the two it was. After one of them has been survived, a FiftyFifty
    // loss is FiftyFifty and a Guess loss is Elsewhere. Safe moves before it do not use up the
    // first guess, and a Safe move that hits a mine is Elsewhere at any point.
    const std::vector<Case> cases = {
        {"a guess first", {{MoveKind::Guess, true}}, LossKind::FirstGuess},
        {"a 50/50 first", {{MoveKind::FiftyFifty, true}}, LossKind::FirstGuess},
        {"safe moves, then the first guess",
         {{MoveKind::Safe, false}, {MoveKind::Safe, false}, {MoveKind::Guess, true}},
         LossKind::FirstGuess},
        {"a 50/50 after a guess",
         {{MoveKind::Guess, false}, {MoveKind::FiftyFifty, true}},
         LossKind::FiftyFifty},
        {"a second guess",
         {{MoveKind::FiftyFifty, false}, {MoveKind::Guess, true}},
         LossKind::Elsewhere},
        {"a safe move that was not", {{MoveKind::Safe, true}}, LossKind::Elsewhere},
        {"after a guess, a safe move that was not",
         {{MoveKind::Guess, false}, {MoveKind::Safe, true}},
         LossKind::Elsewhere},
    };
    for (const Case& c : cases) {
        Game game = ScriptGame();
        std::size_t step = 0;
        // Holds the game by reference so that each call picks from the board as the earlier moves
        // left it. The at() throws if PlayOut asks for a move beyond the script, which would mean
        // it went on after the mine.
        const auto next = [&](const GameView&) {
            const Step& s = c.steps.at(step++);
            return Move{FirstUnknown(game, s.mine), s.kind, 0.5};
        };
        const std::optional<play::GameOutcome> outcome =
            play::PlayOut(game, next, [] { return false; });
        ASSERT_TRUE(outcome) << c.name;
        EXPECT_FALSE(outcome->Won) << c.name;
        EXPECT_EQ(outcome->Loss, c.loss) << c.name;
        EXPECT_EQ(outcome->Moves, static_cast<std::int64_t>(c.steps.size())) << c.name;
        // Checks that the whole script was used; a game that ended a move early would otherwise be
        // judged on the wrong step.
        EXPECT_EQ(step, c.steps.size()) << c.name;
    }
}

TEST(PlayOut, StopsWhenAskedAndRefusesAnOpenCell) {
    Game stopped = ScriptGame();
    int moves = 0;
    const auto safe = [&](const GameView&) {
        ++moves;
        return Move{FirstUnknown(stopped, false), MoveKind::Safe, 0};
    };
    // The stop question turns true once two moves have been asked for. PlayOut must then return an
    // empty outcome without asking for a third, and the game stays in play, neither won nor lost.
    EXPECT_FALSE(play::PlayOut(stopped, safe, [&] { return moves == 2; }));
    EXPECT_EQ(moves, 2);
    EXPECT_EQ(stopped.Status(), GameStatus::Playing);

    // Opening only safe cells wins, every move counted.
    Game won = ScriptGame();
    // An upper bound for the moves: each one opens at least one safe cell, and a flood from a 0
    // opens several at once, so a win can take fewer moves than there were safe cells.
    const std::int64_t left = won.SafeCellsLeft();
    const auto winning = [&](const GameView&) {
        return Move{FirstUnknown(won, false), MoveKind::Safe, 0};
    };
    const std::optional<play::GameOutcome> outcome =
        play::PlayOut(won, winning, [] { return false; });
    ASSERT_TRUE(outcome);
    EXPECT_TRUE(outcome->Won);
    EXPECT_GE(outcome->Moves, 1);
    EXPECT_LE(outcome->Moves, left);
    EXPECT_EQ(outcome->Guesses, 0);

    Game open = ScriptGame();
    // Cell 0,0 has to be open already when ScriptGame returns. This player does not call
    // FirstUnknown, which throws the same exception type, so the logic_error can only come from
    // PlayOut.
    const auto again = [](const GameView&) { return Move{{0, 0}, MoveKind::Safe, 0}; };
    EXPECT_THROW((void)play::PlayOut(open, again, [] { return false; }), std::logic_error);
}

TEST(PositionBoard, ShowsUnknownCellsAndNumbers) {
    // Row by row, two rows of three. The mine total of 4 in the view must not show up in the text.
    const std::int8_t cells[] = {kUnknownCell, 1, 0, 8, kUnknownCell, 2};
    const GameView view{2, 3, 4, cells};
    EXPECT_EQ(play::PositionBoard(view).ToCsv(), "?,1,0\r\n8,?,2\r\n");
}

// ---------------------------------------------------------------- many games

struct Played {
    PlayResult result;
    std::vector<std::uint64_t> lostSeeds;
    std::vector<std::string> lostBoards;
};

// Takes the options by value because it replaces their LostGame; a test that needs its own
// callback has to call PlayGames directly. The callback appends without a lock, so it relies on
// PlayGames making these calls one at a time and none after it returns.
Played Play(PlayOptions options) {
    Played played;
    options.LostGame = [&](std::uint64_t seed, const Board& position) {
        played.lostSeeds.push_back(seed);
        played.lostBoards.push_back(position.ToCsv());
    };
    played.result = PlayGames(options);
    return played;
}

PlayOptions Options(std::int64_t games, std::uint64_t seed, std::int32_t jobs,
                    GameSettings settings = Beginner()) {
    PlayOptions options;
    options.Game = settings;
    options.Games = games;
    options.Seed = seed;
    options.Jobs = jobs;
    return options;
}

// The games of the seeds played one by one, as the runner should count them.
Played OneByOne(const GameSettings& settings, std::uint64_t seed, std::int64_t games) {
    Played played;
    Player player;
    for (std::int64_t i = 0; i < games; ++i) {
        // Unsigned addition wraps past the largest seed, which is well defined.
        Game game(settings, seed + static_cast<std::uint64_t>(i));
        // One player serves all the games, so it is reset before each one to keep the result of a
        // seed from depending on the games before it.
        player.Reset();
        const auto outcome = play::PlayOut(
            game, [&](const GameView& view) { return player.Next(view); }, [] { return false; });
        ++played.result.Games;
        // The outcome is read without a check: the stop question above is always false, so PlayOut
        // has no request to end early.
        if (outcome->Won) {
            ++played.result.Wins;
            continue;
        }
        played.lostSeeds.push_back(game.Seed());
        played.lostBoards.push_back(play::PositionBoard(game.View()).ToCsv());
        switch (outcome->Loss) {
            case LossKind::FirstGuess:
                ++played.result.LossesAtFirstGuess;
                break;
            case LossKind::FiftyFifty:
                ++played.result.LossesAtFiftyFifty;
                break;
            case LossKind::Elsewhere:
                ++played.result.LossesElsewhere;
                break;
        }
    }
    return played;
}

// The vectors are compared element by element, so lost games in another order fail even when the
// totals agree.
void ExpectSameFigures(const Played& got, const Played& expected, const std::string& what) {
    EXPECT_EQ(got.result.Games, expected.result.Games) << what;
    EXPECT_EQ(got.result.Wins, expected.result.Wins) << what;
    EXPECT_EQ(got.result.LossesAtFirstGuess, expected.result.LossesAtFirstGuess) << what;
    EXPECT_EQ(got.result.LossesAtFiftyFifty, expected.result.LossesAtFiftyFifty) << what;
    EXPECT_EQ(got.result.LossesElsewhere, expected.result.LossesElsewhere) << what;
    EXPECT_EQ(got.lostSeeds, expected.lostSeeds) << what;
    EXPECT_EQ(got.lostBoards, expected.lostBoards) << what;
}

TEST(PlayGames, GivesTheFiguresOfTheGamesOneByOneOnAnyNumberOfThreads) {
    struct Case {
        const char* name;
        GameSettings settings;
        std::uint64_t seed;
        std::int64_t games;
    };
    GameSettings zero = Beginner();
    zero.FirstClick = {4, 4};
    zero.Rule = FirstClickRule::Zero;
    // The wrapping case starts at 2^64 - 21: its first 21 games reach seed 2^64 - 1 and the other
    // 20 use seeds 0 to 19. The last case has 3 games for up to 8 threads, so some threads find
    // nothing to play.
    const std::vector<Case> cases = {
        {"beginner", Beginner(), 5, 300},
        {"zero in the centre", zero, 77, 100},
        // Seeds past 2^64 - 1 wrap to 0, 1, ...
        {"wrapping seeds", Beginner(), ~std::uint64_t{0} - 20, 41},
        {"fewer games than threads", Beginner(), 9, 3},
    };
    for (const Case& c : cases) {
        const Played expected = OneByOne(c.settings, c.seed, c.games);
        // Without a lost game in the reference, the order of the lost games would go untested.
        ASSERT_GT(expected.lostSeeds.size(), 0u) << c.name;
        for (std::int32_t jobs : {1, 3, 8}) {
            const Played got = Play(Options(c.games, c.seed, jobs, c.settings));
            const std::string what = std::string(c.name) + ", jobs " + std::to_string(jobs);
            ExpectSameFigures(got, expected, what);
            const PlayResult& r = got.result;
            EXPECT_FALSE(r.Cancelled) << what;
            EXPECT_EQ(r.Wins + r.LossesAtFirstGuess + r.LossesAtFiftyFifty + r.LossesElsewhere,
                      r.Games);
            EXPECT_DOUBLE_EQ(r.WinRate, double(r.Wins) / double(r.Games)) << what;
            EXPECT_EQ(r.Interval, JeffreysInterval(r.Wins, r.Games)) << what;
        }
    }
}

TEST(PlayGames, ProgressComesFromOneThreadAndEndsWithTheFigures) {
    PlayOptions options = Options(200, 1, 4);
    std::vector<std::pair<std::int64_t, std::int64_t>> calls;
    std::atomic<int> inside{0};
    bool overlapped = false;
    options.Progress = [&](std::int64_t ended, std::int64_t won) {
        // fetch_add returns the count before the addition, so anything but 0 means another call
        // had entered and not yet left.
        overlapped |= inside.fetch_add(1) != 0;
        calls.emplace_back(ended, won);
        inside.fetch_sub(1);
    };
    const PlayResult result = PlayGames(options);
    EXPECT_FALSE(overlapped);
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back(), std::make_pair(result.Games, result.Wins));
    for (std::size_t i = 1; i < calls.size(); ++i) {
        // Equal neighbours are allowed: figures may be reported again unchanged, but never go
        // down.
        EXPECT_LE(calls[i - 1].first, calls[i].first);
        EXPECT_LE(calls[i - 1].second, calls[i].second);
    }
}

TEST(PlayGames, StopsOnCancellationOrTimeAndCountsOnlyGamesThatEnded) {
    // The reference for every block below that starts at seed 11, with room for the longest run of
    // 2000 games.
    const Played all = OneByOne(Beginner(), 11, 2000);

    {  // Cancelled before it starts: nothing played.
        std::stop_source cancel;
        cancel.request_stop();
        PlayOptions options = Options(2000, 11, 4);
        options.Cancellation = cancel.get_token();
        const Played got = Play(options);
        EXPECT_EQ(got.result.Games, 0);
        // Cancelled is set for any early stop; TimedOut tells whether the clock was the reason.
        EXPECT_TRUE(got.result.Cancelled);
        EXPECT_FALSE(got.result.TimedOut);
        EXPECT_EQ(got.result.Interval, (std::pair<double, double>{0.0, 1.0}));
    }
    {  // No time at all: nothing played.
        PlayOptions options = Options(2000, 11, 4);
        // Zero is a real limit that has already passed, not a way to say there is none.
        options.TimeLimit = 0.0;
        const Played got = Play(options);
        EXPECT_EQ(got.result.Games, 0);
        EXPECT_TRUE(got.result.Cancelled);
        EXPECT_TRUE(got.result.TimedOut);
    }
    {  // Time enough for any run: every game played.
        PlayOptions options = Options(100, 11, 2);
        // No 64-bit count of clock ticks can hold this value, so it also checks that a huge limit
        // is not converted into one that has already passed.
        options.TimeLimit = 1e300;
        const Played got = Play(options);
        EXPECT_EQ(got.result.Games, 100);
        EXPECT_FALSE(got.result.Cancelled);
        EXPECT_FALSE(got.result.TimedOut);
    }
    for (std::int32_t jobs : {1, 4}) {
        // Cancelled at the first lost game: the games that ended count, the
        // lost ones come in order and are lost games of those seeds.
        std::stop_source cancel;
        PlayOptions options = Options(2000, 11, jobs);
        options.Cancellation = cancel.get_token();
        Played got;
        // Set here rather than through Play, which would overwrite it, because the callback itself
        // has to ask for the stop while the games are running.
        options.LostGame = [&](std::uint64_t seed, const Board& position) {
            got.lostSeeds.push_back(seed);
            got.lostBoards.push_back(position.ToCsv());
            cancel.request_stop();
        };
        got.result = PlayGames(options);
        const PlayResult& r = got.result;
        EXPECT_TRUE(r.Cancelled) << "jobs " << jobs;
        EXPECT_LT(r.Games, 2000) << "jobs " << jobs;
        EXPECT_EQ(r.Wins + r.LossesAtFirstGuess + r.LossesAtFiftyFifty + r.LossesElsewhere,
                  r.Games);
        ASSERT_FALSE(got.lostSeeds.empty());
        // Even with four threads, the first lost game handed on is the one with the lowest lost
        // seed, not the one that happened to finish first.
        EXPECT_EQ(got.lostSeeds.front(), all.lostSeeds.front());
        for (std::size_t i = 0; i < got.lostSeeds.size(); ++i) {
            if (i > 0) {
                EXPECT_LT(got.lostSeeds[i - 1], got.lostSeeds[i]);
            }
            // Looked up by seed rather than by index, so the test does not demand that a stopped
            // run hands on an unbroken stretch of the lost games.
            const auto at = std::find(all.lostSeeds.begin(), all.lostSeeds.end(), got.lostSeeds[i]);
            ASSERT_NE(at, all.lostSeeds.end()) << "seed " << got.lostSeeds[i] << " was not lost";
            EXPECT_EQ(got.lostBoards[i], all.lostBoards[std::size_t(at - all.lostSeeds.begin())]);
        }
    }
}

TEST(PlayGames, AFailingCallbackStopsTheGamesAndIsThrownAgain) {
    for (std::int32_t jobs : {1, 4}) {
        PlayOptions options = Options(2000, 11, jobs);
        int calls = 0;
        options.LostGame = [&](std::uint64_t, const Board&) {
            ++calls;
            throw std::runtime_error("disk full");
        };
        EXPECT_THROW((void)PlayGames(options), std::runtime_error) << "jobs " << jobs;
        // One call in all: once the callback has thrown, lost games from the other threads must
        // not reach it, and the exception has to come out in the thread that called PlayGames.
        EXPECT_EQ(calls, 1);
    }
}

TEST(PlayGames, RefusesOptionsItCannotPlay) {
    GameSettings crowded = Beginner();
    // As many mines as the 9x9 board has cells, which leaves no safe cell for the first click.
    crowded.Mines = 81;
    struct Case {
        const char* name;
        PlayOptions options;
    };
    std::vector<Case> cases = {
        {"games below 0", Options(-1, 1, 1)},
        {"no threads", Options(10, 1, 0)},
        {"too many threads", Options(10, 1, PlayOptions::kMaxJobs + 1)},
        {"too many mines", Options(10, 1, 1, crowded)},
    };
    PlayOptions negativeTime = Options(10, 1, 1);
    negativeTime.TimeLimit = -1.0;
    cases.push_back({"a time limit below 0", negativeTime});
    for (const Case& c : cases)
        EXPECT_THROW((void)PlayGames(c.options), std::invalid_argument) << c.name;

    // Zero games is a valid request, unlike -1: the run completes with nothing played, and
    // Cancelled stays false, which sets it apart from a run stopped before its first game.
    const PlayResult none = PlayGames(Options(0, 1, 4));
    EXPECT_EQ(none.Games, 0);
    EXPECT_FALSE(none.Cancelled);
    EXPECT_EQ(none.Interval, (std::pair<double, double>{0.0, 1.0}));
}

}  // namespace
}  // namespace brenlow3

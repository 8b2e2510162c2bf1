// Whole games of the hidden-mine puzzle: a board with mines placed at random
// from a seed, a player that sees only what a person playing sees, and a
// runner that plays many games and reports the win rate.
//
// Rows and columns count from 0 in this header (CellPosition); texts for
// people (the command line, board files) count from 1.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "brenlow3/cell_position.hpp"

namespace brenlow3 {

class Board;

// ---------------------------------------------------------------- the game

// Where the first click may not find a mine.
enum class FirstClickRule {
    Safe,  // no mine on the first cell opened
    Zero,  // no mine on it or any of its neighbours: it opens as a 0
};

struct GameSettings {
    std::int32_t Rows = 16;
    std::int32_t Columns = 30;
    std::int64_t Mines = 99;
    CellPosition FirstClick{0, 0};
    FirstClickRule Rule = FirstClickRule::Safe;
};

// The standard levels by name: "beginner" 9x9 with 10 mines, "intermediate"
// 16x16 with 40, "expert" 16 rows of 30 with 99; the first click in the
// top-left corner, rule Safe. Nothing for another name.
[[nodiscard]] std::optional<GameSettings> LevelNamed(std::string_view name);

// What a player sees of a cell: kUnknown, or the number of an open cell (0-8).
inline constexpr std::int8_t kUnknownCell = -1;

// The position as a player sees it: rows x columns cells, row-major, each
// kUnknownCell or the number of an open cell, and the mine total.
struct GameView {
    std::int32_t Rows = 0;
    std::int32_t Columns = 0;
    std::int64_t Mines = 0;
    const std::int8_t* Cells = nullptr;

    std::int8_t At(std::int32_t row, std::int32_t column) const noexcept {
        return Cells[static_cast<std::size_t>(row) * static_cast<std::size_t>(Columns) +
                     static_cast<std::size_t>(column)];
    }
};

enum class GameStatus { Playing, Won, Lost };

// One game. The constructor places the mines uniformly at random among the
// cells the first-click rule allows, from a generator seeded with `seed`
// alone (the same seed gives the same game on every machine), and opens the
// first click. Settings outside what a board can hold (no rows, more mines
// than the rule leaves room for) are a std::invalid_argument naming them.
//
// The mines: SplitMix64 started at `seed` gives the four words of a
// xoshiro256** generator; the cells the rule allows, in row-major order, are
// shuffled by a partial Fisher-Yates shuffle (for i = 0, 1, ..., Mines - 1
// cell i changes place with cell i + j, j drawn below the number of cells
// from i on by Lemire's bounded method), and the first Mines cells of it are
// the mines.
class Game {
public:
    // The most cells a game holds (rows x columns), as the largest board.
    static constexpr std::int64_t kMaxCells = std::int64_t{1} << 28;

    Game(const GameSettings& settings, std::uint64_t seed);
    // The same game, looking at `stop` as the mines are placed (a board of
    // millions of cells takes seconds): once it is asked to stop, a
    // brenlow3::CancelledError.
    Game(const GameSettings& settings, std::uint64_t seed, const std::stop_token& stop);
    // The std::invalid_argument the constructor gives for these settings,
    // found without placing any mine; nothing for settings a game can have.
    static void Check(const GameSettings& settings);
    Game(const Game&) = default;
    Game& operator=(const Game&) = default;
    // A game moved from has no cells: settings of 0 rows, 0 columns and 0
    // mines, an empty view, and every cell outside it.
    Game(Game&& other) noexcept;
    Game& operator=(Game&& other) noexcept;
    ~Game() = default;

    const GameSettings& Settings() const noexcept { return settings_; }
    std::uint64_t Seed() const noexcept { return seed_; }

    GameStatus Status() const noexcept { return status_; }
    // The cells as the player sees them. Valid until the next Open. A lost
    // game's view is the position before the fatal move (the mine is not
    // shown).
    GameView View() const noexcept;
    // Opens a cell: a mine loses the game; a 0 opens its neighbours, and so on
    // (the flood). Opening an open cell changes nothing. Past the end of the
    // game, or outside the board: std::logic_error / std::out_of_range.
    GameStatus Open(CellPosition cell);
    // The same, looking at `stop` through the flood: once it is asked to
    // stop, a brenlow3::CancelledError, the game left part-way through the
    // move (not to be played on).
    GameStatus Open(CellPosition cell, const std::stop_token& stop);
    // The truth, for tests and records (not for the player); out of the
    // board: std::out_of_range.
    bool IsMine(CellPosition cell) const;
    // Safe cells not open yet (0: won).
    std::int64_t SafeCellsLeft() const noexcept { return safeLeft_; }

private:
    std::size_t IndexOf(CellPosition cell, const char* operation) const;
    void PlaceMines(const std::stop_token& stop);
    void Flood(std::size_t start, const std::stop_token& stop);
    // Takes everything `other` holds and leaves it without cells.
    void TakeFrom(Game& other) noexcept;

    // What a mine's cell holds in truth_.
    static constexpr std::int8_t kMine = -1;

    GameSettings settings_;
    std::uint64_t seed_ = 0;
    GameStatus status_ = GameStatus::Playing;
    std::int64_t safeLeft_ = 0;
    std::vector<std::int8_t> truth_;  // kMine, or the number of mines around
    std::vector<std::int8_t> seen_;   // kUnknownCell, or the number once open
    std::vector<std::size_t> pending_;  // the flood's cells still to open
};

// ---------------------------------------------------------------- the player

// Each part of the player can be switched off, to show what it adds.
struct PlayerOptions {
    // Open what the exact probabilities show as 0, beyond the single-cell
    // rules (which always run).
    bool ProbabilityDeduction = true;
    // Among the safest cells, choose the one most likely to prove another
    // cell safe once open; off: the first of the safest (after the
    // corner/edge preference).
    bool Progress = true;
    // Near the end, search the game tree exactly for the best chance to win.
    bool EndGameSearch = true;
    // Among otherwise equal cells, corners first, then edges.
    bool PreferCornersAndEdges = true;
    // Take a forced 50/50 as soon as it is recognised.
    bool EarlyFiftyFifty = true;
    // Cells within this of the lowest mine probability count as the safest,
    // and within this share of it besides: within Tolerance +
    // RelativeTolerance x the lowest.
    double Tolerance = 0.03;
    double RelativeTolerance = 0.0;
    // With Progress: how many of the safest cells (those most likely to make
    // progress first) are looked at one move further, each number they can
    // show solved again, to take the one most likely to survive this move and
    // the next; 0: none.
    std::int32_t LookaheadCells = 10;
    // Of those looked at, this many are the safest cells of all (by the
    // lowest probability), whatever their chance of progress, in place of
    // the last of the others; 0: none.
    std::int32_t LookaheadSafestCells = 5;
    // The end-game search starts at this many unknown cells or fewer (those
    // of the position once the proven mines nothing unknown touches are
    // taken out), and searches positions with this many placements or fewer.
    std::int32_t EndGameCells = 64;
    std::int64_t EndGamePlacements = 1024;
    // Guess no cell whose number is already determined (the same in every
    // placement where the cell is safe) while another cell may be safe:
    // opening it tells nothing, and it may as well be opened last, at the
    // same risk or less.
    bool SkipDeadCells = true;
    // With the look ahead: how many of the cells it found best are looked at
    // one move further still (after a number that proves nothing safe, the
    // next guess is itself looked ahead at, over the DeepNextCells safest
    // cells of that position most likely to make progress); 0: none.
    std::int32_t DeepCells = 5;
    std::int32_t DeepNextCells = 3;
    // Take an enclosed 50/50 as soon as it is recognised: a group of cells
    // with two placements of as many mines that nothing outside can tell
    // apart (a 2x2 box with two mines on a diagonal), beyond the two cells of
    // EarlyFiftyFifty; a guess there then counts as a forced 50/50. Off in
    // both named players: taking it early wins no more games than taking it
    // when the other rules come to it.
    bool EnclosedFiftyFifty = false;
    // The named setting the options were made from (see PlayerNamed), for
    // the figures that report them.
    std::string_view Name = "strongest";
};

// The player's settings by name: "strongest" (the default PlayerOptions) and
// "fast" (the player as it was before the dead cells and the look two
// guesses ahead and the end-game search over more placements, its moves
// unchanged, about five times as fast). Nothing for another name.
[[nodiscard]] std::optional<PlayerOptions> PlayerNamed(std::string_view name);

enum class MoveKind {
    Safe,        // proven safe
    Guess,       // a guess
    FiftyFifty,  // a guess at a forced 50/50
};

struct Move {
    CellPosition Cell;
    MoveKind Kind = MoveKind::Safe;
    double MineProbability = 0.0;  // 0 for a Safe move
};

// A player keeps what it learnt between the moves of one game; call Reset
// (or use a new player) for the next game. One player per thread.
class Player {
public:
    explicit Player(const PlayerOptions& options = {});
    ~Player();
    Player(Player&&) noexcept;
    Player& operator=(Player&&) noexcept;
    // The next cell to open in the position (which must still be playing: a
    // std::logic_error when no unknown cell is left). On a player moved
    // from, Next and Reset are a std::logic_error.
    Move Next(const GameView& view);
    // The same, looking at `stop` as it goes (a move on a board of millions
    // of cells takes seconds): once it is asked to stop, a
    // brenlow3::CancelledError, after which the player is to be Reset.
    Move Next(const GameView& view, const std::stop_token& stop);
    void Reset();

private:
    struct State;
    std::unique_ptr<State> state_;
};

// ---------------------------------------------------------------- many games

enum class LossKind { FirstGuess, FiftyFifty, Elsewhere };

struct PlayOptions {
    GameSettings Game;
    PlayerOptions Player;
    std::int64_t Games = 0;
    // Game i (from 0) is played with seed Seed + i (wrapping), whatever the
    // number of jobs: the figures depend on Seed and Games alone.
    std::uint64_t Seed = 0;
    // Threads, each with a player of its own: 1 to kMaxJobs.
    std::int32_t Jobs = 1;
    static constexpr std::int32_t kMaxJobs = 1024;
    std::stop_token Cancellation;  // games stop; the result says how many ended
    // Seconds for the whole run; the game being played when it is up is cut
    // short (and not counted), as on a cancellation.
    std::optional<double> TimeLimit;
    // Called now and then from one thread (the caller's) with the games ended
    // and won so far, and once more at the end with the final figures.
    std::function<void(std::int64_t ended, std::int64_t won)> Progress;
    // Called for each lost game, in the order of the games, with its seed and
    // the position as the player saw it at the fatal guess (a board of "?"
    // and numbers), when set; on the caller's thread.
    std::function<void(std::uint64_t seed, const Board& position)> LostGame;
};

struct PlayResult {
    std::int64_t Games = 0;  // games ended (fewer than asked when cancelled)
    std::int64_t Wins = 0;
    double WinRate = 0.0;
    std::pair<double, double> Interval;  // 95 % Jeffreys interval of the win rate
    double Seconds = 0.0;
    double GamesPerSecond = 0.0;
    std::int64_t LossesAtFirstGuess = 0;
    std::int64_t LossesAtFiftyFifty = 0;
    std::int64_t LossesElsewhere = 0;
    bool Cancelled = false;  // fewer games ended than asked: cancelled, or out of time
    bool TimedOut = false;   // the time limit stopped the games
};

// Plays the games on Jobs threads. Games are handed out in chunks of
// consecutive seeds; the figures are sums over the games, so they depend on
// Seed and Games alone. Cancellation and the time limit are looked at
// between moves. Settings no game can have, Games below 0, Jobs out of range
// or a time limit below 0: std::invalid_argument. A failure of the player or of a callback
// stops every game and is thrown again here.
[[nodiscard]] PlayResult PlayGames(const PlayOptions& options);

// The equal-tailed Jeffreys interval (Beta(wins + 1/2, games - wins + 1/2))
// for a share of wins, at the given confidence; [0, 1] for no games. Wins
// outside 0..games, or a confidence outside (0, 1): std::invalid_argument.
[[nodiscard]] std::pair<double, double> JeffreysInterval(std::int64_t wins, std::int64_t games,
                                                         double confidence = 0.95);

}  // namespace brenlow3

// The pieces of the runner of many games, for its tests: one game played to
// its end with the kind of its loss, and the position a player saw as a
// board.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <stop_token>
#include <string>

#include "brenlow3/board.hpp"
#include "brenlow3/play.hpp"

namespace brenlow3::play {

struct GameOutcome {
    bool Won = false;
    LossKind Loss = LossKind::Elsewhere;  // when lost
    std::int64_t Moves = 0;               // moves after the first click
    std::int64_t Guesses = 0;             // of them Guess or FiftyFifty
};

// Plays `game` to its end with the moves `next(view)` chooses, asking
// `stop()` before each move; nothing when it said to stop (the game is cut
// short and does not count). A lost game keeps its view of the position
// before the fatal move. A move to an open cell is a std::logic_error (it
// would change nothing, and the same choice again would never end). The
// flood of each move looks at `halt` (Game::Open).
template <typename Next, typename Stop>
std::optional<GameOutcome> PlayOut(Game& game, Next&& next, Stop&& stop, const std::stop_token& halt = {}) {
    GameOutcome outcome;
    while (game.Status() == GameStatus::Playing) {
        if (stop()) return std::nullopt;
        const GameView view = game.View();
        const Move move = next(view);
        const CellPosition cell = move.Cell;
        if (cell.Row >= 0 && cell.Row < view.Rows && cell.Column >= 0 &&
            cell.Column < view.Columns && view.At(cell.Row, cell.Column) != kUnknownCell) {
            throw std::logic_error("the player chose cell " + std::to_string(cell.Row + 1) + "," +
                                   std::to_string(cell.Column + 1) + ", which is open already");
        }
        const bool guess = move.Kind != MoveKind::Safe;
        ++outcome.Moves;
        if (guess) ++outcome.Guesses;
        if (game.Open(cell, halt) == GameStatus::Lost) {
            // The first guess of the game, whatever its kind; else a 50/50;
            // else anything else (a guess among others, or a "safe" move
            // that was not).
            if (guess && outcome.Guesses == 1) {
                outcome.Loss = LossKind::FirstGuess;
            } else if (move.Kind == MoveKind::FiftyFifty) {
                outcome.Loss = LossKind::FiftyFifty;
            } else {
                outcome.Loss = LossKind::Elsewhere;
            }
            return outcome;
        }
    }
    outcome.Won = true;
    return outcome;
}

// The position as a board: "?" for an unknown cell, the number of an open one.
[[nodiscard]] Board PositionBoard(const GameView& view);

}  // namespace brenlow3::play

// The stand-in player: opens what the single-cell rules prove safe and
// otherwise the first unknown cell not proven a mine. It keeps nothing
// between moves and switches no part on or off; the real player takes its
// place.
#include <cstddef>
#include <vector>

#include "brenlow3/play.hpp"

namespace brenlow3 {

Player::Player(const PlayerOptions&) {}

void Player::Reset() {}

Move Player::Next(const GameView& view) {
    const std::size_t rows = static_cast<std::size_t>(view.Rows);
    const std::size_t columns = static_cast<std::size_t>(view.Columns);
    std::vector<std::uint8_t> mine(rows * columns, 0);
    const auto around = [&](std::size_t r, std::size_t c, auto&& visit) {
        for (std::size_t rr = r == 0 ? 0 : r - 1; rr <= r + 1 && rr < rows; ++rr) {
            for (std::size_t cc = c == 0 ? 0 : c - 1; cc <= c + 1 && cc < columns; ++cc) {
                if (rr != r || cc != c) visit(rr, cc);
            }
        }
    };
    // A number with as many unknown neighbours as mines: they are all mines.
    // A number with all its mines known: its other unknown neighbours are safe.
    for (bool changed = true; changed;) {
        changed = false;
        for (std::size_t r = 0; r < rows; ++r) {
            for (std::size_t c = 0; c < columns; ++c) {
                const int number = view.Cells[r * columns + c];
                if (number <= 0) continue;
                int unknown = 0;
                around(r, c, [&](std::size_t rr, std::size_t cc) {
                    unknown += view.Cells[rr * columns + cc] == kUnknownCell;
                });
                if (unknown != number) continue;
                around(r, c, [&](std::size_t rr, std::size_t cc) {
                    if (view.Cells[rr * columns + cc] == kUnknownCell && !mine[rr * columns + cc]) {
                        mine[rr * columns + cc] = 1;
                        changed = true;
                    }
                });
            }
        }
    }
    for (std::size_t r = 0; r < rows; ++r) {
        for (std::size_t c = 0; c < columns; ++c) {
            const int number = view.Cells[r * columns + c];
            if (number < 0) continue;
            int mines = 0;
            around(r, c, [&](std::size_t rr, std::size_t cc) { mines += mine[rr * columns + cc]; });
            if (mines != number) continue;
            bool found = false;
            Move move;
            around(r, c, [&](std::size_t rr, std::size_t cc) {
                if (!found && view.Cells[rr * columns + cc] == kUnknownCell && !mine[rr * columns + cc]) {
                    found = true;
                    move.Cell = {static_cast<std::int32_t>(rr), static_cast<std::int32_t>(cc)};
                }
            });
            if (found) return move;
        }
    }
    std::int64_t known = 0;
    std::int64_t unknown = 0;
    Move guess;
    guess.Kind = MoveKind::Guess;
    bool chosen = false;
    for (std::size_t i = 0; i < rows * columns; ++i) {
        if (view.Cells[i] != kUnknownCell) continue;
        if (mine[i]) {
            ++known;
            continue;
        }
        ++unknown;
        if (!chosen) {
            chosen = true;
            guess.Cell = {static_cast<std::int32_t>(i / columns), static_cast<std::int32_t>(i % columns)};
        }
    }
    guess.MineProbability =
        unknown > 0 ? static_cast<double>(view.Mines - known) / static_cast<double>(unknown) : 0.0;
    return guess;
}

}  // namespace brenlow3

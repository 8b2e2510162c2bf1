// Moving a test game on without a player: opening one of its safe cells at
// random, so that the positions met are those of real games.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include "brenlow3/play.hpp"

namespace brenlow3::play::testing {

inline void OpenRandomSafeCell(Game& game, std::mt19937& random) {
    const GameView view = game.View();
    std::vector<std::int32_t> free;
    for (std::int32_t cell = 0; cell < view.Rows * view.Columns; ++cell)
        if (view.Cells[cell] == kUnknownCell && !game.IsMine({cell / view.Columns, cell % view.Columns}))
            free.push_back(cell);
    const std::int32_t next = free[random() % free.size()];
    game.Open({next / view.Columns, next % view.Columns});
}

}  // namespace brenlow3::play::testing

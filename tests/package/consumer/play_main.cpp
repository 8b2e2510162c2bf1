// Places the mines of a game as a user of the installed games library would:
// prints the mine cells (row-major, from 0) of the beginner game of seed 1.
#include <brenlow3/play.hpp>
#include <iostream>

int main() {
    const brenlow3::Game game(*brenlow3::LevelNamed("beginner"), 1);
    std::cout << "mines";
    for (std::int32_t r = 0; r < 9; ++r) {
        for (std::int32_t c = 0; c < 9; ++c) {
            if (game.IsMine({r, c})) std::cout << ' ' << r * 9 + c;
        }
    }
    std::cout << '\n';
    return 0;
}

// The end-game search on positions near the end of real games. A game of
// the level is played from its seed by opening safe cells that touch the
// open area (the truth decides which are safe), until as many unknown cells
// are left as the case says (beginner) or as many safe cells (expert, where
// the mines the numbers prove are left out of the search). Each case times
// the search over a set of such positions, one a iteration, round robin,
// and reports searches per second, the share the limits let through and
// the positions valued per search.
//
//   brenlow3_end_game_bench
//   brenlow3_end_game_bench --benchmark_filter=Beginner
//
// Case names: EndGame/<level>/unknown:<cells> or EndGame/<level>/safe_left:<cells>.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "brenlow3/play.hpp"
#include "end_game_search.hpp"

namespace {

using brenlow3::CellPosition;
using brenlow3::Game;
using brenlow3::GameSettings;
using brenlow3::GameStatus;
using brenlow3::kUnknownCell;

struct Position {
    std::int32_t rows = 0;
    std::int32_t columns = 0;
    std::int64_t mines = 0;
    std::vector<std::int8_t> cells;

    brenlow3::GameView View() const { return {rows, columns, mines, cells.data()}; }
};

template <class Visit>
void ForEachNeighbour(const brenlow3::GameView& view, std::int32_t row, std::int32_t column,
                      Visit visit) {
    for (std::int32_t r = std::max(row - 1, 0); r <= std::min(row + 1, view.Rows - 1); ++r) {
        for (std::int32_t c = std::max(column - 1, 0); c <= std::min(column + 1, view.Columns - 1);
             ++c) {
            if (r != row || c != column) {
                visit(r, c);
            }
        }
    }
}

enum : std::int8_t { kOpen, kUnknown, kMine, kSafe };

// What the single-cell rules prove of the unknown cells, to a fixed point.
std::vector<std::int8_t> SingleCellRules(const brenlow3::GameView& view) {
    const auto at = [&](std::int32_t r, std::int32_t c) {
        return static_cast<std::size_t>(r) * static_cast<std::size_t>(view.Columns) +
               static_cast<std::size_t>(c);
    };
    std::vector<std::int8_t> state(static_cast<std::size_t>(view.Rows) *
                                   static_cast<std::size_t>(view.Columns));
    for (std::int32_t r = 0; r < view.Rows; ++r) {
        for (std::int32_t c = 0; c < view.Columns; ++c) {
            state[at(r, c)] = view.At(r, c) == kUnknownCell ? kUnknown : kOpen;
        }
    }
    for (bool changed = true; changed;) {
        changed = false;
        for (std::int32_t r = 0; r < view.Rows; ++r) {
            for (std::int32_t c = 0; c < view.Columns; ++c) {
                if (state[at(r, c)] != kOpen) {
                    continue;
                }
                int mines = 0;
                int open = 0;
                ForEachNeighbour(view, r, c, [&](std::int32_t r2, std::int32_t c2) {
                    mines += state[at(r2, c2)] == kMine ? 1 : 0;
                    open += state[at(r2, c2)] == kUnknown ? 1 : 0;
                });
                const int lacking = view.At(r, c) - mines;
                if (open == 0 || (lacking != 0 && lacking != open)) {
                    continue;
                }
                ForEachNeighbour(view, r, c, [&](std::int32_t r2, std::int32_t c2) {
                    if (state[at(r2, c2)] == kUnknown) {
                        state[at(r2, c2)] = lacking == 0 ? kSafe : kMine;
                        changed = true;
                    }
                });
            }
        }
    }
    return state;
}

struct Case {
    const char* level;
    std::int64_t fewest;  // cells not proven mines, at the position
    std::int64_t most;
};

// Plays game `seed`: the cells the single-cell rules prove safe, else a
// random safe cell beside the open area. Stops at the first position the
// rules prove no cell safe in, with between `fewest` and `most` unknown
// cells not proven mines; nothing when the game ends first.
std::optional<Position> PlayToAGuess(const GameSettings& settings, std::uint64_t seed,
                                     const Case& c) {
    Game game(settings, seed);
    std::mt19937_64 random(seed);
    while (game.Status() == GameStatus::Playing) {
        const brenlow3::GameView view = game.View();
        const std::vector<std::int8_t> state = SingleCellRules(view);
        std::int64_t left = 0;
        std::optional<CellPosition> safe;
        std::vector<CellPosition> guesses;
        for (std::int32_t r = 0; r < view.Rows; ++r) {
            for (std::int32_t col = 0; col < view.Columns; ++col) {
                const std::int8_t cell = state[static_cast<std::size_t>(r * view.Columns + col)];
                left += cell == kUnknown || cell == kSafe ? 1 : 0;
                if (cell == kSafe && !safe) {
                    safe = CellPosition{r, col};
                }
                bool besideOpen = false;
                ForEachNeighbour(view, r, col, [&](std::int32_t r2, std::int32_t c2) {
                    besideOpen = besideOpen || view.At(r2, c2) != kUnknownCell;
                });
                if (cell == kUnknown && besideOpen && !game.IsMine({r, col})) {
                    guesses.push_back({r, col});
                }
            }
        }
        if (safe) {
            game.Open(*safe);
            continue;
        }
        if (left >= c.fewest && left <= c.most) {
            Position position{view.Rows, view.Columns, view.Mines, {}};
            position.cells.assign(
                view.Cells, view.Cells + static_cast<std::ptrdiff_t>(view.Rows * view.Columns));
            return position;
        }
        if (guesses.empty()) {
            return std::nullopt;
        }
        game.Open(
            guesses[std::uniform_int_distribution<std::size_t>(0, guesses.size() - 1)(random)]);
    }
    return std::nullopt;
}

struct Prepared {
    std::vector<Position> positions;  // within the limits
    int tried = 0;                    // positions made
};

constexpr int kPositions = 32;

const Prepared& PositionsOf(const Case& c) {
    static std::map<std::tuple<std::string, std::int64_t, std::int64_t>, Prepared> cache;
    Prepared& prepared = cache[{c.level, c.fewest, c.most}];
    if (prepared.tried > 0) {
        return prepared;
    }
    const GameSettings settings = *brenlow3::LevelNamed(c.level);
    for (std::uint64_t seed = 1;
         seed < 20000 && static_cast<int>(prepared.positions.size()) < kPositions; ++seed) {
        const std::optional<Position> position = PlayToAGuess(settings, seed, c);
        if (!position) {
            continue;
        }
        ++prepared.tried;
        if (brenlow3::play::SearchEndGame(position->View())) {
            prepared.positions.push_back(*position);
        }
    }
    return prepared;
}

void EndGame(benchmark::State& state, Case c) {
    const Prepared& prepared = PositionsOf(c);
    if (prepared.positions.empty()) {
        state.SkipWithError("no position within the limits");
        return;
    }
    std::size_t next = 0;
    std::int64_t positions = 0;
    for (auto _ : state) {
        const auto choice = brenlow3::play::SearchEndGame(prepared.positions[next].View());
        benchmark::DoNotOptimize(choice);
        positions += choice ? choice->Positions : 0;
        next = (next + 1) % prepared.positions.size();
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["within_limits"] =
        static_cast<double>(prepared.positions.size()) / static_cast<double>(prepared.tried);
    state.counters["positions_valued"] =
        static_cast<double>(positions) /
        static_cast<double>(std::max<std::int64_t>(state.iterations(), 1));
}

void Register() {
    const Case cases[] = {
        {"beginner", 10, 13}, {"beginner", 14, 17}, {"beginner", 18, 20},
        {"expert", 10, 13},   {"expert", 14, 17},   {"expert", 18, 20},
    };
    for (const Case& c : cases) {
        const std::string name = std::string("EndGame/") + c.level +
                                 "/cells:" + std::to_string(c.fewest) + "-" +
                                 std::to_string(c.most);
        benchmark::RegisterBenchmark(name.c_str(), EndGame, c)->Unit(benchmark::kMicrosecond);
    }
}

}  // namespace

int main(int argc, char** argv) {
    Register();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

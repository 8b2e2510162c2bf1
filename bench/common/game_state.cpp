/*
 * Builds a minesweeper position from a seed and turns it into board text. MakeGameState takes all
 * its randomness from one generator in a fixed order (start row, start column, mines, further
 * clicks), so adding or moving a draw changes the boards that existing seeds give. Mines are
 * placed before neighbour counts are taken, and both come before the first click because the flood
 * fill reads them. The cell texts are filled last, from the open flags and counts, and ToCsv just
 * joins them, so it needs a state with rows times columns cells.
 */
#include "game_state.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <stdexcept>

namespace brenlow3_bench {
namespace {

// SplitMix64: small, fast and the same everywhere (the standard library's
// distributions are not specified bit for bit).
class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}

    // The state moves by a fixed odd step, wrapping modulo 2^64, and only a copy is mixed. The
    // mixing never feeds back, so a seed of 0 works like any other.
    std::uint64_t Next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }

    // Uniform in [0, bound), bound > 0, without modulo bias.
    std::uint64_t Below(std::uint64_t bound) {
        // A multiple of bound, so each remainder is equally frequent below it. For bound 10 the
        // largest 64-bit value ends in 5, and the six values from the limit upwards are drawn
        // again.
        const std::uint64_t limit = ~std::uint64_t{0} - (~std::uint64_t{0} % bound);
        std::uint64_t value = Next();
        while (value >= limit) value = Next();
        return value % bound;
    }

private:
    std::uint64_t state_;
};

}  // namespace

std::string GameState::ToCsv() const {
    std::string out;
    for (std::int32_t y = 0; y < rows; ++y) {
        for (std::int32_t x = 0; x < columns; ++x) {
            if (x > 0) out += ',';
            // A blank cell adds nothing between its commas: the texts "1", "" and "?" give "1,,?".
            out += Cell(y, x);
        }
        out += "\r\n";
    }
    return out;
}

GameState MakeGameState(const GameStateOptions& options) {
    if (options.rows < 1 || options.columns < 1) {
        throw std::invalid_argument("a game state needs at least one row and one column");
    }
    const std::int32_t rows = options.rows;
    const std::int32_t columns = options.columns;
    // Widened before multiplying, since 50000 x 50000 would overflow 32 bits.
    const std::size_t total = static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns);
    Random random(options.seed);

    GameState state;
    state.rows = rows;
    state.columns = columns;
    state.mines.assign(total, false);

    // The start and its neighbours stay free of mines.
    const auto startY = static_cast<std::int32_t>(random.Below(static_cast<std::uint64_t>(rows)));
    const auto startX =
        static_cast<std::int32_t>(random.Below(static_cast<std::uint64_t>(columns)));
    std::vector<std::size_t> candidates;
    candidates.reserve(total);
    for (std::int32_t y = 0; y < rows; ++y) {
        for (std::int32_t x = 0; x < columns; ++x) {
            // The block shrinks at the border: an inner start keeps 9 cells out of the candidates,
            // a corner start on a larger board 4.
            if (std::abs(y - startY) <= 1 && std::abs(x - startX) <= 1) continue;
            candidates.push_back(static_cast<std::size_t>(y) * static_cast<std::size_t>(columns) +
                                 static_cast<std::size_t>(x));
        }
    }
    // With 16 x 30 cells and density 0.2 this is 96. Density 1 asks for 480, and an inner start
    // then limits it to the 471 candidates.
    const auto wanted = static_cast<std::size_t>(
        std::llround(std::clamp(options.mineDensity, 0.0, 1.0) * static_cast<double>(total)));
    const std::size_t mineCount = std::min(wanted, candidates.size());
    for (std::size_t i = 0; i < mineCount; ++i) {  // partial Fisher-Yates
        // Positions before i already hold chosen mines, so drawing from i onwards never picks a
        // cell twice and the count comes out exact. The bound stays at least 1 because i is below
        // the candidate count.
        const std::size_t j = i + random.Below(candidates.size() - i);
        std::swap(candidates[i], candidates[j]);
        state.mines[candidates[i]] = true;
    }
    state.mineCount = static_cast<std::int64_t>(mineCount);

    std::vector<std::uint8_t> counts(total, 0);
    for (std::int32_t y = 0; y < rows; ++y) {
        for (std::int32_t x = 0; x < columns; ++x) {
            std::uint8_t n = 0;
            for (std::int32_t dy = -1; dy <= 1; ++dy) {
                for (std::int32_t dx = -1; dx <= 1; ++dx) {
                    const std::int32_t ny = y + dy;
                    const std::int32_t nx = x + dx;
                    if ((dy != 0 || dx != 0) && ny >= 0 && ny < rows && nx >= 0 && nx < columns &&
                        state.mines[static_cast<std::size_t>(ny) * static_cast<std::size_t>(columns) +
                                    static_cast<std::size_t>(nx)]) {
                        ++n;
                    }
                }
            }
            counts[static_cast<std::size_t>(y) * static_cast<std::size_t>(columns) +
                   static_cast<std::size_t>(x)] = n;
        }
    }

    std::vector<bool> open(total, false);
    std::vector<std::size_t> stack;
    // A cell is marked open when it is pushed, not when it is popped, so it enters the stack and
    // the count once. The stack is empty again when a click returns, which lets all clicks share
    // it.
    auto click = [&](std::size_t cell) {
        if (open[cell] || state.mines[cell]) return;
        open[cell] = true;
        ++state.openCount;
        stack.push_back(cell);
        while (!stack.empty()) {
            const std::size_t c = stack.back();
            stack.pop_back();
            // Numbered cells are opened but end the flood; only blank ones spread it.
            if (counts[c] != 0) continue;
            const auto y = static_cast<std::int32_t>(c / static_cast<std::size_t>(columns));
            const auto x = static_cast<std::int32_t>(c % static_cast<std::size_t>(columns));
            for (std::int32_t dy = -1; dy <= 1; ++dy) {
                for (std::int32_t dx = -1; dx <= 1; ++dx) {
                    const std::int32_t ny = y + dy;
                    const std::int32_t nx = x + dx;
                    // The centre cell is not left out here; it is already open, so the test below
                    // passes over it.
                    if (ny < 0 || ny >= rows || nx < 0 || nx >= columns) continue;
                    const std::size_t n = static_cast<std::size_t>(ny) *
                                              static_cast<std::size_t>(columns) +
                                          static_cast<std::size_t>(nx);
                    if (!open[n] && !state.mines[n]) {
                        open[n] = true;
                        ++state.openCount;
                        stack.push_back(n);
                    }
                }
            }
        }
    };

    click(static_cast<std::size_t>(startY) * static_cast<std::size_t>(columns) +
          static_cast<std::size_t>(startX));
    const std::size_t safe = total - mineCount;
    // Rounded up: half of 384 safe cells is 192, while a share of 0.501 gives 193. The first click
    // stands even if it alone exceeds the target.
    const auto target = static_cast<std::int64_t>(
        std::ceil(std::clamp(options.openShare, 0.0, 1.0) * static_cast<double>(safe)));
    // Further clicks: the safe cells in a random order, skipping open ones.
    std::vector<std::size_t> order;
    order.reserve(safe);
    for (std::size_t c = 0; c < total; ++c) {
        if (!state.mines[c]) order.push_back(c);
    }
    // The shuffle goes only as far as clicks are needed. A click on an open cell changes nothing,
    // and one flood can carry the count past the target.
    for (std::size_t i = 0; i < order.size() && state.openCount < target; ++i) {
        const std::size_t j = i + random.Below(order.size() - i);
        std::swap(order[i], order[j]);
        click(order[i]);
    }

    // New cells start as empty strings, which is already the right text for opened blank cells, so
    // the loop writes only "?" and the digits 1 to 8.
    state.cells.resize(total);
    for (std::size_t c = 0; c < total; ++c) {
        if (!open[c]) {
            state.cells[c].assign(1, '?');
        } else if (counts[c] != 0) {
            state.cells[c].assign(1, static_cast<char>('0' + counts[c]));
        }
    }
    return state;
}

}  // namespace brenlow3_bench

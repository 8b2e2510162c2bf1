/*
 * Builds the text of one board file from a caller's random generator. Two of the kinds start from
 * a grid of cell texts taken from a simulated game, which is joined into lines, one of them after
 * a few cells have been altered; the third writes its text directly from tables of odd fields and
 * line ends. Each draw advances the one generator passed by reference, so adding, dropping or
 * reordering a draw changes the boards that follow for a given seed.
 */
#include "random_boards.hpp"

#include <array>
#include <vector>

#include "mines_around.hpp"

namespace brenlow3::testing {

namespace {

// Both bounds are inclusive and `low` must not exceed `high`, hence the size - 1 passed for an
// index.
std::int32_t Uniform(std::mt19937_64& random, std::int32_t low, std::int32_t high) {
    return std::uniform_int_distribution<std::int32_t>(low, high)(random);
}

bool Chance(std::mt19937_64& random, double p) {
    return std::bernoulli_distribution(p)(random);
}

// A game state: mines at a density, cells opened by flood fill from a safe
// start and from further cells beside the opened area; some mines marked,
// some unopened safe cells marked safe. Opened cells without mines around
// them are blank.
std::vector<std::vector<std::string>> GameCells(std::int32_t rows, std::int32_t columns,
                                                std::mt19937_64& random) {
    const double density = std::uniform_real_distribution<double>(0.08, 0.35)(random);
    const double share = std::uniform_real_distribution<double>(0.15, 0.85)(random);
    std::vector<std::vector<bool>> mine(rows, std::vector<bool>(columns, false));
    for (auto& row : mine) {
        for (std::size_t x = 0; x < row.size(); ++x) {
            row[x] = Chance(random, density);
        }
    }
    auto around = [&](std::int32_t y, std::int32_t x) {
        return MinesAround(rows, columns, y, x, [&](int ny, int nx) { return static_cast<bool>(mine[ny][nx]); });
    };
    std::vector<std::vector<bool>> open(rows, std::vector<bool>(columns, false));
    std::int32_t safe = 0;
    for (std::int32_t y = 0; y < rows; ++y) {
        for (std::int32_t x = 0; x < columns; ++x) {
            safe += !mine[y][x];
        }
    }
    std::int32_t opened = 0;
    auto flood = [&](std::int32_t y, std::int32_t x) {
        // An explicit stack keeps a large opening from recursing deeply.
        std::vector<std::pair<std::int32_t, std::int32_t>> stack{{y, x}};
        while (!stack.empty()) {
            const auto [cy, cx] = stack.back();
            stack.pop_back();
            // Cells are checked when popped, not when pushed, so neighbours may be pushed off the
            // board or more than once. The `open` test counts a cell once and lets the loop end; a
            // start on a mine opens nothing.
            if (cy < 0 || cy >= rows || cx < 0 || cx >= columns || open[cy][cx] || mine[cy][cx]) {
                continue;
            }
            open[cy][cx] = true;
            ++opened;
            if (around(cy, cx) == 0) {
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        stack.emplace_back(cy + dy, cx + dx);
                    }
                }
            }
        }
    };
    // With 80 safe cells and a share of 0.5 this stops once 40 are open, though the last flood may
    // overshoot. Starts on mines or open cells use up a try, and the cap bounds the loop. Without
    // safe cells it does not run.
    for (int tries = 0; tries < 4 * rows * columns && opened < share * safe; ++tries) {
        flood(Uniform(random, 0, rows - 1), Uniform(random, 0, columns - 1));
    }
    std::vector<std::vector<std::string>> cells(rows, std::vector<std::string>(columns));
    for (std::int32_t y = 0; y < rows; ++y) {
        for (std::int32_t x = 0; x < columns; ++x) {
            if (open[y][x]) {
                const int n = around(y, x);
                // A zero is mostly blank but sometimes written as "0", so both spellings occur.
                cells[y][x] = n == 0 && Chance(random, 0.8) ? "" : std::to_string(n);
            } else if (mine[y][x]) {
                cells[y][x] = Chance(random, 0.15) ? "M" : "?";
            } else {
                cells[y][x] = Chance(random, 0.05) ? "N" : "?";
            }
        }
    }
    return cells;
}

// Blank cells keep their commas, so three of them give ",,", and the last line is ended too.
std::string Join(const std::vector<std::vector<std::string>>& cells) {
    std::string text;
    for (const auto& row : cells) {
        for (std::size_t x = 0; x < row.size(); ++x) {
            if (x > 0) {
                text += ',';
            }
            text += row[x];
        }
        text += "\r\n";
    }
    return text;
}

std::string Adversarial(std::int32_t rows, std::int32_t columns, std::mt19937_64& random) {
    // Repeats are weights: "?" fills 6 of 40 places, so 15% of draws.
    static const std::array<const char*, 40> kTexts = {
        "?", "?", "?", "?", "?", "?", "M", "M", "N", "", "", "0", "1", "1", "2", "2", "3", "3",
        "4", "5", "6", "8", "m", "x", " 3", "3 ", "1.5", "2.5", "-1", "9", "00", "+2", "1e0",
        "3x", "X", "NN", "?1", "1M", " 2 ", "0.5"};
    static const std::array<const char*, 5> kLineEnds = {"\r\n", "\r\n", "\r", "\n", "\r\r\n"};
    std::string text;
    for (std::int32_t y = 0; y < rows; ++y) {
        // A ragged line of a 5-column board has 0 to 7 fields; 0 leaves an empty line.
        const std::int32_t fields = Chance(random, 0.2) ? Uniform(random, 0, columns + 2) : columns;
        for (std::int32_t x = 0; x < fields; ++x) {
            if (x > 0) {
                text += ',';
            }
            text += kTexts[static_cast<std::size_t>(Uniform(random, 0, kTexts.size() - 1))];
        }
        // Only the last line may go without a line end.
        if (y + 1 < rows || Chance(random, 0.8)) {
            text += kLineEnds[static_cast<std::size_t>(Uniform(random, 0, kLineEnds.size() - 1))];
        }
    }
    return text;
}

}  // namespace

// Sides are drawn inclusively, so `minSide` must be at least 1 and no more than `maxSide`.
std::string RandomBoardFile(BoardKind kind, BoardShape shape, std::mt19937_64& random) {
    const std::int32_t rows = Uniform(random, shape.minSide, shape.maxSide);
    const std::int32_t columns = Uniform(random, shape.minSide, shape.maxSide);
    switch (kind) {
    case BoardKind::Game:
        return Join(GameCells(rows, columns, random));
    case BoardKind::Contradicted: {
        auto cells = GameCells(rows, columns, random);
        const std::int32_t changes = Uniform(random, 1, 3);
        for (std::int32_t i = 0; i < changes; ++i) {
            auto& cell = cells[Uniform(random, 0, rows - 1)][Uniform(random, 0, columns - 1)];
            // Only numbers reach `stoi`. A "3" becomes "4" or "2", a "0" may become "-1". Blank,
            // "M" and "N" cells stay as they are, and two changes to one cell can cancel out, so a
            // contradiction is likely but not certain.
            if (!cell.empty() && cell != "?" && cell != "M" && cell != "N") {
                cell = std::to_string(std::stoi(cell) + (Chance(random, 0.5) ? 1 : -1));
            } else if (cell == "?") {
                cell = "M";
            }
        }
        return Join(cells);
    }
    case BoardKind::Adversarial:
        return Adversarial(rows, columns, random);
    }
    // Reached only by a value outside the enumerators.
    return {};
}

}  // namespace brenlow3::testing

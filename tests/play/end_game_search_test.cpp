// The end-game search: against the slow search of every visible position on
// tiny boards, on shapes whose answers are known by hand, on boards and
// their mirror images, and at its limits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>

#include "end_game_brute_force.hpp"
#include "end_game_search.hpp"

namespace brenlow3::play {
namespace {

using testing::BruteForce;
using testing::BruteForceValues;
using testing::TinyBoard;

constexpr double kExact = 1e-12;
// The slow search tries every order of moves: positions with more unknown
// cells than this take it too long.
constexpr std::ptrdiff_t kSlowSearchCells = 8;

std::string Show(const TinyBoard& board) {
    std::ostringstream text;
    text << board.rows << "x" << board.columns << ", " << board.mines << " mines:";
    for (std::int32_t r = 0; r < board.rows; ++r) {
        text << "\n  ";
        for (std::int32_t c = 0; c < board.columns; ++c) {
            const int cell = board.cells[static_cast<std::size_t>(r * board.columns + c)];
            text << (cell == kUnknownCell ? '?' : static_cast<char>('0' + cell));
        }
    }
    return text.str();
}

// A board from its rows, "?" for an unknown cell and digits for open ones.
TinyBoard Parse(std::int64_t mines, std::initializer_list<const char*> rows) {
    TinyBoard board;
    board.mines = mines;
    for (const char* row : rows) {
        const std::string text(row);
        board.columns = static_cast<std::int32_t>(text.size());
        ++board.rows;
        for (const char cell : text) {
            board.cells.push_back(cell == '?' ? kUnknownCell : static_cast<std::int8_t>(cell - '0'));
        }
    }
    return board;
}

// ---------------------------------------------------------------- against the slow search

// Checks the search's answer on `board` against the slow search.
void ExpectBestMove(const TinyBoard& board) {
    const BruteForceValues values = BruteForce(board);
    const std::optional<EndGameChoice> choice = SearchEndGame(board.View());
    ASSERT_TRUE(choice.has_value()) << Show(board);
    EXPECT_NEAR(choice->WinProbability, values.best, kExact) << Show(board);
    const auto at = std::find(values.cells.begin(), values.cells.end(), choice->Cell);
    ASSERT_NE(at, values.cells.end()) << Show(board);
    const std::size_t chosen = static_cast<std::size_t>(at - values.cells.begin());
    EXPECT_NEAR(values.win[chosen], values.best, kExact) << Show(board) << "\nchosen " << choice->Cell.Row
                                                         << "," << choice->Cell.Column;
    // Among the best cells: the least likely to be a mine, then the first.
    for (std::size_t i = 0; i < values.cells.size(); ++i) {
        if (values.win[i] < values.best - 1e-9) {
            continue;
        }
        const bool safer = values.mine[i] < values.mine[chosen] - 1e-9;
        const bool earlierAndAsSafe = i < chosen && values.mine[i] <= values.mine[chosen] + 1e-9;
        EXPECT_FALSE(safer || earlierAndAsSafe)
            << Show(board) << "\nchosen " << choice->Cell.Row << "," << choice->Cell.Column << ", better "
            << values.cells[i].Row << "," << values.cells[i].Column;
    }
    const bool safeCell = std::any_of(values.mine.begin(), values.mine.end(), [](double p) { return p == 0.0; });
    EXPECT_EQ(choice->FiftyFifty, !safeCell && values.layouts == 2) << Show(board);
}

struct TinyShape {
    std::int32_t rows;
    std::int32_t columns;
    std::int64_t mines;
};

class AgainstTheSlowSearch : public ::testing::TestWithParam<TinyShape> {};

// Positions of random games: each game opens random safe cells until it is
// won, and every position on the way is checked.
TEST_P(AgainstTheSlowSearch, FindsTheBestChanceAndMove) {
    const TinyShape shape = GetParam();
    std::mt19937_64 random(static_cast<std::uint64_t>(shape.rows * 1000 + shape.columns * 100 + shape.mines));
    for (int game = 0; game < 40; ++game) {
        TinyBoard board = testing::RandomLayout(shape.rows, shape.columns, shape.mines, random);
        while (!testing::Won(board)) {
            if (std::count(board.cells.begin(), board.cells.end(), kUnknownCell) <= kSlowSearchCells) {
                ExpectBestMove(board);
                if (HasFailure()) {
                    return;
                }
            }
            std::vector<std::size_t> safe;
            for (std::size_t i = 0; i < board.cells.size(); ++i) {
                if (board.cells[i] == kUnknownCell && !board.mine[i]) {
                    safe.push_back(i);
                }
            }
            const std::size_t open = safe[std::uniform_int_distribution<std::size_t>(0, safe.size() - 1)(random)];
            testing::OpenCell(board, static_cast<std::int32_t>(open) / board.columns,
                              static_cast<std::int32_t>(open) % board.columns);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(TinyBoards, AgainstTheSlowSearch,
                         ::testing::Values(TinyShape{2, 2, 1}, TinyShape{2, 2, 2}, TinyShape{2, 2, 3},
                                           TinyShape{2, 3, 1}, TinyShape{2, 3, 2}, TinyShape{2, 3, 3},
                                           TinyShape{3, 3, 1}, TinyShape{3, 3, 2}, TinyShape{3, 3, 3},
                                           TinyShape{3, 3, 4}, TinyShape{2, 4, 2}, TinyShape{2, 4, 3},
                                           TinyShape{3, 4, 2}, TinyShape{3, 4, 3}, TinyShape{3, 4, 4},
                                           TinyShape{3, 4, 5}),
                         [](const auto& info) {
                             return std::to_string(info.param.rows) + "x" + std::to_string(info.param.columns) +
                                    "_" + std::to_string(info.param.mines) + "_mines";
                         });

}  // namespace
}  // namespace brenlow3::play

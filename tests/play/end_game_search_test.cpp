// The end-game search: against the slow search of every visible position on
// tiny boards, on shapes whose answers are known by hand, on boards and
// their mirror images, and at its limits.
#include "end_game_search.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>

#include "brenlow3/play.hpp"
#include "end_game_brute_force.hpp"

namespace brenlow3::play {
namespace {

using brute::BruteForce;
using brute::BruteForceValues;
using brute::TinyBoard;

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
            board.cells.push_back(cell == '?' ? kUnknownCell
                                              : static_cast<std::int8_t>(cell - '0'));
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
    EXPECT_NEAR(values.win[chosen], values.best, kExact)
        << Show(board) << "\nchosen " << choice->Cell.Row << "," << choice->Cell.Column;
    // Among the best cells: the least likely to be a mine, then the first.
    for (std::size_t i = 0; i < values.cells.size(); ++i) {
        if (values.win[i] < values.best - 1e-9) {
            continue;
        }
        const bool safer = values.mine[i] < values.mine[chosen] - 1e-9;
        const bool earlierAndAsSafe = i < chosen && values.mine[i] <= values.mine[chosen] + 1e-9;
        EXPECT_FALSE(safer || earlierAndAsSafe)
            << Show(board) << "\nchosen " << choice->Cell.Row << "," << choice->Cell.Column
            << ", better " << values.cells[i].Row << "," << values.cells[i].Column;
    }
    const bool safeCell =
        std::any_of(values.mine.begin(), values.mine.end(), [](double p) { return p == 0.0; });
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
    std::mt19937_64 random(
        static_cast<std::uint64_t>(shape.rows * 1000 + shape.columns * 100 + shape.mines));
    for (int game = 0; game < 40; ++game) {
        TinyBoard board = brute::RandomLayout(shape.rows, shape.columns, shape.mines, random);
        while (!brute::Won(board)) {
            // (The board before its first click is the same in every game.)
            const auto unknown = std::count(board.cells.begin(), board.cells.end(), kUnknownCell);
            if (unknown <= kSlowSearchCells &&
                unknown < static_cast<std::ptrdiff_t>(board.cells.size())) {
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
            const std::size_t open =
                safe[std::uniform_int_distribution<std::size_t>(0, safe.size() - 1)(random)];
            brute::OpenCell(board, static_cast<std::int32_t>(open) / board.columns,
                            static_cast<std::int32_t>(open) % board.columns);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(TinyBoards, AgainstTheSlowSearch,
                         ::testing::Values(TinyShape{2, 2, 1}, TinyShape{2, 2, 2},
                                           TinyShape{2, 2, 3}, TinyShape{2, 3, 1},
                                           TinyShape{2, 3, 2}, TinyShape{2, 3, 3},
                                           TinyShape{3, 3, 1}, TinyShape{3, 3, 2},
                                           TinyShape{3, 3, 3}, TinyShape{3, 3, 4},
                                           TinyShape{2, 4, 2}, TinyShape{2, 4, 3},
                                           TinyShape{3, 4, 2}, TinyShape{3, 4, 3},
                                           TinyShape{3, 4, 4}, TinyShape{3, 4, 5}),
                         [](const auto& info) {
                             return std::to_string(info.param.rows) + "x" +
                                    std::to_string(info.param.columns) + "_" +
                                    std::to_string(info.param.mines) + "_mines";
                         });

// Positions on the way of real games, each move the one the search chose;
// the first click as the game makes it.
struct GameShape {
    std::int32_t rows;
    std::int32_t columns;
    std::int64_t mines;
    FirstClickRule rule;
    std::uint64_t games;
};

class GamesAgainstTheSlowSearch : public ::testing::TestWithParam<GameShape> {};

TEST_P(GamesAgainstTheSlowSearch, FindTheBestChanceAndMove) {
    const GameShape shape = GetParam();
    GameSettings settings;
    settings.Rows = shape.rows;
    settings.Columns = shape.columns;
    settings.Mines = shape.mines;
    settings.FirstClick = {shape.rows / 2, shape.columns / 2};
    settings.Rule = shape.rule;
    int checked = 0;
    for (std::uint64_t seed = 0; seed < shape.games; ++seed) {
        Game game(settings, seed);
        while (game.Status() == GameStatus::Playing) {
            const GameView view = game.View();
            TinyBoard board{view.Rows, view.Columns, view.Mines, {}, {}};
            board.cells.assign(view.Cells,
                               view.Cells + static_cast<std::ptrdiff_t>(view.Rows * view.Columns));
            if (std::count(board.cells.begin(), board.cells.end(), kUnknownCell) <=
                kSlowSearchCells) {
                ExpectBestMove(board);
                ++checked;
                if (HasFailure()) {
                    return;
                }
            }
            const std::optional<EndGameChoice> choice = SearchEndGame(view);
            ASSERT_TRUE(choice.has_value()) << "seed " << seed << "\n" << Show(board);
            game.Open(choice->Cell);
        }
    }
    EXPECT_GE(checked, static_cast<int>(shape.games));
}

INSTANTIATE_TEST_SUITE_P(TinyGames, GamesAgainstTheSlowSearch,
                         ::testing::Values(GameShape{3, 4, 2, FirstClickRule::Safe, 60},
                                           GameShape{3, 4, 3, FirstClickRule::Safe, 60},
                                           GameShape{3, 4, 4, FirstClickRule::Safe, 60},
                                           GameShape{4, 4, 3, FirstClickRule::Zero, 60},
                                           GameShape{4, 4, 5, FirstClickRule::Safe, 12},
                                           GameShape{3, 5, 4, FirstClickRule::Safe, 30}),
                         [](const auto& info) {
                             return std::to_string(info.param.rows) + "x" +
                                    std::to_string(info.param.columns) + "_" +
                                    std::to_string(info.param.mines) + "_mines_" +
                                    (info.param.rule == FirstClickRule::Zero ? "zero" : "safe");
                         });

// Positions with more placements than one word of bits holds, the whole
// board unknown; in the row of ten, even some positions after the first
// move have more.
TEST(EndGameSearch, ManyPlacementsAgreeWithTheSlowSearch) {
    const TinyBoard boards[] = {
        Parse(4, {"??????????"}),
        Parse(3, {"???", "???", "???"}),
        Parse(4, {"???", "???", "???"}),
        Parse(5, {"?????", "?????"}),
    };
    for (const TinyBoard& board : boards) {
        ASSERT_GT(BruteForce(board).layouts, 64) << Show(board);
        ExpectBestMove(board);
    }
}

// ---------------------------------------------------------------- known answers

struct KnownCase {
    const char* name;
    TinyBoard board;
    double win;
    CellPosition cell;
    bool fiftyFifty;
};

class KnownPositions : public ::testing::TestWithParam<KnownCase> {};

TEST_P(KnownPositions, HaveTheirChanceAndMove) {
    const KnownCase& known = GetParam();
    const std::optional<EndGameChoice> choice = SearchEndGame(known.board.View());
    ASSERT_TRUE(choice.has_value());
    EXPECT_NEAR(choice->WinProbability, known.win, kExact);
    EXPECT_EQ(choice->Cell, known.cell)
        << "chosen " << choice->Cell.Row << "," << choice->Cell.Column;
    EXPECT_EQ(choice->FiftyFifty, known.fiftyFifty);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, KnownPositions,
    ::testing::Values(
        // One mine in the column on the left, nothing can tell where.
        KnownCase{"lone_fifty_fifty", Parse(1, {"?10", "?10"}), 0.5, {0, 0}, true},
        // Two such columns, one at each side: each guess is its own.
        KnownCase{"two_fifty_fifties", Parse(2, {"?10001?", "?10001?"}), 0.25, {0, 0}, false},
        // Two of the five cells around the 2 are mines (each 2/5), one of the
        // two on the right (each 1/2); opening the right column first wins
        // 1/4 of the time, the safest cells at most 1/5.
        KnownCase{"best_is_not_the_safest", Parse(3, {"????", "?2??"}), 0.25, {0, 3}, false},
        // One mine in a row of three: an end tells everything (2/3), the
        // middle leaves a 50/50 (1/3).
        KnownCase{"an_end_beats_the_middle", Parse(1, {"???"}), 2.0 / 3.0, {0, 0}, false},
        // The 0 proves its neighbour safe, which the search opens first.
        KnownCase{"a_safe_cell_first", Parse(1, {"0?1?"}), 1.0, {0, 1}, false},
        // The 2s prove the column on the right mines; what is left is the
        // 50/50 on the left.
        KnownCase{
            "fifty_fifty_beside_proven_mines", Parse(3, {"?10002?", "?10002?"}), 0.5, {0, 0}, true},
        // One placement left, the mine on the right; the safe cell on the
        // left must still be opened to win.
        KnownCase{"the_last_safe_cell", Parse(1, {"?1?", "011"}), 1.0, {0, 0}, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The same position mirrored or turned has the same chance: the table of
// positions must not mix up positions that only look alike. Positions of
// 10 to 20 unknown cells from random games on larger boards.
TEST(EndGameSearch, MirroredPositionsHaveTheSameChance) {
    const auto transformed = [](const TinyBoard& board, int how) {
        TinyBoard out = board;
        if (how == 2) {
            std::swap(out.rows, out.columns);
        }
        for (std::int32_t r = 0; r < board.rows; ++r) {
            for (std::int32_t c = 0; c < board.columns; ++c) {
                std::int32_t r2 = r;
                std::int32_t c2 = c;
                if (how == 0) {
                    c2 = board.columns - 1 - c;
                } else if (how == 1) {
                    r2 = board.rows - 1 - r;
                } else {
                    std::swap(r2, c2);
                }
                out.cells[static_cast<std::size_t>(r2 * out.columns + c2)] =
                    board.cells[static_cast<std::size_t>(r * board.columns + c)];
            }
        }
        return out;
    };
    std::mt19937_64 random(2024);
    int compared = 0;
    for (int game = 0; game < 10; ++game) {
        const std::int32_t side = 5 + game % 2;
        TinyBoard board = brute::RandomLayout(side, side, 6 + game % 5, random);
        while (!brute::Won(board)) {
            const auto unknown = std::count(board.cells.begin(), board.cells.end(), kUnknownCell);
            if (unknown <= 20) {
                const std::optional<EndGameChoice> choice = SearchEndGame(board.View());
                if (choice) {
                    ++compared;
                    for (int how = 0; how < 3; ++how) {
                        const std::optional<EndGameChoice> other =
                            SearchEndGame(transformed(board, how).View());
                        ASSERT_TRUE(other.has_value()) << Show(board) << "\nmirror " << how;
                        EXPECT_NEAR(other->WinProbability, choice->WinProbability, kExact)
                            << Show(board) << "\nmirror " << how;
                    }
                }
            }
            std::vector<std::size_t> safe;
            for (std::size_t i = 0; i < board.cells.size(); ++i) {
                if (board.cells[i] == kUnknownCell && !board.mine[i]) {
                    safe.push_back(i);
                }
            }
            const std::size_t open =
                safe[std::uniform_int_distribution<std::size_t>(0, safe.size() - 1)(random)];
            brute::OpenCell(board, static_cast<std::int32_t>(open) / board.columns,
                            static_cast<std::int32_t>(open) % board.columns);
        }
    }
    EXPECT_GT(compared, 30);
}

// ---------------------------------------------------------------- boards with nothing open

// Every cell of a view valued, as the advice asks for them.
std::optional<EndGameAnalysis> AnalyseEveryCell(const GameView& view) {
    EndGameRequest request;
    request.Limits.MaxUnknownCells = 256;
    request.Limits.MaxPlacements = 200000;
    request.Limits.MaxPositions = std::int64_t{1} << 22;
    return AnalyseEndGame(view, request);
}

TinyBoard Covered(std::int32_t rows, std::int32_t columns, std::int64_t mines) {
    TinyBoard board{rows, columns, mines, {}, {}};
    board.cells.assign(static_cast<std::size_t>(rows * columns), kUnknownCell);
    return board;
}

// Whole boards of unknown cells, every mine count: each cell's chance
// against the slow search (the boards are their own mirror images, so the
// search's table takes a position and its images as one).
TEST(EndGameSearch, CoveredBoardsAgreeWithTheSlowSearchCellByCell) {
    const TinyShape shapes[] = {{1, 7, 0}, {2, 4, 0}, {3, 3, 0}, {2, 3, 0}};
    for (const TinyShape& shape : shapes) {
        for (std::int64_t mines = 0; mines <= shape.rows * shape.columns; ++mines) {
            const TinyBoard board = Covered(shape.rows, shape.columns, mines);
            const BruteForceValues slow = BruteForce(board);
            const std::optional<EndGameAnalysis> analysis = AnalyseEveryCell(board.View());
            ASSERT_TRUE(analysis.has_value()) << Show(board);
            ASSERT_EQ(analysis->Cells.size(), slow.cells.size()) << Show(board);
            for (std::size_t i = 0; i < slow.cells.size(); ++i) {
                EXPECT_EQ(analysis->Cells[i].Cell, slow.cells[i]) << Show(board);
                EXPECT_TRUE(analysis->Cells[i].Valued) << Show(board);
                EXPECT_NEAR(analysis->Cells[i].WinProbability, slow.win[i], kExact)
                    << Show(board) << "\ncell " << slow.cells[i].Row << "," << slow.cells[i].Column;
            }
        }
    }
}

// Boards of 20 unknown cells whose chances are known by hand: no mine (any
// cell wins), one mine in a row (the cell opened first is safe 19 times in
// 20, and then its number, or the next cell's, always tells where the mine
// is), one safe cell (found 1 time in 20, and the game is won), every cell a
// mine.
TEST(EndGameSearch, TwentyCellsWithKnownChances) {
    const struct {
        std::int32_t rows;
        std::int32_t columns;
        std::int64_t mines;
        double each;  // the chance of every cell
    } cases[] = {
        {4, 5, 0, 1.0},          {2, 10, 0, 1.0},          {1, 20, 0, 1.0},
        {1, 20, 1, 19.0 / 20.0}, {4, 5, 19, 1.0 / 20.0},   {2, 10, 19, 1.0 / 20.0},
        {1, 20, 19, 1.0 / 20.0}, {4, 5, 20, 0.0},          {1, 20, 20, 0.0},
    };
    for (const auto& c : cases) {
        const TinyBoard board = Covered(c.rows, c.columns, c.mines);
        const std::optional<EndGameAnalysis> analysis = AnalyseEveryCell(board.View());
        ASSERT_TRUE(analysis.has_value()) << Show(board);
        ASSERT_EQ(analysis->Cells.size(), 20u);
        for (const EndGameCellValue& cell : analysis->Cells) {
            EXPECT_TRUE(cell.Valued) << Show(board);
            EXPECT_NEAR(cell.WinProbability, c.each, kExact)
                << Show(board) << "\ncell " << cell.Cell.Row << "," << cell.Cell.Column;
        }
    }
}

// Cells outside the game beside a position change nothing, though they
// leave a view that is no longer its own mirror image: the same chances,
// to the last bit, with and without the search's use of the mirror images.
TEST(EndGameSearch, CellsOutsideTheGameChangeNoChance) {
    const TinyBoard boards[] = {
        Covered(3, 4, 3),
        Covered(4, 4, 5),
        Covered(2, 6, 4),
        Parse(4, {"????", "?2??", "????"}),
        Parse(3, {"???????", "?1???1?", "???????"}),
        Parse(3, {"???", "?3?", "???"}),
        // Its own image only with the columns reversed, or only with rows
        // and columns swapped; then the same cells, but not the numbers.
        Parse(3, {"1??1", "????", "????"}),
        Parse(4, {"1??2", "????", "????"}),
        Parse(4, {"1????", "?????", "??2??", "?????", "?????"}),
        Parse(3, {"1???", "????", "????", "????"}),
    };
    for (const TinyBoard& board : boards) {
        // One column more, on the right, outside the game.
        TinyBoard framed = board;
        framed.columns = board.columns + 1;
        framed.cells.clear();
        for (std::int32_t r = 0; r < board.rows; ++r) {
            for (std::int32_t c = 0; c < board.columns; ++c) {
                framed.cells.push_back(board.cells[static_cast<std::size_t>(r * board.columns + c)]);
            }
            framed.cells.push_back(kOutsideCell);
        }
        const std::optional<EndGameAnalysis> plain = AnalyseEveryCell(board.View());
        const std::optional<EndGameAnalysis> other = AnalyseEveryCell(framed.View());
        ASSERT_TRUE(plain.has_value() && other.has_value()) << Show(board);
        ASSERT_EQ(plain->Cells.size(), other->Cells.size()) << Show(board);
        for (std::size_t i = 0; i < plain->Cells.size(); ++i) {
            EXPECT_EQ(plain->Cells[i].Cell, other->Cells[i].Cell);
            EXPECT_EQ(plain->Cells[i].WinProbability, other->Cells[i].WinProbability)
                << Show(board) << "\ncell " << plain->Cells[i].Cell.Row << "," << plain->Cells[i].Cell.Column;
        }
    }
}

// ---------------------------------------------------------------- limits and odd positions

struct LimitCase {
    const char* name;
    TinyBoard board;
    EndGameLimits limits;
    bool answered;
};

class Limits : public ::testing::TestWithParam<LimitCase> {};

TEST_P(Limits, AnswerOnlyWithin) {
    const LimitCase& limit = GetParam();
    EXPECT_EQ(SearchEndGame(limit.board.View(), limit.limits).has_value(), limit.answered);
}

EndGameLimits WithCells(std::int32_t cells) {
    EndGameLimits limits;
    limits.MaxUnknownCells = cells;
    return limits;
}

EndGameLimits WithPlacements(std::int64_t placements) {
    EndGameLimits limits;
    limits.MaxPlacements = placements;
    return limits;
}

INSTANTIATE_TEST_SUITE_P(
    Positions, Limits,
    ::testing::Values(
        LimitCase{"cells_at_the_limit", Parse(1, {"???"}), WithCells(3), true},
        LimitCase{"cells_over_the_limit", Parse(1, {"???"}), WithCells(2), false},
        // Mines the numbers prove on their own do not count.
        LimitCase{"proven_mines_left_out", Parse(3, {"?10002?", "?10002?"}), WithCells(2), true},
        LimitCase{"more_cells_than_a_word", Parse(1, {std::string(65, '?').c_str()}),
                  WithCells(100), false},
        LimitCase{"placements_at_the_limit", Parse(1, {"???"}), WithPlacements(3), true},
        LimitCase{"placements_over_the_limit", Parse(1, {"???"}), WithPlacements(2), false},
        // 10 placements beside the 2 times 2 away from it; C(24, 4) beside
        // no number.
        LimitCase{"numbered_and_free_at_the_limit", Parse(3, {"????", "?2??"}), WithPlacements(20),
                  true},
        LimitCase{"numbered_and_free_over_the_limit", Parse(3, {"????", "?2??"}),
                  WithPlacements(19), false},
        LimitCase{"free_cells_over_the_limit", Parse(4, {std::string(24, '?').c_str()}),
                  EndGameLimits{}, false},
        LimitCase{"no_positions_kept", Parse(3, {"????", "?2??"}), EndGameLimits{24, 4096, 0},
                  false},
        // No placement meets both the numbers and the mine total, which
        // only shows once most of the cells are decided: beyond the work the
        // listing may take.
        LimitCase{"numbers_and_total_at_odds",
                  Parse(30, {"?????????????????????????????", "23333455533122333333333333221",
                             "?????????????????????????????"}),
                  EndGameLimits{64, 16, 1 << 20}, false},
        // A 3 with two unknown neighbours; a 1 that the mine total leaves
        // without its mine; more mines than cells.
        LimitCase{"number_too_large", Parse(1, {"?3?"}), EndGameLimits{}, false},
        LimitCase{"no_mine_for_the_number", Parse(0, {"1?", "??"}), EndGameLimits{}, false},
        LimitCase{"more_mines_than_cells", Parse(4, {"???"}), EndGameLimits{}, false},
        // Every unknown cell a mine, or none left: nothing to open.
        LimitCase{"only_mines_left", Parse(1, {"?1"}), EndGameLimits{}, false},
        LimitCase{"nothing_unknown", Parse(0, {"00"}), EndGameLimits{}, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The table of positions holds at most MaxPositions: exactly what a search
// needs is enough, one fewer is not.
TEST(EndGameSearch, StopsAtTheLimitOfPositions) {
    const TinyBoard boards[] = {
        Parse(3, {"????", "?2??"}),
        Parse(4, {"???", "???", "???"}),
        Parse(4, {"1???", "????", "????"}),
    };
    for (const TinyBoard& board : boards) {
        const std::optional<EndGameChoice> free = SearchEndGame(board.View());
        ASSERT_TRUE(free.has_value()) << Show(board);
        ASSERT_GT(free->Positions, 0) << Show(board);
        EndGameLimits limits;
        limits.MaxPositions = free->Positions;
        const std::optional<EndGameChoice> enough = SearchEndGame(board.View(), limits);
        ASSERT_TRUE(enough.has_value()) << Show(board);
        EXPECT_EQ(enough->Cell, free->Cell);
        EXPECT_EQ(enough->WinProbability, free->WinProbability);
        limits.MaxPositions = free->Positions - 1;
        EXPECT_FALSE(SearchEndGame(board.View(), limits).has_value()) << Show(board);
    }
}

TEST(EndGameSearch, RefusesViewsNoGameHas) {
    const std::int8_t cells[] = {kUnknownCell, 9, 1, 1};
    const std::int8_t below[] = {kUnknownCell, -2, 1, 1};
    const std::int8_t fine[] = {kUnknownCell, kUnknownCell, 1, 1};
    const struct {
        const char* name;
        GameView view;
        const char* says;
    } cases[] = {
        {"no_rows", GameView{0, 2, 1, fine}, "0 rows"},
        {"no_columns", GameView{2, -1, 1, fine}, "-1 columns"},
        {"no_cells", GameView{2, 2, 1, nullptr}, "no cells"},
        {"negative_mines", GameView{2, 2, -1, fine}, "mine total of -1"},
        {"number_nine", GameView{2, 2, 1, cells}, "cell 1,2 holds 9"},
        {"below_unknown", GameView{2, 2, 1, below}, "cell 1,2 holds -2"},
    };
    for (const auto& c : cases) {
        try {
            (void)SearchEndGame(c.view);
            ADD_FAILURE() << c.name << ": no failure";
        } catch (const std::invalid_argument& error) {
            EXPECT_NE(std::string(error.what()).find(c.says), std::string::npos)
                << c.name << ": " << error.what();
        }
    }
}

}  // namespace
}  // namespace brenlow3::play

// The advice on a position: its win chances against the slow search of every
// placement and every move (the game's flood played out), its safety,
// progress and dead cells against a count of every placement, the rule that
// a certainly safe cell comes first, forced 50/50s, inconsistent positions,
// known mines, and the options it refuses.
#include "brenlow3/advice.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "brenlow3/board.hpp"
#include "brenlow3/errors.hpp"
#include "brenlow3/play.hpp"
#include "brenlow3/probability.hpp"
#include "end_game_brute_force.hpp"
#include "expect_error.hpp"

namespace brenlow3 {
namespace {

using play::brute::TinyBoard;

constexpr double kExact = 1e-12;
// Positions with more unknown cells take the slow search too long.
constexpr std::ptrdiff_t kSlowSearchCells = 8;

// ---------------------------------------------------------------- helpers

Board BoardOf(const std::vector<std::string>& rows) {
    std::vector<std::vector<std::string>> cells;
    for (const std::string& row : rows) {
        std::vector<std::string> line;
        std::string cell;
        std::istringstream in(row);
        while (std::getline(in, cell, ',')) line.push_back(cell);
        if (!row.empty() && row.back() == ',') line.emplace_back();
        cells.push_back(line);
    }
    return Board::FromRows(cells);
}

// The tiny board as a board file has it: "?" and numbers.
Board BoardOf(const TinyBoard& tiny) {
    std::vector<std::vector<std::string>> rows(static_cast<std::size_t>(tiny.rows));
    for (std::int32_t r = 0; r < tiny.rows; ++r) {
        for (std::int32_t c = 0; c < tiny.columns; ++c) {
            const int cell = tiny.cells[static_cast<std::size_t>(r * tiny.columns + c)];
            rows[static_cast<std::size_t>(r)].push_back(cell == kUnknownCell ? "?" : std::to_string(cell));
        }
    }
    return Board::FromRows(rows);
}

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

bool Contains(const std::vector<CellPosition>& cells, const CellPosition& cell) {
    return std::find(cells.begin(), cells.end(), cell) != cells.end();
}

// Every layout of the unknown cells that agrees with the numbers, with
// `mines` mines or (none) with any number of them; for each unknown cell
// the numbers it shows where it is safe, and its progress: the share of the
// layouts in which it is safe and the number it shows leaves some other
// cell, not safe in every layout before, safe in all that remain.
struct Census {
    std::int64_t layouts = 0;
    std::map<std::size_t, std::set<int>> numbers;
    std::map<std::size_t, double> progress;
    std::set<std::int64_t> totals;  // the mine counts the layouts have
};

Census CensusOf(const TinyBoard& board, std::optional<std::int64_t> mines) {
    const auto index = [&](std::int32_t r, std::int32_t c) { return static_cast<std::size_t>(r * board.columns + c); };
    std::vector<std::size_t> unknown;
    for (std::size_t i = 0; i < board.cells.size(); ++i)
        if (board.cells[i] == kUnknownCell) unknown.push_back(i);
    const auto around = [&](std::uint64_t layout, std::size_t at) {
        const auto r = static_cast<std::int32_t>(at) / board.columns;
        const auto c = static_cast<std::int32_t>(at) % board.columns;
        int count = 0;
        for (std::int32_t y = r - 1; y <= r + 1; ++y)
            for (std::int32_t x = c - 1; x <= c + 1; ++x)
                if ((y != r || x != c) && y >= 0 && y < board.rows && x >= 0 && x < board.columns)
                    count += static_cast<int>((layout >> index(y, x)) & 1);
        return count;
    };
    std::vector<std::uint64_t> layouts;
    for (std::uint64_t pick = 0; pick < (std::uint64_t{1} << unknown.size()); ++pick) {
        std::uint64_t layout = 0;
        for (std::size_t k = 0; k < unknown.size(); ++k)
            if ((pick >> k) & 1) layout |= std::uint64_t{1} << unknown[k];
        if (mines && std::popcount(layout) != *mines) continue;
        bool agrees = true;
        for (std::size_t i = 0; i < board.cells.size() && agrees; ++i)
            if (board.cells[i] != kUnknownCell) agrees = around(layout, i) == board.cells[i];
        if (agrees) layouts.push_back(layout);
    }
    Census census;
    census.layouts = static_cast<std::int64_t>(layouts.size());
    const auto safeInAll = [&](std::size_t cell, const std::vector<std::uint64_t>& among) {
        return std::all_of(among.begin(), among.end(), [&](std::uint64_t l) { return ((l >> cell) & 1) == 0; });
    };
    for (const std::uint64_t layout : layouts) census.totals.insert(std::popcount(layout));
    for (const std::size_t cell : unknown) {
        std::map<int, std::vector<std::uint64_t>> byNumber;
        for (const std::uint64_t layout : layouts)
            if (((layout >> cell) & 1) == 0) byNumber[around(layout, cell)].push_back(layout);
        double proving = 0;
        for (const auto& [number, among] : byNumber) {
            census.numbers[cell].insert(number);
            const bool proves = std::any_of(unknown.begin(), unknown.end(), [&](std::size_t other) {
                return other != cell && !safeInAll(other, layouts) && safeInAll(other, among);
            });
            if (proves) proving += static_cast<double>(among.size());
        }
        census.progress[cell] = layouts.empty() ? 0.0 : proving / static_cast<double>(layouts.size());
    }
    return census;
}

AdviceOptions AllMoves(std::optional<std::int64_t> mines) {
    AdviceOptions options;
    options.MineTotal = mines;
    options.Top = 64;
    return options;
}

// Checks the advice on `tiny` with its mine total against the slow search
// and the census, and without the total against the census.
void ExpectAgreement(const TinyBoard& tiny) {
    const Board board = BoardOf(tiny);
    const play::brute::BruteForceValues values = play::brute::BruteForce(tiny);
    const Advice advice = Advise(board, AllMoves(tiny.mines));
    ASSERT_TRUE(advice.Consistent) << Show(tiny);
    ASSERT_TRUE(advice.Best.has_value()) << Show(tiny);
    ASSERT_EQ(advice.Moves.size(), values.cells.size()) << Show(tiny);
    const Census census = CensusOf(tiny, tiny.mines);
    for (const AdvisedMove& move : advice.Moves) {
        const auto at = std::find(values.cells.begin(), values.cells.end(), move.Cell) - values.cells.begin();
        const auto i = static_cast<std::size_t>(at);
        ASSERT_LT(i, values.cells.size());
        const std::string where = Show(tiny) + "\ncell " + std::to_string(move.Cell.Row) + "," + std::to_string(move.Cell.Column);
        ASSERT_TRUE(move.Exact && move.WinChance.has_value()) << where;
        EXPECT_NEAR(*move.WinChance, values.win[i], kExact) << where;
        EXPECT_NEAR(move.Safety, 1.0 - values.mine[i], kExact) << where;
        const std::size_t index = static_cast<std::size_t>(move.Cell.Row * tiny.columns + move.Cell.Column);
        EXPECT_NEAR(move.Progress, census.progress.at(index), kExact) << where;
        const bool dead = census.numbers.count(index) > 0 && census.numbers.at(index).size() == 1;
        EXPECT_EQ(Contains(advice.Dead, move.Cell), dead) << where;
    }
    // The move recommended is worth what it says, and that is the best.
    const auto best = static_cast<std::size_t>(
        std::find(values.cells.begin(), values.cells.end(), advice.Best->Cell) - values.cells.begin());
    EXPECT_NEAR(*advice.Best->WinChance, values.best, kExact) << Show(tiny);
    EXPECT_NEAR(values.win[best], values.best, kExact) << Show(tiny);
    if (!advice.Safe.empty()) {
        EXPECT_TRUE(Contains(advice.Safe, advice.Best->Cell)) << Show(tiny);
    }

    // With the total but without the search: progress and dead cells come
    // from counts of the board, and must be the same.
    AdviceOptions counted = AllMoves(tiny.mines);
    counted.ExactSearch = false;
    const Advice ranked = Advise(board, counted);
    ASSERT_EQ(ranked.Moves.size(), values.cells.size()) << Show(tiny);
    for (const AdvisedMove& move : ranked.Moves) {
        const std::string where = Show(tiny) + "\ncounted, cell " + std::to_string(move.Cell.Row) + "," +
                                  std::to_string(move.Cell.Column);
        EXPECT_FALSE(move.WinChance.has_value() || move.Exact) << where;
        const std::size_t index = static_cast<std::size_t>(move.Cell.Row * tiny.columns + move.Cell.Column);
        EXPECT_NEAR(move.Progress, census.progress.at(index), kExact) << where;
        EXPECT_EQ(Contains(ranked.Dead, move.Cell),
                  census.numbers.count(index) > 0 && census.numbers.at(index).size() == 1)
            << where;
    }
    if (!ranked.Safe.empty()) {
        EXPECT_TRUE(Contains(ranked.Safe, ranked.Best->Cell)) << Show(tiny);
    }

    // Without the total: a win chance only when the layouts all have one
    // number of mines, and then the same.
    const Advice free = Advise(board, AllMoves(std::nullopt));
    const Census any = CensusOf(tiny, std::nullopt);
    const bool decided = any.totals.size() == 1;
    for (const AdvisedMove& move : free.Moves) {
        const std::string where = Show(tiny) + "\nno total, cell " + std::to_string(move.Cell.Row) + "," +
                                  std::to_string(move.Cell.Column);
        EXPECT_EQ(move.WinChance.has_value(), decided) << where;
        const std::size_t index = static_cast<std::size_t>(move.Cell.Row * tiny.columns + move.Cell.Column);
        EXPECT_NEAR(move.Progress, any.progress.at(index), kExact) << where;
        EXPECT_EQ(Contains(free.Dead, move.Cell), any.numbers.count(index) > 0 && any.numbers.at(index).size() == 1)
            << where;
        if (decided && move.WinChance) {
            const auto i = static_cast<std::size_t>(std::find(values.cells.begin(), values.cells.end(), move.Cell) -
                                                    values.cells.begin());
            EXPECT_NEAR(*move.WinChance, values.win[i], kExact) << where;
        }
    }
    if (!free.Safe.empty()) {
        EXPECT_TRUE(Contains(free.Safe, free.Best->Cell)) << Show(tiny);
    }
}

// ---------------------------------------------------------------- against the slow search

struct TinyShape {
    std::int32_t rows;
    std::int32_t columns;
    std::int64_t mines;
};

class AdviceAgainstTheSlowSearch : public ::testing::TestWithParam<TinyShape> {};

// Positions of random games: each game opens random safe cells (the flood
// as the game makes it) until it is won; every position of at most
// kSlowSearchCells unknown cells on the way is checked.
TEST_P(AdviceAgainstTheSlowSearch, StatesTheBestChanceOfEveryMove) {
    const TinyShape shape = GetParam();
    std::mt19937_64 random(static_cast<std::uint64_t>(shape.rows * 7919 + shape.columns * 104729 + shape.mines));
    int checked = 0;
    for (int game = 0; game < 12; ++game) {
        TinyBoard board = play::brute::RandomLayout(shape.rows, shape.columns, shape.mines, random);
        while (!play::brute::Won(board)) {
            const auto unknown = std::count(board.cells.begin(), board.cells.end(), kUnknownCell);
            if (unknown <= kSlowSearchCells) {
                ExpectAgreement(board);
                ++checked;
                if (HasFailure()) return;
            }
            std::vector<std::size_t> safe;
            for (std::size_t i = 0; i < board.cells.size(); ++i)
                if (board.cells[i] == kUnknownCell && !board.mine[i]) safe.push_back(i);
            const std::size_t open = safe[std::uniform_int_distribution<std::size_t>(0, safe.size() - 1)(random)];
            play::brute::OpenCell(board, static_cast<std::int32_t>(open) / board.columns,
                                  static_cast<std::int32_t>(open) % board.columns);
        }
    }
    EXPECT_GT(checked, 12);
}

INSTANTIATE_TEST_SUITE_P(TinyBoards, AdviceAgainstTheSlowSearch,
                         ::testing::Values(TinyShape{2, 3, 2}, TinyShape{3, 3, 2}, TinyShape{3, 3, 3},
                                           TinyShape{2, 4, 3}, TinyShape{3, 4, 3}, TinyShape{3, 4, 4},
                                           TinyShape{4, 4, 4}, TinyShape{3, 5, 4}, TinyShape{4, 5, 5}),
                         [](const auto& info) {
                             return std::to_string(info.param.rows) + "x" + std::to_string(info.param.columns) +
                                    "_" + std::to_string(info.param.mines) + "_mines";
                         });

// ---------------------------------------------------------------- known positions

struct KnownCase {
    const char* name;
    std::vector<std::string> rows;
    std::optional<std::int64_t> mines;
    CellPosition best;
    std::optional<double> win;
    std::vector<std::pair<CellPosition, CellPosition>> fiftyFifty;
    std::vector<CellPosition> dead;
};

class KnownAdvice : public ::testing::TestWithParam<KnownCase> {};

TEST_P(KnownAdvice, HasItsBestMoveAndPairs) {
    const KnownCase& known = GetParam();
    const Board board = BoardOf(known.rows);
    AdviceOptions options;
    options.MineTotal = known.mines;
    const Advice advice = Advise(board, options);
    ASSERT_TRUE(advice.Consistent) << advice.Reason;
    ASSERT_TRUE(advice.Best.has_value());
    EXPECT_EQ(advice.Best->Cell, known.best) << advice.Best->Cell.Row << "," << advice.Best->Cell.Column;
    EXPECT_EQ(advice.Best->WinChance.has_value(), known.win.has_value());
    if (known.win && advice.Best->WinChance) {
        EXPECT_NEAR(*advice.Best->WinChance, *known.win, kExact);
    }
    EXPECT_EQ(advice.FiftyFifty, known.fiftyFifty);
    EXPECT_EQ(advice.Dead, known.dead);
    EXPECT_EQ(advice.MineTotal, known.mines);
    ASSERT_FALSE(advice.Moves.empty());
    EXPECT_EQ(advice.Moves.front().Cell, advice.Best->Cell);
}

INSTANTIATE_TEST_SUITE_P(
    Positions, KnownAdvice,
    ::testing::Values(
        // One mine in the column on the left that nothing can tell apart;
        // the safe column on the right first (it never lowers the chance).
        KnownCase{"fifty_fifty_after_the_safe_cells", {"1,?,?", "1,?,?"}, 1, {0, 2}, 0.5,
                  {{{0, 1}, {1, 1}}}, {{0, 1}, {0, 2}, {1, 1}, {1, 2}}},
        // The known mine beside the 2 leaves one mine for the two cells on
        // the left, the same 50/50.
        KnownCase{"known_mine_taken_out", {"?,2,M", "?,2,1"}, 2, {0, 0}, 0.5, {{{0, 0}, {1, 0}}},
                  {{0, 0}, {1, 0}}},
        // No total: the 1 fixes the one mine of the pair, so every placement
        // has one mine and the chance is known.
        KnownCase{"total_fixed_by_the_numbers", {"?,1,0", "?,1,0"}, std::nullopt, {0, 0}, 0.5,
                  {{{0, 0}, {1, 0}}}, {{0, 0}, {1, 0}}},
        // No total, a cell beside no number: the total is not fixed, and
        // the forced 50/50 is taken at once, as the player takes it.
        KnownCase{"total_left_open", {"?,1,0,,?", "?,1,0,,"}, std::nullopt, {0, 0}, std::nullopt,
                  {{{0, 0}, {1, 0}}}, {{0, 0}, {0, 4}, {1, 0}}},
        // One mine in a row of three: an end tells everything (2/3), the
        // middle leaves a 50/50.
        KnownCase{"an_end_beats_the_middle", {"?,?,?"}, 1, {0, 0}, 2.0 / 3.0, {}, {{0, 1}}},
        // The 0 proves its neighbour safe.
        KnownCase{"a_safe_cell_first", {"0,?,1,?"}, 1, {0, 1}, 1.0, {}, {{0, 1}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Known mines and blank cells change nothing of the chances: the same
// position with each known mine as a "?" that the numbers force, or a blank
// in place of an open cell that no number depends on.
TEST(Advice, KnownMinesAndBlanksKeepTheChances) {
    const struct {
        std::vector<std::string> withMines;
        std::vector<std::string> withUnknowns;
        std::int64_t mines;
    } cases[] = {
        {{"M,2,?,?", "1,2,?,?", "0,1,1,1"}, {"?,2,?,?", "1,2,?,?", "0,1,1,1"}, 3},
        {{"?,?,?,1", "?,3,M,1", "?,?,2,1"}, {"?,?,?,1", "?,3,?,1", "?,?,2,1"}, 3},
        {{"?,?,1,", "?,?,1,"}, {"?,?,1,0", "?,?,1,0"}, 2},
    };
    for (const auto& c : cases) {
        const Advice with = Advise(BoardOf(c.withMines), AllMoves(c.mines));
        const Advice without = Advise(BoardOf(c.withUnknowns), AllMoves(c.mines));
        ASSERT_TRUE(with.Consistent && without.Consistent) << with.Reason << without.Reason;
        for (const AdvisedMove& move : with.Moves) {
            const auto other = std::find_if(without.Moves.begin(), without.Moves.end(),
                                            [&](const AdvisedMove& m) { return m.Cell == move.Cell; });
            ASSERT_NE(other, without.Moves.end());
            ASSERT_TRUE(move.WinChance && other->WinChance);
            EXPECT_NEAR(*move.WinChance, *other->WinChance, kExact) << move.Cell.Row << "," << move.Cell.Column;
            EXPECT_NEAR(move.Safety, other->Safety, kExact);
        }
    }
}

// Positions of more cells than one word holds: a position of a tiny game
// under a row of `width` covered cells that a row of 0s proves safe (and
// that show 0 whatever the placement), a blank row between. The chances of
// the game's cells are those of the tiny game alone, and every cell of the
// row is worth the tiny game's best chance.
TEST(Advice, WideRowsOfSafeCellsKeepTheChances) {
    std::mt19937_64 random(99);
    int checked = 0;
    for (const std::int32_t width : {40, 100, 200}) {
        for (int game = 0; game < 3; ++game) {
            TinyBoard tiny = play::brute::RandomLayout(3, 4, 3, random);
            play::brute::OpenCell(tiny, 1, 1);
            for (int step = 0; step < 2 && !play::brute::Won(tiny); ++step) {
                const Board small = BoardOf(tiny);
                std::vector<std::vector<std::string>> rows{std::vector<std::string>(static_cast<std::size_t>(width), "?"),
                                                           std::vector<std::string>(static_cast<std::size_t>(width), "0"),
                                                           std::vector<std::string>(static_cast<std::size_t>(width), "")};
                for (std::int32_t r = 0; r < tiny.rows; ++r) {
                    std::vector<std::string> row(static_cast<std::size_t>(width), "");
                    for (std::int32_t c = 0; c < tiny.columns; ++c) row[static_cast<std::size_t>(c)] = small.Value(r, c);
                    rows.push_back(row);
                }
                const Advice alone = Advise(small, AllMoves(tiny.mines));
                AdviceOptions options = AllMoves(tiny.mines);
                options.Top = 1000;
                const Advice wide = Advise(Board::FromRows(rows), options);
                ASSERT_TRUE(alone.Best && wide.Best && alone.Best->Exact) << Show(tiny);
                ASSERT_TRUE(wide.Best->Exact) << "width " << width << "\n" << Show(tiny);
                const double best = *alone.Best->WinChance;
                for (const AdvisedMove& move : wide.Moves) {
                    ASSERT_TRUE(move.Exact && move.WinChance) << "width " << width;
                    if (move.Cell.Row == 0) {
                        EXPECT_NEAR(*move.WinChance, best, kExact) << "width " << width << "\n" << Show(tiny);
                        continue;
                    }
                    const CellPosition cell{move.Cell.Row - 3, move.Cell.Column};
                    const auto same = std::find_if(alone.Moves.begin(), alone.Moves.end(),
                                                   [&](const AdvisedMove& m) { return m.Cell == cell; });
                    ASSERT_NE(same, alone.Moves.end());
                    EXPECT_NEAR(*move.WinChance, *same->WinChance, kExact)
                        << "width " << width << ", cell " << cell.Row << "," << cell.Column << "\n" << Show(tiny);
                    EXPECT_NEAR(move.Progress, same->Progress, kExact);
                }
                ++checked;
                // On to the next position: a safe cell of the tiny game opened.
                std::vector<std::size_t> safe;
                for (std::size_t i = 0; i < tiny.cells.size(); ++i)
                    if (tiny.cells[i] == kUnknownCell && !tiny.mine[i]) safe.push_back(i);
                if (safe.empty()) break;
                const std::size_t open = safe[random() % safe.size()];
                play::brute::OpenCell(tiny, static_cast<std::int32_t>(open) / tiny.columns,
                                      static_cast<std::int32_t>(open) % tiny.columns);
            }
        }
    }
    EXPECT_GE(checked, 9);
}

// ---------------------------------------------------------------- the safe-cell rule beyond the search

// Positions too large for the search: a certainly safe cell is still the
// best move, and the moves carry no win chance.
TEST(Advice, ASafeCellIsBestBeyondTheSearch) {
    std::mt19937 random(17);
    int positions = 0;
    for (std::uint64_t seed = 1; seed <= 6; ++seed) {
        Game game(*LevelNamed("expert"), seed);
        for (int move = 0; move < 40 && game.Status() == GameStatus::Playing; ++move) {
            const GameView view = game.View();
            std::vector<std::vector<std::string>> rows(static_cast<std::size_t>(view.Rows));
            for (std::int32_t r = 0; r < view.Rows; ++r)
                for (std::int32_t c = 0; c < view.Columns; ++c)
                    rows[static_cast<std::size_t>(r)].push_back(view.At(r, c) == kUnknownCell ? "?"
                                                                                              : std::to_string(view.At(r, c)));
            if (move % 10 == 0) {
                AdviceOptions options;
                options.MineTotal = view.Mines;
                const Advice advice = Advise(Board::FromRows(rows), options);
                ASSERT_TRUE(advice.Best.has_value());
                if (!advice.Safe.empty()) {
                    EXPECT_TRUE(Contains(advice.Safe, advice.Best->Cell)) << "seed " << seed << " move " << move;
                    EXPECT_FALSE(game.IsMine(advice.Best->Cell));
                }
                ++positions;
            }
            std::vector<CellPosition> safe;
            for (std::int32_t r = 0; r < view.Rows; ++r)
                for (std::int32_t c = 0; c < view.Columns; ++c)
                    if (view.At(r, c) == kUnknownCell && !game.IsMine({r, c})) safe.push_back({r, c});
            game.Open(safe[random() % safe.size()]);
        }
    }
    EXPECT_GE(positions, 12);
}

// ---------------------------------------------------------------- inconsistent positions and options

TEST(Advice, InconsistentPositionsReportTheFirstContradiction) {
    const struct {
        const char* name;
        std::vector<std::string> rows;
        std::optional<std::int64_t> mines;
    } cases[] = {
        {"number_too_large", {"?,3,?"}, std::nullopt},
        {"numbers_at_odds", {"1,?,?", "0,0,?"}, 1},
        {"total_too_large", {"?,1,?", "?,1,?"}, 5},  // more than its four "?", within its six cells
        {"total_below_the_numbers", {"?,1,?", "?,1,?"}, 0},
        {"two_conflicts_the_first_named", {"?,2,?,0,0,4,?"}, std::nullopt},
    };
    for (const auto& c : cases) {
        const Board board = BoardOf(c.rows);
        ProbabilityOptions engine;
        engine.MineTotal = c.mines;
        const MineProbabilities probabilities = ComputeMineProbabilities(board, engine);
        ASSERT_FALSE(probabilities.Consistent()) << c.name;
        AdviceOptions options;
        options.MineTotal = c.mines;
        const Advice advice = Advise(board, options);
        EXPECT_FALSE(advice.Consistent) << c.name;
        EXPECT_EQ(advice.Reason, probabilities.Reason()) << c.name;
        EXPECT_EQ(advice.Conflict, probabilities.Conflict()) << c.name;
        EXPECT_FALSE(advice.Best.has_value()) << c.name;
        EXPECT_TRUE(advice.Moves.empty() && advice.Safe.empty() && advice.Dead.empty()) << c.name;
    }
}

TEST(Advice, RefusesOptionsItCannotTake) {
    const Board board = BoardOf({"?,1,?"});
    const struct {
        const char* name;
        AdviceOptions options;
        const char* says;
    } cases[] = {
        {"no_moves", AdviceOptions{std::nullopt, 0, std::nullopt, {}}, "0 moves"},
        {"no_time", AdviceOptions{std::nullopt, 5, 0.0, {}}, "time limit of 0"},
    };
    for (const auto& c : cases) {
        try {
            (void)Advise(board, c.options);
            ADD_FAILURE() << c.name << ": no failure";
        } catch (const std::invalid_argument& error) {
            EXPECT_NE(std::string(error.what()).find(c.says), std::string::npos) << c.name << ": " << error.what();
        }
    }
}

// A mine total no board of that size holds is the probabilities' own
// ArgumentError, refused before any work; any total from 0 to the cells is
// advice, the ones the "M" and "?" cells cannot meet an inconsistent one.
TEST(Advice, RefusesOnlyATotalTheBoardsSizeCannotHold) {
    const Board board = BoardOf({"?,?", "?,M"});  // four cells, one "M"
    const struct {
        std::int64_t total;
        const char* refusal;  // null: advice
        bool consistent;
    } cases[] = {
        {-1, "the mine total -1 is negative", false},
        {std::numeric_limits<std::int64_t>::min(), "the mine total -9223372036854775808 is negative", false},
        {5, "the mine total 5 is more than the board's 4 cells", false},
        {std::numeric_limits<std::int64_t>::max(), "the mine total 9223372036854775807 is more than the board's 4 cells",
         false},
        {0, nullptr, false},  // below the "M" cell
        {2, nullptr, true},
        {4, nullptr, true},  // every cell a mine: won, nothing to open
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.total);
        AdviceOptions options;
        options.MineTotal = c.total;
        if (c.refusal) {
            const testing::CaughtError error =
                testing::ExpectError(ErrorKind::Argument, c.refusal, [&] { (void)Advise(board, options); });
            EXPECT_EQ(error.text, c.refusal);
            continue;
        }
        const Advice advice = Advise(board, options);
        EXPECT_EQ(advice.Consistent, c.consistent);
        EXPECT_EQ(advice.MineTotal, c.total);
        EXPECT_EQ(advice.Best.has_value(), c.total == 2);
    }
}

TEST(Advice, StopsWhenAskedOrOutOfTime) {
    // A whole 4x5 board covered with 10 mines: far more than a moment's work.
    const Board board = BoardOf({"?,?,?,?,?", "?,?,?,?,?", "?,?,?,?,?", "?,?,?,?,?"});
    AdviceOptions timed;
    timed.MineTotal = 10;
    timed.TimeLimit = 0.05;
    EXPECT_THROW((void)Advise(board, timed), CancelledError);
    std::stop_source stop;
    stop.request_stop();
    AdviceOptions stopped;
    stopped.MineTotal = 10;
    stopped.Cancellation = stop.get_token();
    EXPECT_THROW((void)Advise(board, stopped), CancelledError);
}

// Nothing covered, or nothing but certain mines: the game is won.
TEST(Advice, AWonPositionHasNoMove) {
    const struct {
        std::vector<std::string> rows;
        std::optional<std::int64_t> mines;
        std::size_t minesCertain;
    } cases[] = {
        {{"0,0", "0,0"}, 0, 0},
        {{"?,1", "1,1"}, 1, 1},
        {{"?,2,?", "1,2,1"}, std::nullopt, 2},
    };
    for (const auto& c : cases) {
        const Advice advice = Advise(BoardOf(c.rows), AllMoves(c.mines));
        EXPECT_TRUE(advice.Consistent) << c.rows[0];
        EXPECT_FALSE(advice.Best.has_value()) << c.rows[0];
        EXPECT_TRUE(advice.Moves.empty()) << c.rows[0];
        EXPECT_EQ(advice.MinesCertain.size(), c.minesCertain) << c.rows[0];
    }
}

// ---------------------------------------------------------------- the JSON

TEST(AdviceJson, HasTheKeysInOrder) {
    AdviceOptions options;
    options.MineTotal = 1;
    options.Top = 2;
    const std::string json = AdviceJson(Advise(BoardOf({"1,?,?", "1,?,?"}), options), "b\"oard.csv");
    EXPECT_EQ(json,
              "{\"file\":\"b\\\"oard.csv\",\"consistent\":true,\"mines\":1,"
              "\"best\":{\"cell\":[0,2],\"safety\":1,\"progress\":0,\"win_chance\":0.5,\"exact\":true},"
              "\"moves\":[{\"cell\":[0,2],\"safety\":1,\"progress\":0,\"win_chance\":0.5,\"exact\":true},"
              "{\"cell\":[1,2],\"safety\":1,\"progress\":0,\"win_chance\":0.5,\"exact\":true}],"
              "\"safe\":[[0,2],[1,2]],\"mines_certain\":[],\"dead\":[[0,1],[0,2],[1,1],[1,2]],"
              "\"fifty_fifty\":[[[0,1],[1,1]]]}");
    const std::string inconsistent = AdviceJson(Advise(BoardOf({"?,3,?"}), {}), "x");
    EXPECT_EQ(inconsistent.rfind("{\"file\":\"x\",\"consistent\":false,\"reason\":\"", 0), 0u) << inconsistent;
    EXPECT_NE(inconsistent.find("\"conflict\":[[0,1]],\"mines\":null,\"best\":null,\"moves\":[]"), std::string::npos)
        << inconsistent;
}

}  // namespace
}  // namespace brenlow3

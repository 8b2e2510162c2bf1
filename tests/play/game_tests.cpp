// The game and its generator: the first-click rules, the number of mines,
// the flood of zeros against a plain recursive flood, winning and losing,
// the layouts fixed seeds give (so that a change of generator shows), and
// the spread of the mines over many seeds.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "brenlow3/play.hpp"
#include "random_generator.hpp"

namespace brenlow3 {
namespace {

// Builds the settings that most tests start from. A test that names only the size and the mines
// gets a Safe first click in the corner {0, 0}, so one cell is barred from holding a mine.
GameSettings Settings(std::int32_t rows, std::int32_t columns, std::int64_t mines,
                      CellPosition first = {0, 0}, FirstClickRule rule = FirstClickRule::Safe) {
    GameSettings settings;
    settings.Rows = rows;
    settings.Columns = columns;
    settings.Mines = mines;
    settings.FirstClick = first;
    settings.Rule = rule;
    return settings;
}

// The mines of a game, as row-major indices in increasing order.
std::vector<std::int64_t> MineIndices(const Game& game) {
    // Going row by row and then by column is what makes the indices come out in increasing order,
    // so two lists can be compared directly without sorting.
    std::vector<std::int64_t> mines;
    const GameSettings& s = game.Settings();
    for (std::int32_t r = 0; r < s.Rows; ++r) {
        for (std::int32_t c = 0; c < s.Columns; ++c) {
            // The row is widened to 64 bits before the multiplication, so the product cannot
            // overflow 32 bits. On the 16x30 board the cell {15, 29} becomes 15 * 30 + 29 = 479,
            // the last index.
            if (game.IsMine({r, c})) mines.push_back(std::int64_t{r} * s.Columns + c);
        }
    }
    return mines;
}

// Copies the cells the player sees into a vector of their own. Tests keep such a copy from before
// a move and compare it with one from after, which works only because the copy does not follow the
// game.
std::vector<std::int8_t> ViewCells(const Game& game) {
    const GameView view = game.View();
    return std::vector<std::int8_t>(view.Cells, view.Cells + std::size_t(view.Rows) * view.Columns);
}

// ---------------------------------------------------------------- generator

TEST(RandomGenerator, GivesTheWordsOfItsDefinition) {
    // SplitMix64 from 0, xoshiro256** from seed 1 and bounded draws from
    // seed 7, as an independent implementation of the same definition gives
    // them: a change to any step changes these.
    play::SplitMix64 words(0);
    // The three words are consecutive outputs of one generator, so the order of these lines
    // matters: each call also moves the state on.
    EXPECT_EQ(words.Next(), 0xE220A8397B1DCDAFULL);
    EXPECT_EQ(words.Next(), 0x6E789E6AA1B965F4ULL);
    EXPECT_EQ(words.Next(), 0x06C45D188009454FULL);

    play::RandomGenerator random(1);
    EXPECT_EQ(random.Next(), 0xB3F2AF6D0FC710C5ULL);
    EXPECT_EQ(random.Next(), 0x853B559647364CEAULL);
    EXPECT_EQ(random.Next(), 0x92F89756082A4514ULL);

    struct Case {
        std::uint64_t bound;
        std::vector<std::uint64_t> draws;
    };
    // The bounds run from 1, which allows only 0, up to 2^64 - 1. The bound 2^63 + 1 is a hard one
    // for even draws: 2^64 leaves a remainder of 2^63 - 1 when divided by it, so a plain remainder
    // of a 64-bit word would favour the low values heavily.
    const std::vector<Case> cases = {
        {1, {0, 0, 0, 0}},
        {3, {2, 0, 2, 2}},
        {(std::uint64_t{1} << 63) + 1,
         {6461677535414237997ULL, 7744196453246319819ULL, 9049029322324588832ULL,
          9139072988219048332ULL}},
        {1000000000000000007ULL,
         {700576482179689689ULL, 278751229473784347ULL, 839627461876419817ULL,
          981097725014935122ULL}},
        {~std::uint64_t{0},
         {12923355070828475993ULL, 5142052590334782673ULL, 15488392906492639637ULL,
          18098058644649177663ULL}},
    };
    for (const Case& c : cases) {
        // Each bound gets a new generator with seed 7, so its expected draws do not depend on the
        // rows before it, and a row can be added or removed freely.
        play::RandomGenerator draws(7);
        std::vector<std::uint64_t> got;
        for (std::size_t i = 0; i < c.draws.size(); ++i) got.push_back(draws.Below(c.bound));
        EXPECT_EQ(got, c.draws) << "bound " << c.bound;
    }
}

TEST(RandomGenerator, BoundedDrawsAreEvenlySpread) {
    // Each value below 6 about a sixth of the time; the bound is 8 standard
    // deviations wide, so only a real bias fails it.
    play::RandomGenerator random(12345);
    constexpr int kDraws = 60000;
    std::vector<int> counts(6, 0);
    for (int i = 0; i < kDraws; ++i) {
        const std::uint64_t value = random.Below(6);
        // This has to stop the test at once rather than only record a failure, because the next
        // line uses the value as an index into six counters.
        ASSERT_LT(value, 6u);
        ++counts[value];
    }
    const double expected = kDraws / 6.0;
    // The standard deviation of a binomial count. With 60000 draws the expected count is 10000 and
    // the deviation is about 91.3, so each counter has to lie within about 730 of 10000.
    const double deviation = std::sqrt(kDraws * (1.0 / 6.0) * (5.0 / 6.0));
    for (int v = 0; v < 6; ++v) EXPECT_NEAR(counts[v], expected, 8 * deviation) << "value " << v;
}

// ---------------------------------------------------------------- placement

TEST(GamePlacement, FixedSeedsGiveFixedLayouts) {
    struct Case {
        GameSettings settings;
        std::uint64_t seed;
        std::vector<std::int64_t> mines;
    };
    // The seeds include both ends of the 64-bit range, 0 and 2^64 - 1. In the Zero case the click
    // {4, 4} bars rows 3 to 5 of columns 3 to 5, that is the indices 30 to 32, 39 to 41 and 48 to
    // 50, and none of them is in the list.
    const std::vector<Case> cases = {
        {Settings(9, 9, 10), 1, {1, 12, 16, 34, 35, 43, 47, 49, 57, 71}},
        {Settings(9, 9, 10), 0, {11, 36, 38, 47, 49, 60, 61, 70, 75, 80}},
        {Settings(9, 9, 10), ~std::uint64_t{0}, {34, 42, 45, 48, 53, 54, 60, 61, 62, 64}},
        {Settings(9, 9, 10, {4, 4}, FirstClickRule::Zero),
         42,
         {5, 6, 27, 54, 58, 62, 65, 71, 75, 80}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MineIndices(Game(c.settings, c.seed)), c.mines) << "seed " << c.seed;
    }
    // Expert, seed 1: its first and last mines and their number.
    const std::vector<std::int64_t> expert = MineIndices(Game(*LevelNamed("expert"), 1));
    // The size is asserted before the ranges below are formed, since begin() + 5 and end() - 3 are
    // valid only if the list is long enough.
    ASSERT_EQ(expert.size(), 99u);
    EXPECT_EQ(std::vector<std::int64_t>(expert.begin(), expert.begin() + 5),
              (std::vector<std::int64_t>{2, 7, 10, 11, 12}));
    EXPECT_EQ(std::vector<std::int64_t>(expert.end() - 3, expert.end()),
              (std::vector<std::int64_t>{472, 477, 479}));
}

// Compares the mines themselves rather than the views, as two different layouts can look alike
// after one click. The seeds are fixed, so the result is the same on every run.
TEST(GamePlacement, SameSeedSameGameOtherSeedOtherGame) {
    const GameSettings settings = *LevelNamed("intermediate");
    EXPECT_EQ(MineIndices(Game(settings, 99)), MineIndices(Game(settings, 99)));
    EXPECT_NE(MineIndices(Game(settings, 99)), MineIndices(Game(settings, 100)));
}

TEST(GamePlacement, FirstClickRulesHoldForManySeeds) {
    struct Case {
        const char* name;
        GameSettings settings;
    };
    // The two full boards sit at or next to the limit. On 5x5 the Safe rule allows 24 cells and 23
    // are mines, while the Zero rule around {2, 2} bars 9 cells and all 16 others are mines. The
    // corner and edge clicks test a neighbourhood that is cut off by the border.
    const std::vector<Case> cases = {
        {"safe corner", Settings(9, 9, 10, {0, 0})},
        {"safe middle", Settings(9, 9, 10, {4, 4})},
        {"zero corner", Settings(9, 9, 10, {0, 0}, FirstClickRule::Zero)},
        {"zero middle", Settings(16, 30, 99, {2, 2}, FirstClickRule::Zero)},
        {"zero on the edge", Settings(9, 9, 10, {8, 3}, FirstClickRule::Zero)},
        // Dense: every allowed cell but one is a mine.
        {"safe, full", Settings(5, 5, 23, {2, 2})},
        {"zero, full", Settings(5, 5, 16, {2, 2}, FirstClickRule::Zero)},
    };
    for (const Case& c : cases) {
        const CellPosition first = c.settings.FirstClick;
        for (std::uint64_t seed = 0; seed < 300; ++seed) {
            const Game game(c.settings, seed);
            ASSERT_FALSE(game.IsMine(first)) << c.name << ", seed " << seed;
            // The constructor already makes the first click, so its cell has to be open before any
            // call to Open.
            ASSERT_NE(game.View().At(first.Row, first.Column), kUnknownCell) << c.name;
            if (c.settings.Rule != FirstClickRule::Zero) continue;
            // The rule is checked twice: here through the number the player sees, and below
            // through the true mines of the 3x3 block.
            ASSERT_EQ(game.View().At(first.Row, first.Column), 0) << c.name << ", seed " << seed;
            for (std::int32_t r = first.Row - 1; r <= first.Row + 1; ++r) {
                for (std::int32_t c2 = first.Column - 1; c2 <= first.Column + 1; ++c2) {
                    // For a click in a corner part of the block lies off the board, and IsMine
                    // throws for such cells, so they are skipped first.
                    if (r < 0 || c2 < 0 || r >= c.settings.Rows || c2 >= c.settings.Columns)
                        continue;
                    ASSERT_FALSE(game.IsMine({r, c2})) << c.name << ", seed " << seed;
                }
            }
        }
    }
}

TEST(GamePlacement, PlacesExactlyTheMinesAsked) {
    struct Case {
        GameSettings settings;
        GameStatus after;  // a game whose first click opens every safe cell is won at once
    };
    // In the Won rows the first click leaves nothing safe to open. With 15 mines on 4x4 the click
    // is the one safe cell. With 7 mines and a Zero click at {1, 1} the mines fill the 7 cells
    // outside the 3x3 block, and the click opens the 9 inside it.
    const std::vector<Case> cases = {
        {Settings(9, 9, 10), GameStatus::Playing},
        {Settings(16, 30, 99), GameStatus::Playing},
        {Settings(1, 1, 0), GameStatus::Won},
        {Settings(4, 4, 0), GameStatus::Won},
        {Settings(4, 4, 15), GameStatus::Won},  // every cell but the click
        {Settings(4, 4, 7, {1, 1}, FirstClickRule::Zero), GameStatus::Won},
        {Settings(1, 7, 3), GameStatus::Playing},
    };
    for (const Case& c : cases) {
        for (std::uint64_t seed = 0; seed < 20; ++seed) {
            const Game game(c.settings, seed);
            EXPECT_EQ(static_cast<std::int64_t>(MineIndices(game).size()), c.settings.Mines)
                << c.settings.Rows << "x" << c.settings.Columns << ", seed " << seed;
            // Only a certain win is checked. A row marked Playing can still be won at once by its
            // layout: on 1x7, mines in columns 4 to 6 let the click at column 0 flood columns 0 to
            // 3, which are all the safe cells.
            if (c.after == GameStatus::Won) {
                EXPECT_EQ(game.Status(), GameStatus::Won);
            }
            EXPECT_EQ(game.View().Mines, c.settings.Mines);
        }
    }
}

TEST(GamePlacement, RefusesSettingsNoGameCanHave) {
    // Several rows are one step past a limit. On 9x9 a Safe click leaves 80 cells, so 81 mines are
    // too many. On 4x4 a Zero click at {1, 1} leaves 16 - 9 = 7, so 8 are too many. The last row
    // asks for 2^29 cells, though each side on its own fits its type.
    const std::vector<std::pair<const char*, GameSettings>> cases = {
        {"no rows", Settings(0, 9, 0)},
        {"no columns", Settings(9, 0, 0)},
        {"negative rows", Settings(-3, 9, 1)},
        {"negative mines", Settings(9, 9, -1)},
        {"more mines than cells", Settings(9, 9, 82)},
        {"the click's cell too", Settings(9, 9, 81)},
        {"no room around a zero", Settings(4, 4, 8, {1, 1}, FirstClickRule::Zero)},
        {"first click below the board", Settings(9, 9, 10, {9, 0})},
        {"first click left of the board", Settings(9, 9, 10, {0, -1})},
        {"too many cells", Settings(1 << 15, 1 << 14, 10)},
    };
    for (const auto& [name, settings] : cases) {
        EXPECT_THROW(Game(settings, 1), std::invalid_argument) << name;
        // The check alone, without placing any mine, says the same.
        std::string made;
        // Both messages are kept and compared, so the constructor and Check have to refuse for the
        // same reason in the same words, not merely both throw.
        std::string checked;
        try {
            Game(settings, 1);
        } catch (const std::invalid_argument& e) {
            made = e.what();
        }
        try {
            Game::Check(settings);
        } catch (const std::invalid_argument& e) {
            checked = e.what();
        }
        EXPECT_EQ(made, checked) << name;
    }
    // The counts with their words, singular for 1.
    for (const auto& [settings, words] :
         std::vector<std::pair<GameSettings, std::string>>{{Settings(1, 0, 0), "not 1 row and 0 columns"},
                                                           {Settings(0, 1, 0), "not 0 rows and 1 column"},
                                                           {Settings(2, -1, 0), "not 2 rows and -1 columns"}}) {
        try {
            Game::Check(settings);
            // Reached only if Check returns normally. Without it, settings that were wrongly
            // accepted would pass through this loop unnoticed.
            ADD_FAILURE() << words;
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find(words), std::string::npos) << e.what();
        }
    }
    // The largest counts that are still accepted, one below the refused 81 and 8 above, so
    // together the cases pin the limit from both sides.
    EXPECT_NO_THROW(Game::Check(Settings(9, 9, 80)));
    EXPECT_NO_THROW(Game::Check(Settings(4, 4, 7, {1, 1}, FirstClickRule::Zero)));
    try {
        Game(Settings(4, 4, 8, {1, 1}, FirstClickRule::Zero), 1);
        ADD_FAILURE() << "no failure";
    } catch (const std::invalid_argument& e) {
        const std::string text = e.what();
        // The message counts rows and columns from 1, so the click {1, 1} appears in it as 2,2.
        // The 7 is the number of cells left outside the 3x3 block.
        EXPECT_NE(text.find("too many mines: 8 for the 7 cells the first click 2,2"),
                  std::string::npos)
            << text;
    }
}

TEST(GamePlacement, EveryAllowedCellIsEquallyLikelyAMine) {
    // Over many seeds each allowed cell is a mine in about Mines / allowed of
    // the games; the bound is 6 standard deviations, so only a real bias (or
    // a mine where the rule forbids one) fails.
    struct Case {
        const char* name;
        GameSettings settings;
        std::int64_t allowed;
    };
    const std::vector<Case> cases = {
        {"beginner, safe corner", Settings(9, 9, 10), 80},
        {"beginner, zero centre", Settings(9, 9, 10, {4, 4}, FirstClickRule::Zero), 72},
        {"a thin dense board", Settings(2, 7, 9), 13},
    };
    // For the beginner board with a safe corner the chance is 10 / 80 = 0.125, so a cell is
    // expected to be a mine in 500 of 4000 games. The deviation is about 20.9, which allows
    // roughly 125 either way.
    constexpr int kSeeds = 4000;
    for (const Case& c : cases) {
        std::vector<int> hits(std::size_t(c.settings.Rows) * c.settings.Columns, 0);
        for (std::uint64_t seed = 0; seed < kSeeds; ++seed) {
            for (std::int64_t mine : MineIndices(Game(c.settings, 1000 + seed))) ++hits[mine];
        }
        const double p = double(c.settings.Mines) / double(c.allowed);
        const double deviation = std::sqrt(kSeeds * p * (1 - p));
        int allowedSeen = 0;
        for (std::size_t i = 0; i < hits.size(); ++i) {
            const std::int32_t r = std::int32_t(i / c.settings.Columns);
            const std::int32_t col = std::int32_t(i % c.settings.Columns);
            const CellPosition f = c.settings.FirstClick;
            // The rule is worked out here again from the coordinates, independently of the game:
            // Zero bars every cell at most one row and one column from the click, Safe bars just
            // the click. Only cells on the board are visited, so a block at the border needs no
            // clipping.
            const bool barred = c.settings.Rule == FirstClickRule::Zero
                                    ? std::abs(r - f.Row) <= 1 && std::abs(col - f.Column) <= 1
                                    : r == f.Row && col == f.Column;
            if (barred) {
                EXPECT_EQ(hits[i], 0) << c.name << ", cell " << i;
                continue;
            }
            ++allowedSeen;
            EXPECT_NEAR(hits[i], kSeeds * p, 6 * deviation) << c.name << ", cell " << i;
        }
        // Ties the hand-written count to the cells really tested: 81 - 1 = 80, 81 - 9 = 72 and 14
        // - 1 = 13. A mistake in either would also make the expected share wrong.
        EXPECT_EQ(allowedSeen, c.allowed) << c.name;
    }
}

// ---------------------------------------------------------------- flood

// What a player should see, worked out the plain way from the mines: a
// recursive flood from each opened cell over the truth.
class NaiveBoard {
public:
    // Reads the truth once, row by row, so that each position in mine_ agrees with Index. No cell
    // is opened here, so the caller has to repeat the game's first click itself.
    explicit NaiveBoard(const Game& game)
        : rows_(game.Settings().Rows),
          columns_(game.Settings().Columns),
          seen_(std::size_t(rows_) * columns_, kUnknownCell) {
        for (std::int32_t r = 0; r < rows_; ++r) {
            for (std::int32_t c = 0; c < columns_; ++c) mine_.push_back(game.IsMine({r, c}));
        }
    }

    // Opens one cell and, if its number is 0, its neighbours in turn. Cells off the board, already
    // open or mined are left alone, so the flood can call it on all eight neighbours without
    // checking them. The recursion can go nearly as deep as the board has cells, which suits only
    // small boards.
    void Open(std::int32_t r, std::int32_t c) {
        if (r < 0 || c < 0 || r >= rows_ || c >= columns_) return;
        if (seen_[Index(r, c)] != kUnknownCell || mine_[Index(r, c)]) return;
        int around = 0;
        for (int dr = -1; dr <= 1; ++dr) {
            for (int dc = -1; dc <= 1; ++dc) {
                const int rr = r + dr, cc = c + dc;
                // The cell itself is left out of the count, and neighbours beyond the border count
                // as no mine. Each entry of mine_ adds 0 or 1, so the sum is 0 to 8.
                if ((dr || dc) && rr >= 0 && cc >= 0 && rr < rows_ && cc < columns_)
                    around += mine_[Index(rr, cc)];
            }
        }
        // The number is stored before the recursion starts. Two neighbouring zeros would otherwise
        // keep opening each other without end, since the check above relies on the stored value.
        seen_[Index(r, c)] = static_cast<std::int8_t>(around);
        if (around != 0) return;
        for (int dr = -1; dr <= 1; ++dr) {
            for (int dc = -1; dc <= 1; ++dc) {
                if (dr || dc) Open(r + dr, c + dc);
            }
        }
    }

    // Returns a reference to the live cells, not a snapshot, so each call shows the position after
    // the latest Open.
    const std::vector<std::int8_t>& Seen() const { return seen_; }
    bool Mine(std::int32_t r, std::int32_t c) const { return mine_[Index(r, c)]; }

private:
    std::size_t Index(std::int32_t r, std::int32_t c) const {
        return std::size_t(r) * columns_ + c;
    }

    // These two are declared before seen_ because members are initialised in declaration order,
    // and the size of seen_ is computed from them.
    std::int32_t rows_, columns_;
    std::vector<bool> mine_;
    std::vector<std::int8_t> seen_;
};

TEST(GameFlood, OpensExactlyTheConnectedZerosAndTheirBorders) {
    // Boards sparse enough for wide floods and dense enough for many small
    // ones; every safe cell is opened in a shuffled order, and after each
    // opening the view must be the plain recursive flood's.
    const std::vector<GameSettings> cases = {
        Settings(8, 10, 6),
        Settings(8, 10, 20),
        Settings(1, 12, 2),
        Settings(12, 1, 3),
        Settings(9, 9, 10, {4, 4}, FirstClickRule::Zero),
    };
    for (const GameSettings& settings : cases) {
        for (std::uint64_t seed = 0; seed < 40; ++seed) {
            Game game(settings, seed);
            NaiveBoard naive(game);
            // The game has opened its first click during construction, so the plain board has to
            // open the same cell before the two can be compared.
            naive.Open(settings.FirstClick.Row, settings.FirstClick.Column);
            ASSERT_EQ(ViewCells(game), naive.Seen()) << "first click, seed " << seed;

            std::vector<CellPosition> order;
            for (std::int32_t r = 0; r < settings.Rows; ++r) {
                for (std::int32_t c = 0; c < settings.Columns; ++c) {
                    if (!naive.Mine(r, c)) order.push_back({r, c});
                }
            }
            // A Fisher-Yates shuffle: the last unplaced entry is swapped with one drawn from the
            // entries up to and including itself. Seeding it with the game's seed makes a failing
            // order repeatable.
            play::RandomGenerator shuffle(seed);
            for (std::size_t i = order.size(); i > 1; --i)
                std::swap(order[i - 1], order[shuffle.Below(i)]);

            // Counts the safe cells still unknown on the plain board, to check the game's own
            // running count against. It captures by reference, so each call reads the position as
            // it is then.
            const auto safeUnknown = [&] {
                std::int64_t left = 0;
                for (std::size_t i = 0; i < naive.Seen().size(); ++i) {
                    left += naive.Seen()[i] == kUnknownCell &&
                            !naive.Mine(std::int32_t(i / settings.Columns),
                                        std::int32_t(i % settings.Columns));
                }
                return left;
            };
            ASSERT_EQ(game.SafeCellsLeft(), safeUnknown());
            for (const CellPosition cell : order) {
                // Floods can win the game before the list is used up, even on the first click, and
                // Open throws once a game is over.
                if (game.Status() != GameStatus::Playing) break;
                game.Open(cell);
                naive.Open(cell.Row, cell.Column);
                ASSERT_EQ(ViewCells(game), naive.Seen()) << "seed " << seed;
                ASSERT_EQ(game.SafeCellsLeft(), safeUnknown());
            }
            // The list holds every safe cell, so after the loop the game has to be won, whether it
            // broke off early or ran to the end.
            EXPECT_EQ(game.Status(), GameStatus::Won) << "seed " << seed;
            EXPECT_EQ(safeUnknown(), 0);
        }
    }
}

TEST(GameFlood, OneClickOpensAMillionCellsWithoutRecursion) {
    // 1000x1000 without mines: the first click's flood runs over the whole
    // board (a recursive flood would run out of stack).
    Game empty(Settings(1000, 1000, 0, {500, 500}), 3);
    EXPECT_EQ(empty.Status(), GameStatus::Won);
    EXPECT_EQ(empty.SafeCellsLeft(), 0);

    // With the mines of the large game: the flood of a zero first click
    // stops at numbers, and every cell it opened shows its true number.
    Game large(Settings(1000, 1000, 150000, {0, 0}, FirstClickRule::Zero), 3);
    EXPECT_EQ(large.Status(), GameStatus::Playing);
    EXPECT_EQ(MineIndices(large).size(), 150000u);
    const GameView view = large.View();
    EXPECT_EQ(view.At(0, 0), 0);
    std::int64_t open = 0;
    for (std::int32_t r = 0; r < 1000; ++r) {
        for (std::int32_t c = 0; c < 1000; ++c) {
            if (view.At(r, c) == kUnknownCell) continue;
            ++open;
            // An open cell must not be a mine, which also shows that the flood stopped at the
            // numbers in time.
            ASSERT_FALSE(large.IsMine({r, c}));
        }
    }
    // The count kept by the game has to balance with the view: 850000 safe cells less those seen
    // open.
    EXPECT_EQ(large.SafeCellsLeft(), 1000000 - 150000 - open);
}

// ---------------------------------------------------------------- the end

TEST(GameEnd, WonWhenTheLastSafeCellOpensLostOnAMine) {
    const GameSettings settings = Settings(6, 6, 8);
    for (std::uint64_t seed = 0; seed < 30; ++seed) {
        // Both games have the same settings and seed and so the same mines, which is why the lists
        // read from one serve for the other too.
        Game winning(settings, seed);
        Game losing(settings, seed);
        std::vector<CellPosition> safe, mines;
        for (std::int32_t r = 0; r < 6; ++r) {
            for (std::int32_t c = 0; c < 6; ++c) {
                (winning.IsMine({r, c}) ? mines : safe).push_back({r, c});
            }
        }
        // Opening an open cell changes nothing.
        const std::vector<std::int8_t> before = ViewCells(winning);
        EXPECT_EQ(winning.Open(settings.FirstClick), GameStatus::Playing);
        EXPECT_EQ(ViewCells(winning), before);

        // The list also contains cells that are already open from the first click or a later
        // flood. Opening those again is harmless while the game is being played, but not after the
        // win, hence the break.
        for (std::size_t i = 0; i < safe.size(); ++i) {
            const GameStatus status = winning.Open(safe[i]);
            const bool last = winning.SafeCellsLeft() == 0;
            EXPECT_EQ(status, last ? GameStatus::Won : GameStatus::Playing) << "seed " << seed;
            if (last) break;
        }
        EXPECT_EQ(winning.Status(), GameStatus::Won);
        // Every safe cell open, every mine still unknown.
        for (const CellPosition m : mines)
            EXPECT_EQ(winning.View().At(m.Row, m.Column), kUnknownCell);
        EXPECT_THROW(winning.Open(mines.front()), std::logic_error);

        const std::vector<std::int8_t> beforeLoss = ViewCells(losing);
        // This game has had only its first click, so the loss comes from a game still being
        // played. Afterwards even a safe cell is refused, because the game is over.
        EXPECT_EQ(losing.Open(mines.back()), GameStatus::Lost);
        EXPECT_EQ(losing.Status(), GameStatus::Lost);
        EXPECT_EQ(ViewCells(losing), beforeLoss) << "the view stays the position before the loss";
        EXPECT_THROW(losing.Open(safe.back()), std::logic_error);
    }
}

// Tries the first position beyond each of the four sides: on 5x7 the last valid row is 4 and the
// last valid column 6. The status check at the end shows that a refused call does not end the
// game.
TEST(GameEnd, CellsOutsideTheBoardAreRefused) {
    Game game(Settings(5, 7, 4), 1);
    for (const CellPosition cell :
         {CellPosition{-1, 0}, CellPosition{0, -1}, CellPosition{5, 0}, CellPosition{0, 7}}) {
        EXPECT_THROW(game.Open(cell), std::out_of_range) << cell.Row << "," << cell.Column;
        EXPECT_THROW((void)game.IsMine(cell), std::out_of_range);
    }
    EXPECT_EQ(game.Status(), GameStatus::Playing);
}

TEST(Levels, NamedLevels) {
    struct Case {
        const char* name;
        std::int32_t rows, columns;
        std::int64_t mines;
    };
    for (const Case& c : {Case{"beginner", 9, 9, 10}, Case{"intermediate", 16, 16, 40},
                          Case{"expert", 16, 30, 99}}) {
        const std::optional<GameSettings> level = LevelNamed(c.name);
        // The level is asserted to exist before it is dereferenced, since an unknown name gives an
        // empty optional.
        ASSERT_TRUE(level) << c.name;
        EXPECT_EQ(level->Rows, c.rows);
        EXPECT_EQ(level->Columns, c.columns);
        EXPECT_EQ(level->Mines, c.mines);
        EXPECT_EQ(level->FirstClick, (CellPosition{0, 0}));
        EXPECT_EQ(level->Rule, FirstClickRule::Safe);
    }
    // Names have to match exactly: a capital letter or a trailing space is enough to find no
    // level.
    for (const char* other : {"", "Expert", "expert ", "custom"})
        EXPECT_FALSE(LevelNamed(other)) << other;
}

}  // namespace
}  // namespace brenlow3

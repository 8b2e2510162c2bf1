// Exactness: on random small boards the engine gives exactly what counting
// every placement gives: the number of counted placements, every cell's
// probability as a fraction, the certain cells, and for a board without a
// placement a cause that holds. BRENLOW3_PROB_FUZZ_BOARDS=100000 runs more.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>

#include "brenlow3/board_file.hpp"
#include "brenlow3/errors.hpp"
#include "brenlow3/probability.hpp"
#include "brute_force.hpp"
#include "mines_around.hpp"

namespace brenlow3_probability_tests {
namespace {

// The number of the cell at (y, x) of a layout of mines.
int MinesAround(const std::vector<std::vector<bool>>& mine, std::uint32_t y, std::uint32_t x) {
    return brenlow3::testing::MinesAround(
        static_cast<int>(mine.size()), static_cast<int>(mine.front().size()), static_cast<int>(y),
        static_cast<int>(x),
        [&](int ny, int nx) { return static_cast<bool>(mine[static_cast<std::size_t>(ny)][static_cast<std::size_t>(nx)]); });
}

using brenlow3::CellPosition;
using brenlow3::Inconsistency;
using brenlow3::MineProbabilities;

struct RandomBoard {
    Texts texts;
    // Empty means the engine is given no mine total at all; 0 is a total like others.
    std::optional<std::int64_t> total;
};

class BoardMaker {
public:
    explicit BoardMaker(std::uint64_t seed) : rng_(seed) {}

    RandomBoard Make(std::size_t i) {
        RandomBoard board;
        // FromLayout and Band add their mines here, shown and hidden ones together. AnyTexts has
        // no layout and leaves it at 0, which is why its total is drawn separately below.
        std::int64_t mines = 0;
        std::int64_t marked = 0;
        std::int64_t unknown = 0;
        switch (i % 3) {
            case 0:
                board.texts = AnyTexts();
                break;
            case 1:
                board.texts = FromLayout(mines);
                break;
            default:
                board.texts = Band(mines);
                break;
        }
        // Every "M" holds a mine and a "?" may hold one, so possible totals run from marked to
        // marked + unknown.
        for (const auto& row : board.texts) {
            for (const auto& t : row) {
                marked += t == "M";
                unknown += t == "?";
            }
        }
        // No total, the layout's total, or any total near the possible range.
        switch (Below(3)) {
            case 0:
                break;
            case 1:
                // For AnyTexts, 2 marked and 5 unknown cells give 2 + Below(6), a total of 2 to 7.
                // The other boards take the mines of their layout.
                board.total = i % 3 == 0 ? marked + static_cast<std::int64_t>(Below(static_cast<std::uint32_t>(unknown + 1)))
                                         : mines;
                break;
            default:
                // Reaches one past both ends of the range: 2 marked and 5 unknown cells give 1 to
                // 8, and neither 1 nor 8 can be met. With nothing marked the total can be -1.
                board.total = marked - 1 + static_cast<std::int64_t>(Below(static_cast<std::uint32_t>(unknown + 3)));
                break;
        }
        // Sometimes a ragged board: rows that stop early are blank beyond their end.
        if (Below(5) == 0) {
            // The cut comes after the total is chosen, so it may drop "?" or "M" cells that the
            // total counted. The comparison still holds because the engine and the brute force
            // both get the cut board. The new length is 0 to the old one, so a row may end up
            // empty or unchanged.
            auto& row = board.texts[Below(static_cast<std::uint32_t>(board.texts.size()))];
            row.resize(Below(static_cast<std::uint32_t>(row.size() + 1)));
        }
        return board;
    }

private:
    // n must be above 0. A plain modulo of the engine's output, unlike the standard distributions,
    // gives the same boards with every standard library.
    std::uint32_t Below(std::uint32_t n) { return static_cast<std::uint32_t>(rng_() % n); }

    // Any texts, odd numbered ones included ("x" reads 0, "2.5" reads 2, "3.5" 4).
    Texts AnyTexts() {
        // Repeats act as weights: 4 of the 21 entries are "?", so about one cell in five is drawn
        // unknown.
        static const char* const kVocabulary[] = {"?", "?", "?", "?", "M", "N", "", "0", "1", "1", "2",
                                                  "2", "3", "4", "x", " 2", "2.5", "3.5", "-1", "9", "1e0"};
        const std::uint32_t rows = 1 + Below(5);
        const std::uint32_t columns = 1 + Below(6);
        Texts texts(rows, std::vector<std::string>(columns));
        int unknown = 0;
        for (auto& row : texts) {
            for (auto& t : row) {
                t = kVocabulary[Below(sizeof kVocabulary / sizeof kVocabulary[0])];
                // Sixteen unknown cells have at most 65536 arrangements of mines, which keeps the
                // brute force affordable. The counter moves on "?" alone because && stops early; a
                // seventeenth "?" becomes "N".
                if (t == "?" && ++unknown > 16) t = "N";
            }
        }
        return texts;
    }

    // A hidden layout: numbers tell the truth (one of them, now and then,
    // does not), unknown cells hide mines and safe cells alike.
    Texts FromLayout(std::int64_t& mines) {
        const std::uint32_t rows = 1 + Below(5);
        const std::uint32_t columns = 2 + Below(6);
        std::vector<std::vector<bool>> mine(rows, std::vector<bool>(columns));
        for (auto& row : mine) {
            for (auto&& m : row) m = Below(4) == 0;
        }
        Texts texts(rows, std::vector<std::string>(columns));
        int unknown = 0;
        for (std::uint32_t y = 0; y < rows; ++y) {
            for (std::uint32_t x = 0; x < columns; ++x) {
                mines += mine[y][x];
                const bool hide = Below(2) == 0 && unknown < 16;
                if (mine[y][x]) {
                    texts[y][x] = hide ? "?" : "M";
                } else if (hide) {
                    texts[y][x] = "?";
                } else {
                    texts[y][x] = Below(8) == 0 ? "N" : std::to_string(MinesAround(mine, y, x));
                }
                unknown += texts[y][x] == "?";
            }
        }
        if (Below(6) == 0) {  // one number that lies
            auto& t = texts[Below(rows)][Below(columns)];
            if (t != "?" && t != "M" && t != "N") t = std::to_string(std::atoi(t.c_str()) + 1);
        }
        return texts;
    }

    // Rows of unknown cells between rows of numbers from a hidden layout:
    // long chains of constraints, counted by the sweep rather than by
    // backtracking.
    Texts Band(std::int64_t& mines) {
        const std::uint32_t rows = 3 + Below(2);
        const std::uint32_t columns = 6 + Below(10);
        Texts texts(rows, std::vector<std::string>(columns));
        std::vector<std::vector<bool>> mine(rows, std::vector<bool>(columns));
        int unknown = 0;
        for (std::uint32_t y = 0; y < rows; ++y) {
            for (std::uint32_t x = 0; x < columns; ++x) {
                const bool unknownRow = y % 2 == 0;
                if (unknown < 16 && (unknownRow ? Below(6) != 0 : Below(6) == 0)) {
                    texts[y][x] = "?";
                    ++unknown;
                    mine[y][x] = Below(2) == 0;
                    mines += mine[y][x];
                } else {
                    // Numbered (filled in below), every third one left out:
                    // fewer numbers settle fewer cells and leave longer chains.
                    texts[y][x] = unknownRow || Below(3) == 0 ? "N" : "#";
                }
            }
        }
        for (std::uint32_t y = 0; y < rows; ++y) {
            for (std::uint32_t x = 0; x < columns; ++x) {
                if (texts[y][x] != "#") continue;
                texts[y][x] = std::to_string(MinesAround(mine, y, x));
            }
        }
        return texts;
    }

    std::mt19937_64 rng_;
};

// Unset, zero, negative or non-numeric values fall back to 3000, since atol gives 0 for text that
// does not start with a number.
std::size_t BoardsToTry() {
    const char* wanted = std::getenv("BRENLOW3_PROB_FUZZ_BOARDS");
    if (wanted != nullptr && std::atol(wanted) > 0) return static_cast<std::size_t>(std::atol(wanted));
    return 3000;
}

// Gives the board as file text plus its total, enough to replay a failure by hand.
std::string Describe(const RandomBoard& board) {
    std::string text = ToFileBytes(board.texts);
    text += board.total ? "mine total " + std::to_string(*board.total) : std::string("no mine total");
    return text;
}

TEST(Exactness, RandomBoardsAgreeWithCountingEveryPlacement) {
    const std::size_t boards = BoardsToTry();
    BoardMaker maker(20240607);
    ScratchFolder folder;
    std::size_t swept = 0;
    std::size_t consistent = 0;
    std::size_t withTotal = 0;
    for (std::size_t i = 0; i < boards; ++i) {
        const RandomBoard board = maker.Make(i);
        const std::string path = folder.Write("board.csv", ToFileBytes(board.texts));
        brenlow3::ProbabilityOptions options;
        options.MineTotal = board.total;
        SCOPED_TRACE(Describe(board));
        // A total below 0 (one below the "M" cells of a board without any)
        // or above every cell of the file is refused, not counted.
        const brenlow3::BoardTexts texts = brenlow3::ReadBoardTexts(path);
        const std::int64_t cells = std::int64_t{texts.Rows()} * texts.Columns();
        if (board.total && (*board.total < 0 || *board.total > cells)) {
            EXPECT_THROW((void)brenlow3::ComputeMineProbabilities(path, options), brenlow3::ArgumentError);
            continue;
        }
        const MineProbabilities result = brenlow3::ComputeMineProbabilities(path, options);
        const BruteCount expected = CountByBruteForce(board.texts, board.total);

        ASSERT_EQ(result.Placements(), mpz_class(static_cast<unsigned long>(expected.placements)));
        ASSERT_EQ(result.Consistent(), expected.placements > 0);
        swept += result.Statistics().parts > result.Statistics().backtracked;
        withTotal += board.total.has_value();
        if (result.Consistent()) {
            ++consistent;
            std::vector<CellPosition> safe;
            std::vector<CellPosition> mines;
            for (std::size_t k = 0; k < expected.unknownCells.size(); ++k) {
                const auto y = static_cast<std::int32_t>(expected.unknownCells[k] / static_cast<std::size_t>(expected.columns));
                const auto x = static_cast<std::int32_t>(expected.unknownCells[k] % static_cast<std::size_t>(expected.columns));
                ASSERT_TRUE(result.IsUnknown(y, x));
                mpq_class share(mpz_class(static_cast<unsigned long>(expected.minedAt[k])),
                                mpz_class(static_cast<unsigned long>(expected.placements)));
                share.canonicalize();
                ASSERT_EQ(result.Exact(y, x), share) << "cell " << y + 1 << "," << x + 1;
                ASSERT_NEAR(result.Probability(y, x), share.get_d(), 1e-15);
                if (expected.minedAt[k] == 0) safe.push_back({y, x});
                if (expected.minedAt[k] == expected.placements) mines.push_back({y, x});
            }
            ASSERT_EQ(result.SafeCells(), safe);
            ASSERT_EQ(result.MineCells(), mines);
            // The classes of cells: an index for every "?" cell and no other,
            // and cells of one index share their probability.
            std::vector<std::optional<mpq_class>> ofClass(static_cast<std::size_t>(result.ShareCount()));
            for (std::int32_t y = 0; y < result.Rows(); ++y) {
                for (std::int32_t x = 0; x < result.Columns(); ++x) {
                    const std::int32_t index = result.ShareIndex(y, x);
                    ASSERT_EQ(index >= 0, result.IsUnknown(y, x)) << "cell " << y + 1 << "," << x + 1;
                    if (index < 0) {
                        ASSERT_EQ(index, -1);
                        continue;
                    }
                    ASSERT_LT(index, result.ShareCount());
                    auto& known = ofClass[static_cast<std::size_t>(index)];
                    if (!known) known = result.Exact(y, x);
                    ASSERT_EQ(result.Exact(y, x), *known) << "cell " << y + 1 << "," << x + 1;
                }
            }
            continue;
        }
        // No placement: either the numbers admit none (and the cells named
        // admit none on their own) or only the mine total is at fault.
        const BruteCount free = CountByBruteForce(board.texts, std::nullopt);
        if (free.placements == 0) {
            ASSERT_EQ(result.Cause(), Inconsistency::Numbers);
            ASSERT_FALSE(result.Conflict().empty());
            std::vector<std::size_t> named;
            for (const CellPosition& c : result.Conflict()) {
                named.push_back(static_cast<std::size_t>(c.Row * free.columns + c.Column));
            }
            EXPECT_EQ(CountByBruteForce(board.texts, std::nullopt, &named).placements, 0U);
        } else {
            ASSERT_EQ(result.Cause(), Inconsistency::MineTotal);
            EXPECT_TRUE(result.Conflict().empty());
        }
        EXPECT_FALSE(result.Reason().empty());
        // Without placements no cell has a class.
        for (std::int32_t y = 0; y < result.Rows(); ++y) {
            for (std::int32_t x = 0; x < result.Columns(); ++x) EXPECT_EQ(result.ShareIndex(y, x), -1);
        }
        EXPECT_TRUE(result.SafeCells().empty());
        EXPECT_TRUE(result.MineCells().empty());
    }
    // The mix must keep reaching every path: the sweep as well as
    // backtracking, consistent boards, and mine totals.
    EXPECT_GT(swept, boards / 50);
    EXPECT_GT(consistent, boards / 4);
    EXPECT_GT(withTotal, boards / 3);
}

}  // namespace
}  // namespace brenlow3_probability_tests

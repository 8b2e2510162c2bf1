// The large-board path of a mine total: the shares made by bounds give, cell
// for cell, what the exact way down the product tree gives (texts of every
// length, doubles, exact fractions one by one and all at once, certain
// cells, the count), and a share
// whose value sits on a rounding boundary is left to the exact path.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "bounded_weights.hpp"
#include "brenlow3/board.hpp"
#include "brenlow3/probability.hpp"
#include "engine_tuning.hpp"
#include "game_state.hpp"
#include "hard_boards.hpp"

namespace brenlow3_probability_tests {
namespace {

using brenlow3::Board;
using brenlow3::MineProbabilities;
using brenlow3::ProbabilityOptions;
using brenlow3::probability::BoundedShare;
using brenlow3::probability::CombineWithBounds;
using brenlow3::probability::ComputeMineProbabilitiesTuned;
using brenlow3::probability::EngineTuning;
using brenlow3::probability::MinePoly;
using brenlow3::probability::PartCounts;

MineProbabilities Count(const Board& board, std::int64_t total, double boundedFromBits, std::size_t keptBits = 256) {
    ProbabilityOptions options;
    options.MineTotal = total;
    EngineTuning tuning;
    tuning.boundedFromBits = boundedFromBits;
    tuning.keptBits = keptBits;
    tuning.mostExactParts = 1000000;
    return ComputeMineProbabilitiesTuned(board, options, tuning);
}

void ExpectSameResults(const MineProbabilities& bounded, const MineProbabilities& exact, const std::string& name) {
    ASSERT_EQ(bounded.Consistent(), exact.Consistent()) << name;
    ASSERT_EQ(bounded.Placements(), exact.Placements()) << name;
    EXPECT_EQ(bounded.SafeCells(), exact.SafeCells()) << name;
    EXPECT_EQ(bounded.MineCells(), exact.MineCells()) << name;
    if (!exact.Consistent()) return;
    const std::vector<mpq_class> fractions = bounded.ShareFractions();
    ASSERT_EQ(fractions.size(), static_cast<std::size_t>(bounded.ShareCount())) << name;
    for (std::int32_t y = 0; y < exact.Rows(); ++y) {
        for (std::int32_t x = 0; x < exact.Columns(); ++x) {
            if (!exact.IsUnknown(y, x)) continue;
            const std::string at = name + " at " + std::to_string(y) + "," + std::to_string(x);
            ASSERT_EQ(bounded.Decimal(y, x, 6), exact.Decimal(y, x, 6)) << at;
            ASSERT_EQ(bounded.Decimal(y, x, 2), exact.Decimal(y, x, 2)) << at;
            ASSERT_EQ(bounded.Decimal(y, x, 25), exact.Decimal(y, x, 25)) << at;
            ASSERT_EQ(bounded.Probability(y, x), exact.Probability(y, x)) << at;
            ASSERT_EQ(bounded.Exact(y, x), exact.Exact(y, x)) << at;
            ASSERT_EQ(fractions[static_cast<std::size_t>(bounded.ShareIndex(y, x))], exact.Exact(y, x)) << at;
        }
    }
}

struct BoardKind {
    const char* name;
    bool gameState;  // flood-opened game states, else cells opened one by one at random
    std::int32_t size;
    double density;
    double open;
};

// Many random boards of both kinds, each counted with the total both ways.
TEST(BoundedShares, EqualTheExactPathOnRandomBoards) {
    const BoardKind kinds[] = {
        {"game state", true, 24, 0.15, 0.7},   {"game state", true, 30, 0.20, 0.5},
        {"game state", true, 40, 0.18, 0.6},   {"random reveals", false, 14, 0.2, 0.6},
        {"random reveals", false, 18, 0.15, 0.7},
    };
    for (const BoardKind& kind : kinds) {
        for (std::uint64_t seed = 1; seed <= 12; ++seed) {
            std::string csv;
            std::int64_t total = 0;
            if (kind.gameState) {
                brenlow3_bench::GameStateOptions options;
                options.rows = kind.size;
                options.columns = kind.size;
                options.mineDensity = kind.density;
                options.openShare = kind.open;
                options.seed = seed;
                const brenlow3_bench::GameState game = brenlow3_bench::MakeGameState(options);
                csv = game.ToCsv();
                total = game.mineCount;
            } else {
                csv = RandomlyOpenedBoard(kind.size, kind.density, kind.open, seed);
                total = static_cast<std::int64_t>(std::llround(kind.density * kind.size * kind.size));
            }
            const Board board = Board::FromCsv(csv);
            const std::string name = std::string(kind.name) + " " + std::to_string(kind.size) + " seed " +
                                     std::to_string(seed);
            const MineProbabilities exact = Count(board, total, std::numeric_limits<double>::infinity());
            ExpectSameResults(Count(board, total, 0.0), exact, name);
            // With few bits kept, many shares are left open and made
            // exactly, part by part.
            ExpectSameResults(Count(board, total, 0.0, 64), exact, name + ", 64 bits kept");
        }
    }
}

// Parts whose shares do not depend on the weights (one mine count each):
// the values are exact, and those on a boundary of the six-decimal text are
// left open; the others are decided.
TEST(BoundedShares, LeaveValuesOnARoundingBoundaryToTheExactPath) {
    struct Case {
        const char* name;
        long total;
        long mined;
        BoundedShare::Kind kind;
    };
    const Case cases[] = {
        {"a tie of the sixth decimal, 0.0078125", 2000000, 15625, BoundedShare::Kind::Undecided},
        {"a tie of the sixth decimal, 0.0000015", 2000000, 3, BoundedShare::Kind::Undecided},
        {"a tie of the sixth decimal, 0.9999985", 2000000, 1999997, BoundedShare::Kind::Undecided},
        // Ties that the text's rule decides: not 0, so 0.000001; not 1, so 0.999999.
        {"a tie next to 0, 0.0000005", 2000000, 1, BoundedShare::Kind::Decided},
        {"a tie next to 1, 0.9999995", 2000000, 1999999, BoundedShare::Kind::Decided},
        {"exactly half a decimal below a tie, 0.49999949", 100000000, 49999949, BoundedShare::Kind::Decided},
        {"1/3", 3, 1, BoundedShare::Kind::Decided},
        {"none", 5, 0, BoundedShare::Kind::Zero},
        {"all", 5, 5, BoundedShare::Kind::One},
    };
    for (const Case& c : cases) {
        PartCounts tied;
        tied.total = MinePoly{2, {mpz_class(c.total)}};
        tied.mined = {MinePoly{2, {mpz_class(c.mined)}}};
        PartCounts other;
        other.total = MinePoly{0, {mpz_class(1), mpz_class(4), mpz_class(6), mpz_class(4), mpz_class(1)}};
        other.mined = {MinePoly{1, {mpz_class(1), mpz_class(3), mpz_class(3), mpz_class(1)}}};
        const auto combined = CombineWithBounds({&tied, &other}, 40, 9);
        ASSERT_EQ(combined.shares.size(), 2U) << c.name;
        EXPECT_EQ(combined.shares[0][0].kind, c.kind) << c.name;
        EXPECT_NE(combined.shares[1][0].kind, BoundedShare::Kind::Undecided) << c.name;
    }
}

// A board whose cells sit on rounding boundaries: a "1" over two cells
// beside a "1" over four, with the total, gives shares of 1/2 and 1/4 whose
// two- and one-decimal texts are ties; the bounded result still gives
// every text as the exact path does.
TEST(BoundedShares, TiesOfShorterTextsFollowTheExactValue) {
    const Board board = Board::FromCsv("?,?,?,?,?,?\r\n1,,,,,1\r\n?,?,,,?,?\r\n?,?,?,?,?,?\r\n");
    for (std::int64_t total = 2; total <= 8; ++total) {
        const MineProbabilities bounded = Count(board, total, 0.0);
        const MineProbabilities exact = Count(board, total, std::numeric_limits<double>::infinity());
        ExpectSameResults(bounded, exact, "total " + std::to_string(total));
        for (std::int32_t y = 0; y < exact.Rows(); ++y) {
            for (std::int32_t x = 0; x < exact.Columns(); ++x) {
                if (!exact.IsUnknown(y, x) || !exact.Consistent()) continue;
                for (const int digits : {1, 3, 4}) EXPECT_EQ(bounded.Decimal(y, x, digits), exact.Decimal(y, x, digits));
            }
        }
    }
}

}  // namespace
}  // namespace brenlow3_probability_tests

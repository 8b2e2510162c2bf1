// The product tree under a mine total: many parts of every size, totals at
// both ends of what the board can hold and just beyond, against multiplying
// everything out and dividing each part back out; the check before each
// product; and a board of many independent parts against its closed form.
#include "combine.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <random>
#include <stdexcept>

#include "brenlow3/probability.hpp"
#include "brute_force.hpp"
#include "fast_product.hpp"
#include "part_count.hpp"

namespace brenlow3_probability_tests {
namespace {

using brenlow3::probability::Combined;
using brenlow3::probability::CombineOptions;
using brenlow3::probability::CombineWithTotal;
using brenlow3::probability::FastProduct;
using brenlow3::probability::FastProductsAvailable;
using brenlow3::probability::MinePoly;
using brenlow3::probability::MultiplyPolysPlainly;

using Coefficients = std::vector<mpz_class>;

mpz_class At(const Coefficients& a, std::int64_t k) {
    return k >= 0 && k < static_cast<std::int64_t>(a.size()) ? a[static_cast<std::size_t>(k)]
                                                             : mpz_class(0);
}

// a / b for a polynomial b that divides a (b's last coefficient not 0).
Coefficients DivideExactly(Coefficients a, const Coefficients& b) {
    const std::size_t degree = b.size() - 1;
    Coefficients q(a.size() - degree);
    for (std::size_t k = q.size(); k-- > 0;) {
        mpz_divexact(q[k].get_mpz_t(), a[k + degree].get_mpz_t(), b[degree].get_mpz_t());
        for (std::size_t j = 0; j <= degree; ++j) a[k + j] -= q[k] * b[j];
    }
    for (const mpz_class& rest : a) EXPECT_EQ(sgn(rest), 0) << "the division is not exact";
    return q;
}

Coefficients TimesOnePlusXToThe(Coefficients a, std::int64_t n) {
    for (std::int64_t i = 0; i < n; ++i) a = MultiplyPolysPlainly(a, {1, 1});
    return a;
}

struct TreeCase {
    const char* name;
    int parts;
    int shortest;  // coefficients of a part, from shortest to longest
    int longest;
    int fewestBits;  // bits of each coefficient, from fewestBits to mostBits
    int mostBits;
    std::int64_t freeCells;
    int longParts;          // parts of `longest` coefficients with `longBits` bits, besides
    int longBits = 0;       // 0: mostBits
    bool unitEnds = false;  // every part's first and last count 1: the ends have one placement
};

void PrintTo(const TreeCase& c, std::ostream* os) { *os << c.name; }

std::vector<MinePoly> MakeParts(const TreeCase& c, std::mt19937_64& rng) {
    gmp_randclass random(gmp_randinit_default);
    random.seed(static_cast<unsigned long>(rng()));
    std::vector<MinePoly> parts;
    auto make = [&](int length, int fewestBits, int mostBits) {
        MinePoly part;
        part.offset = static_cast<std::int32_t>(rng() % 5);
        part.coef.resize(static_cast<std::size_t>(length));
        for (mpz_class& x : part.coef) {
            // Some zeros inside, never at the ends.
            if (rng() % 5 == 0) continue;
            const auto bits = static_cast<mp_bitcnt_t>(
                fewestBits +
                static_cast<int>(rng() % static_cast<std::uint64_t>(mostBits - fewestBits + 1)));
            x = random.get_z_bits(bits);
        }
        if (sgn(part.coef.front()) == 0 || c.unitEnds) part.coef.front() = 1;
        if (sgn(part.coef.back()) == 0 || c.unitEnds) part.coef.back() = c.unitEnds ? 1 : 3;
        parts.push_back(std::move(part));
    };
    for (int p = 0; p < c.parts; ++p) {
        make(c.shortest +
                 static_cast<int>(rng() % static_cast<std::uint64_t>(c.longest - c.shortest + 1)),
             c.fewestBits, c.mostBits);
    }
    const int longBits = c.longBits > 0 ? c.longBits : c.mostBits;
    for (int p = 0; p < c.longParts; ++p) make(c.longest, longBits, longBits);
    std::shuffle(parts.begin(), parts.end(), rng);
    return parts;
}

class ProductTree : public testing::TestWithParam<TreeCase> {};

TEST_P(ProductTree, WeightsEqualEverythingElseMultipliedOut) {
    const TreeCase& c = GetParam();
    std::mt19937_64 rng(static_cast<std::uint64_t>(c.parts * 1000 + c.longest));
    const std::vector<MinePoly> parts = MakeParts(c, rng);
    std::vector<const MinePoly*> pointers;
    std::int64_t least = 0;
    std::int64_t most = c.freeCells;
    Coefficients all{1};
    for (const MinePoly& part : parts) {
        pointers.push_back(&part);
        least += part.offset;
        most += part.offset + static_cast<std::int64_t>(part.coef.size()) - 1;
        all = MultiplyPolysPlainly(all, part.coef);
    }
    // x^least * all: the parts together; each part's others by division.
    std::vector<Coefficients> others;
    for (const MinePoly& part : parts)
        others.push_back(TimesOnePlusXToThe(DivideExactly(all, part.coef), c.freeCells));
    const Coefficients everything = TimesOnePlusXToThe(all, c.freeCells);
    const Coefficients oneFreeCellMined =
        c.freeCells > 0 ? TimesOnePlusXToThe(all, c.freeCells - 1) : Coefficients{};

    // Both ends of what the board holds, just beyond them, and between;
    // with products as large as they come and with every large one sliced.
    CombineOptions sliced;
    sliced.largestProduct = 4096;
    sliced.fastProductBits = std::numeric_limits<double>::infinity();
    CombineOptions factored;
    factored.commonFactorOut = true;
    factored.fastProductBits = std::numeric_limits<double>::infinity();
    // Every product of eight coefficients or more through FLINT, whole and
    // with the parents' weights in slices.
    CombineOptions fast;
    fast.fastProductBits = 0;
    fast.commonFactorOut = true;
    CombineOptions fastSliced = fast;
    fastSliced.fastProductBytes = 2e5;
    std::vector<CombineOptions> variants{CombineOptions{}, sliced, factored};
    if (FastProductsAvailable()) {
        variants.push_back(fast);
        variants.push_back(fastSliced);
    }
    for (const std::int64_t mines :
         {least - 1, least, least + 1, (least + most) / 2, most - 1, most, most + 1}) {
        for (const CombineOptions& options : variants) {
            SCOPED_TRACE("mines " + std::to_string(mines) +
                         (options.largestProduct < 1e6 ? ", sliced" : "") +
                         (options.commonFactorOut ? ", common factor out" : "") +
                         (options.fastProductBits == 0 ? ", through FLINT" : "") +
                         (options.fastProductBytes < 1e6 ? " in slices" : ""));
            const Combined combined = CombineWithTotal(pointers, c.freeCells, mines, options);
            ASSERT_EQ(combined.total, At(everything, mines - least));
            ASSERT_EQ(sgn(combined.total) > 0, mines >= least && mines <= most);
            EXPECT_EQ(combined.freeMined,
                      c.freeCells > 0 ? At(oneFreeCellMined, mines - least - 1) : mpz_class(0));
            ASSERT_EQ(combined.weights.size(), parts.size());
            for (std::size_t p = 0; p < parts.size(); ++p) {
                ASSERT_EQ(combined.weights[p].size(), parts[p].coef.size());
                for (std::size_t j = 0; j < parts[p].coef.size(); ++j) {
                    // The others hold mines - offset - j; together they start at least - offset.
                    const std::int64_t wanted = mines - parts[p].offset -
                                                static_cast<std::int64_t>(j) -
                                                (least - parts[p].offset);
                    // Factored out: weight / denominator = others / total.
                    ASSERT_EQ(combined.weights[p][j] * combined.total,
                              At(others[p], wanted) * combined.denominator)
                        << "part " << p << " coefficient " << j;
                    if (!options.commonFactorOut) {
                        ASSERT_EQ(combined.weights[p][j], At(others[p], wanted))
                            << "part " << p << " coefficient " << j;
                    }
                }
                // Every part's counts times its weights make the denominator.
                mpz_class sum;
                for (std::size_t j = 0; j < parts[p].coef.size(); ++j) {
                    sum += parts[p].coef[j] * combined.weights[p][j];
                }
                ASSERT_EQ(sum, combined.denominator) << "part " << p;
            }
            if (c.unitEnds && c.freeCells == 0 && (mines == least || mines == most)) {
                // One placement: every part at its end.
                ASSERT_EQ(combined.total, 1);
            }
            if (!options.commonFactorOut) {
                ASSERT_EQ(combined.denominator, combined.total);
            } else if (c.freeCells >= 100 && mines == (least + most) / 2) {
                // Many free cells: their binomial coefficients share a large factor.
                EXPECT_LT(combined.denominator * 1000, combined.total);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Combination, ProductTree,
    testing::Values(
        // Hundreds of small parts, odd counts on the way up, as game states have them.
        TreeCase{"ManySmallParts", 301, 1, 4, 1, 24, 0, 0},
        TreeCase{"ManySmallPartsAndFreeCells", 257, 1, 5, 1, 40, 9, 0},
        // Long parts with large counts: the weights go through packed products.
        TreeCase{"LongPartsLargeCounts", 3, 90, 140, 900, 1400, 4, 2},
        // Many small parts beside a few long ones: both kinds of product in one tree.
        TreeCase{"SmallAndLongParts", 120, 1, 3, 1, 30, 6, 3},
        // Siblings of small and of large counts: one child's weights packed, the other's not.
        TreeCase{"UnevenSiblings", 2, 60, 60, 4, 8, 3, 2, 3000},
        TreeCase{"FreeCellsDominate", 9, 1, 4, 1, 12, 600, 0},
        TreeCase{"OnePart", 1, 7, 7, 1, 70, 3, 0},
        TreeCase{"OnePartNoFreeCells", 1, 1, 1, 1, 8, 0, 0},
        TreeCase{"OneLongPart", 1, 40, 40, 100, 900, 5, 0},
        // Thousands of parts, as a large board has them: long nodes at the top.
        TreeCase{"ThousandsOfParts", 1200, 1, 3, 1, 6, 3, 0},
        // The totals at the ends reachable by one placement only.
        TreeCase{"OnePlacementAtTheEnds", 200, 2, 4, 1, 20, 0, 0, 0, true}));

// FastProduct's windows against the plain product: from before the start,
// across it, inside, across the end and past it, with the longer factor
// either one, one-coefficient factors and zeros among the coefficients.
TEST(FastProducts, AnyWindowOfTheProductIsExact) {
    if (!FastProductsAvailable()) GTEST_SKIP() << "FLINT cannot be loaded";
    struct Window {
        const char* name;
        int lengthA;
        int lengthB;
        int bitsA;
        int bitsB;
        std::int64_t first;
        std::int64_t count;  // negative: to the product's end and `-count` beyond
    };
    const Window windows[] = {
        {"whole", 50, 30, 300, 20, 0, -1},
        {"shorter first", 30, 50, 20, 300, 0, -1},
        {"from before the start", 40, 40, 64, 64, -5, 20},
        {"inside, past what the lower coefficients reach", 200, 9, 1000, 3000, 150, 30},
        {"middle of a long and a short factor", 300, 100, 128, 700, 99, 201},
        {"across the end", 60, 20, 10, 10, 70, -7},
        {"past the end", 10, 10, 5, 5, 25, 4},
        {"one coefficient each", 1, 1, 200, 200, 0, -2},
        {"a one-coefficient factor", 80, 1, 90, 9000, 3, 50},
        {"the skipped part longer than the rest", 100, 60, 64, 64, 120, 10},
    };
    std::mt19937_64 rng(5);
    gmp_randclass random(gmp_randinit_default);
    random.seed(17);
    auto make = [&](int length, int bits) {
        Coefficients a(static_cast<std::size_t>(length));
        for (mpz_class& x : a) {
            if (rng() % 4 == 0) continue;  // zeros among the coefficients
            x = random.get_z_bits(
                static_cast<mp_bitcnt_t>(1 + rng() % static_cast<std::uint64_t>(bits)));
            if (rng() % 3 == 0) x = -x;
        }
        return a;
    };
    for (const Window& w : windows) {
        SCOPED_TRACE(w.name);
        const Coefficients a = make(w.lengthA, w.bitsA);
        const Coefficients b = make(w.lengthB, w.bitsB);
        const Coefficients plain = MultiplyPolysPlainly(a, b);
        const std::int64_t count =
            w.count >= 0 ? w.count
                         : static_cast<std::int64_t>(plain.size()) - w.first - w.count - 1;
        const Coefficients fast = FastProduct(a, b, w.first, static_cast<std::size_t>(count));
        ASSERT_EQ(static_cast<std::int64_t>(fast.size()), count);
        for (std::int64_t k = 0; k < count; ++k) {
            ASSERT_EQ(fast[static_cast<std::size_t>(k)], At(plain, w.first + k))
                << "coefficient " << w.first + k;
        }
    }
}

TEST(Combination, WithoutPartsTheFreeCellsAloneCount) {
    for (const std::int64_t mines : {-1, 0, 3, 7, 8}) {
        const Combined combined = CombineWithTotal({}, 7, mines);
        mpz_class ways;
        mpz_class oneMined;
        if (mines >= 0 && mines <= 7)
            mpz_bin_uiui(ways.get_mpz_t(), 7, static_cast<unsigned long>(mines));
        if (mines >= 1 && mines <= 7)
            mpz_bin_uiui(oneMined.get_mpz_t(), 6, static_cast<unsigned long>(mines - 1));
        EXPECT_EQ(combined.total, ways) << "mines " << mines;
        EXPECT_EQ(combined.freeMined, oneMined) << "mines " << mines;
        EXPECT_TRUE(combined.weights.empty());
    }
}

TEST(Combination, ChecksBeforeEachProductAndStopsWhenTheCheckThrows) {
    std::mt19937_64 rng(11);
    const std::vector<MinePoly> parts = MakeParts(TreeCase{"", 40, 2, 6, 10, 200, 5, 2}, rng);
    std::vector<const MinePoly*> pointers;
    std::int64_t middle = 2;
    for (const MinePoly& part : parts) {
        pointers.push_back(&part);
        middle += part.offset + static_cast<std::int64_t>(part.coef.size() / 2);
    }
    std::int64_t checks = 0;
    std::uint64_t largest = 0;
    CombineOptions counting;
    counting.check = [&](std::uint64_t bytes) {
        ++checks;
        largest = std::max(largest, bytes);
    };
    const Combined combined = CombineWithTotal(pointers, 5, middle, counting);
    ASSERT_GT(sgn(combined.total), 0);
    // 41 products up the tree of 42 parts; for each, one or two products
    // give its children their weights.
    EXPECT_GE(checks, 41 * 2);
    EXPECT_LE(checks, 41 * 3);
    EXPECT_GT(largest, 0U);

    struct Stop : std::runtime_error {
        Stop() : std::runtime_error("stop") {}
    };
    for (const std::int64_t stopAt :
         {std::int64_t{1}, std::int64_t{30}, std::int64_t{41}, std::int64_t{42}, checks}) {
        std::int64_t seen = 0;
        CombineOptions stopping;
        stopping.check = [&](std::uint64_t) {
            if (++seen == stopAt) throw Stop();
        };
        EXPECT_THROW(static_cast<void>(CombineWithTotal(pointers, 5, middle, stopping)), Stop)
            << "stopping at check " << stopAt;
        EXPECT_EQ(seen, stopAt);
    }
}

// A one-row board of `islands` copies of "?,1,?,1,?" (its middle cell a mine,
// or both ends), blanks between, then `freeCells` cells beside no number.
std::string Islands(int islands, int freeCells) {
    std::string row;
    for (int i = 0; i < islands; ++i) row += "?,1,?,1,?,,";
    row += ",";
    for (int i = 0; i < freeCells; ++i) row += i == 0 ? "?" : ",?";
    return row + "\r\n";
}

TEST(Combination, ManyIndependentPartsMatchTheirClosedForm) {
    const int islands = 150;
    const int freeCells = 12;
    ScratchFolder folder;
    const std::string path = folder.Write("islands.csv", Islands(islands, freeCells));
    // With a islands holding both ends (two mines) and the others their
    // middle: C(islands, a) C(freeCells, total - islands - a) placements.
    // n islands and the free cells with `mines` mines.
    auto ways = [&](int n, std::int64_t mines) {
        mpz_class sum;
        for (int a = 0; a <= n; ++a) {
            const std::int64_t free = mines - n - a;
            if (free < 0 || free > freeCells) continue;
            mpz_class c;
            mpz_class f;
            mpz_bin_uiui(c.get_mpz_t(), static_cast<unsigned long>(n),
                         static_cast<unsigned long>(a));
            mpz_bin_uiui(f.get_mpz_t(), static_cast<unsigned long>(freeCells),
                         static_cast<unsigned long>(free));
            sum += c * f;
        }
        return sum;
    };
    const std::int64_t least = islands;
    const std::int64_t most = 2 * islands + freeCells;
    for (const std::int64_t total :
         {least - 1, least, least + 1, least + 77, most - 1, most, most + 1}) {
        SCOPED_TRACE("total " + std::to_string(total));
        brenlow3::ProbabilityOptions options;
        options.MineTotal = total;
        const brenlow3::MineProbabilities result =
            brenlow3::ComputeMineProbabilities(path, options);
        const mpz_class placements = ways(islands, total);
        ASSERT_EQ(result.Placements(), placements);
        ASSERT_EQ(result.Consistent(), sgn(placements) > 0);
        EXPECT_EQ(result.Statistics().parts, islands);
        if (!result.Consistent()) {
            EXPECT_EQ(result.Cause(), brenlow3::Inconsistency::MineTotal);
            continue;
        }
        // The others of one island, its middle a mine: islands - 1 islands
        // and the free cells with one mine fewer.
        mpq_class middle(ways(islands - 1, total - 1), placements);
        middle.canonicalize();
        mpq_class end = 1 - middle;
        mpq_class free(0);
        for (int a = 0; a <= islands; ++a) {
            const std::int64_t mined = total - islands - a;
            if (mined < 1 || mined > freeCells) continue;
            mpz_class c;
            mpz_class f;
            mpz_bin_uiui(c.get_mpz_t(), static_cast<unsigned long>(islands),
                         static_cast<unsigned long>(a));
            mpz_bin_uiui(f.get_mpz_t(), static_cast<unsigned long>(freeCells - 1),
                         static_cast<unsigned long>(mined - 1));
            free += mpq_class(c * f);
        }
        free /= placements;
        for (int i = 0; i < islands; i += 37) {
            EXPECT_EQ(result.Exact(0, 6 * i), end) << "island " << i;
            EXPECT_EQ(result.Exact(0, 6 * i + 2), middle) << "island " << i;
            EXPECT_EQ(result.Exact(0, 6 * i + 4), end) << "island " << i;
        }
        for (int i = 0; i < freeCells; i += 5)
            EXPECT_EQ(result.Exact(0, 6 * islands + 1 + i), free) << "free cell " << i;
    }
}

}  // namespace
}  // namespace brenlow3_probability_tests

// The counting machinery on its own: the sweep against backtracking on
// random parts, a long chain whose counts need several limbs against an
// independent transfer count, polynomial products, and the combination of
// parts under a mine total against multiplying everything out.
#include <gtest/gtest.h>

#include <random>

#include "brenlow3/probability.hpp"
#include "brute_force.hpp"
#include "combine.hpp"
#include "part_count.hpp"

namespace brenlow3_probability_tests {
namespace {

using brenlow3::probability::CombineWithTotal;
using brenlow3::probability::Combined;
using brenlow3::probability::CountByBacktracking;
using brenlow3::probability::CountBySweep;
using brenlow3::probability::CountInfo;
using brenlow3::probability::MinePoly;
using brenlow3::probability::MultiplyPolys;
using brenlow3::probability::MultiplyPolysPlainly;
using brenlow3::probability::PartCounts;
using brenlow3::probability::SubProblem;
using brenlow3::probability::Tally;

using Coefficients = std::vector<mpz_class>;

mpq_class Fraction(const mpz_class& numerator, const mpz_class& denominator) {
    mpq_class q(numerator, denominator);
    q.canonicalize();
    return q;
}

// A polynomial as powers -> coefficients, zeros dropped: the same whatever
// the offset and the zeros at either end.
std::map<std::int32_t, mpz_class> Terms(const MinePoly& poly) {
    std::map<std::int32_t, mpz_class> terms;
    for (std::size_t k = 0; k < poly.coef.size(); ++k) {
        if (sgn(poly.coef[k]) != 0) terms[poly.offset + static_cast<std::int32_t>(k)] = poly.coef[k];
    }
    return terms;
}

// A random connected part whose constraints a hidden assignment meets
// (unless `broken`, which puts one constraint off by one).
SubProblem RandomPart(std::mt19937_64& rng, std::size_t vars, bool broken) {
    SubProblem part;
    std::vector<std::int32_t> hidden(vars);
    for (std::size_t v = 0; v < vars; ++v) {
        SubProblem::Var var;
        var.size = 1 + static_cast<std::int32_t>(rng() % 3);
        hidden[v] = static_cast<std::int32_t>(rng() % static_cast<std::uint64_t>(var.size + 1));
        var.lo = static_cast<std::int32_t>(rng() % 2) == 0 ? 0 : std::min(hidden[v], 1);
        var.hi = var.size;
        if (var.lo == var.hi) var.lo = 0;
        part.vars.push_back(var);
    }
    // A chain through all variables keeps the part connected; extra
    // constraints tie it in loops.
    auto add = [&](std::vector<std::int32_t> members) {
        std::sort(members.begin(), members.end());
        members.erase(std::unique(members.begin(), members.end()), members.end());
        if (members.size() < 2) return;
        SubProblem::Con con;
        for (const std::int32_t v : members) con.residual += hidden[static_cast<std::size_t>(v)];
        con.vars = members;
        const auto c = static_cast<std::int32_t>(part.cons.size());
        for (const std::int32_t v : members) part.vars[static_cast<std::size_t>(v)].cons.push_back(c);
        part.cons.push_back(con);
    };
    for (std::size_t v = 0; v + 1 < vars; ++v) {
        add({static_cast<std::int32_t>(v), static_cast<std::int32_t>(v + 1)});
    }
    const std::size_t extra = rng() % (vars + 1);
    for (std::size_t k = 0; k < extra; ++k) {
        std::vector<std::int32_t> members;
        const std::size_t size = 2 + rng() % 3;
        for (std::size_t j = 0; j < size; ++j) members.push_back(static_cast<std::int32_t>(rng() % vars));
        add(members);
    }
    if (broken && !part.cons.empty()) part.cons[rng() % part.cons.size()].residual += 1;
    return part;
}

TEST(PartCounting, SweepAgreesWithBacktrackingOnRandomParts) {
    std::mt19937_64 rng(7);
    int withoutPlacement = 0;
    for (int trial = 0; trial < 600; ++trial) {
        const std::size_t vars = 2 + rng() % 7;
        const SubProblem part = RandomPart(rng, vars, trial % 5 == 0);
        for (const Tally tally : {Tally::Total, Tally::ByMines}) {
            const PartCounts swept = CountBySweep(part, tally);
            const PartCounts tried = CountByBacktracking(part, tally);
            SCOPED_TRACE("trial " + std::to_string(trial));
            ASSERT_EQ(Terms(swept.total), Terms(tried.total));
            ASSERT_EQ(swept.mined.size(), tried.mined.size());
            for (std::size_t v = 0; v < vars; ++v) ASSERT_EQ(Terms(swept.mined[v]), Terms(tried.mined[v])) << "variable " << v;
            withoutPlacement += tally == Tally::Total && swept.total.Empty();
        }
    }
    EXPECT_GT(withoutPlacement, 20);  // the broken parts do reach the empty result
}

// Parts of groups of up to 8 cells in a chain of loose constraints, of 40 to
// 72 cells in all: counted without tallies (in machine words below 64 cells)
// and by mines (in limbs), the sums over the mine counts must agree, with
// counts within 16 bits of the top of a word.
TEST(PartCounting, WordCountsAgreeWithTalliedCountsAtTheEdgeOfAWord) {
    for (const std::int32_t cells : {40, 56, 62, 63, 64, 65, 72}) {
        SCOPED_TRACE(std::to_string(cells) + " cells");
        SubProblem part;
        for (std::int32_t left = cells; left > 0;) {
            SubProblem::Var var;
            var.size = std::min(left, 8);
            var.lo = 0;
            var.hi = var.size;
            left -= var.size;
            part.vars.push_back(var);
        }
        for (std::size_t v = 0; v + 1 < part.vars.size(); ++v) {
            SubProblem::Con con;
            con.vars = {static_cast<std::int32_t>(v), static_cast<std::int32_t>(v + 1)};
            con.residual = (part.vars[v].size + part.vars[v + 1].size) / 2;
            for (const std::int32_t u : con.vars) {
                part.vars[static_cast<std::size_t>(u)].cons.push_back(static_cast<std::int32_t>(part.cons.size()));
            }
            part.cons.push_back(con);
        }
        CountInfo info;
        const PartCounts plain = CountBySweep(part, Tally::Total, &info);
        const PartCounts tallied = CountBySweep(part, Tally::ByMines);
        EXPECT_EQ(info.big, cells >= 64);
        auto sum = [](const MinePoly& poly) {
            mpz_class total;
            for (const mpz_class& c : poly.coef) total += c;
            return total;
        };
        ASSERT_FALSE(plain.total.Empty());
        EXPECT_GE(mpz_sizeinbase(plain.total.coef.front().get_mpz_t(), 2), static_cast<std::size_t>(cells) - 16);
        EXPECT_EQ(sum(plain.total), sum(tallied.total));
        for (std::size_t v = 0; v < part.vars.size(); ++v) EXPECT_EQ(sum(plain.mined[v]), sum(tallied.mined[v])) << "variable " << v;
    }
}

// A strip: a row of unknown cells above a row in which every other cell is
// a number; each number sees three unknown cells and shares the outer two
// with its neighbours, a chain of K constraints over 2K + 1 cells. Numbers
// of 1 or 2 leave every cell open, so the whole strip is one part, and its
// counts run far past 64 bits.
struct Strip {
    std::vector<int> numbers;  // K numbers
    Texts texts;
};

Strip MakeStrip(std::mt19937_64& rng, std::size_t k) {
    Strip strip;
    std::vector<int> hidden(2 * k + 1);
    for (auto& h : hidden) h = static_cast<int>(rng() % 2);
    for (std::size_t i = 0; i < k; ++i) {
        int n = hidden[2 * i] + hidden[2 * i + 1] + hidden[2 * i + 2];
        if (n == 0 || n == 3) {
            hidden[2 * i + 1] ^= 1;
            n = hidden[2 * i] + hidden[2 * i + 1] + hidden[2 * i + 2];
        }
        strip.numbers.push_back(n);
    }
    strip.texts.assign(2, std::vector<std::string>(2 * k + 1, "N"));
    for (auto& t : strip.texts[0]) t = "?";
    for (std::size_t i = 0; i < k; ++i) strip.texts[1][2 * i + 1] = std::to_string(strip.numbers[i]);
    return strip;
}

// The strip counted along its chain: forward and backward over the shared
// cells, tallied by mines, with a plain polynomial per state.
struct StripCounts {
    Coefficients total;                 // by mines
    std::vector<Coefficients> mined;    // per cell, by mines
};

Coefficients Shift(const Coefficients& a, std::size_t by) {
    Coefficients out(a.size() + by);
    for (std::size_t i = 0; i < a.size(); ++i) out[i + by] = a[i];
    return out;
}
void AddTo(Coefficients& to, const Coefficients& a) {
    if (to.size() < a.size()) to.resize(a.size());
    for (std::size_t i = 0; i < a.size(); ++i) to[i] += a[i];
}

StripCounts CountStrip(const Strip& strip) {
    const std::size_t k = strip.numbers.size();
    // forward[i][v]: placements of cells 0..2i with cell 2i holding v mines.
    std::vector<std::array<Coefficients, 2>> forward(k + 1), backward(k + 1);
    forward[0][0] = {1};
    forward[0][1] = {0, 1};
    for (std::size_t i = 0; i < k; ++i) {
        for (int v = 0; v < 2; ++v) {
            for (int m = 0; m < 2; ++m) {
                const int w = strip.numbers[i] - v - m;
                if (w == 0 || w == 1) AddTo(forward[i + 1][static_cast<std::size_t>(w)], Shift(forward[i][static_cast<std::size_t>(v)], static_cast<std::size_t>(m + w)));
            }
        }
    }
    // backward[i][v]: placements of cells 2i+1.. given cell 2i holds v.
    backward[k][0] = {1};
    backward[k][1] = {1};
    for (std::size_t i = k; i-- > 0;) {
        for (int v = 0; v < 2; ++v) {
            for (int m = 0; m < 2; ++m) {
                const int w = strip.numbers[i] - v - m;
                if (w == 0 || w == 1) AddTo(backward[i][static_cast<std::size_t>(v)], Shift(backward[i + 1][static_cast<std::size_t>(w)], static_cast<std::size_t>(m + w)));
            }
        }
    }
    StripCounts counts;
    counts.mined.resize(2 * k + 1);
    for (int v = 0; v < 2; ++v) AddTo(counts.total, forward[k][static_cast<std::size_t>(v)]);
    for (std::size_t i = 0; i <= k; ++i) {  // the shared cells, mined
        counts.mined[2 * i] = MultiplyPolysPlainly(forward[i][1], backward[i][1]);
    }
    for (std::size_t i = 0; i < k; ++i) {  // the middle cells, mined
        for (int v = 0; v < 2; ++v) {
            const int w = strip.numbers[i] - v - 1;
            if (w == 0 || w == 1) {
                AddTo(counts.mined[2 * i + 1],
                      Shift(MultiplyPolysPlainly(forward[i][static_cast<std::size_t>(v)], backward[i + 1][static_cast<std::size_t>(w)]), 1 + static_cast<std::size_t>(w)));
            }
        }
    }
    return counts;
}

TEST(PartCounting, LongStripAgreesWithATransferCount) {
    std::mt19937_64 rng(11);
    const Strip strip = MakeStrip(rng, 250);  // 501 cells
    const StripCounts expected = CountStrip(strip);
    ScratchFolder folder;
    const std::string path = folder.Write("strip.csv", ToFileBytes(strip.texts));

    // Without a total: sums over every number of mines.
    const brenlow3::MineProbabilities free = brenlow3::ComputeMineProbabilities(path);
    mpz_class total;
    for (const mpz_class& c : expected.total) total += c;
    ASSERT_GT(mpz_sizeinbase(total.get_mpz_t(), 2), 128U);  // several limbs
    ASSERT_EQ(free.Placements(), total);
    EXPECT_EQ(free.Statistics().parts, 1);
    EXPECT_EQ(free.Statistics().bigParts, 1);
    for (std::size_t x = 0; x < expected.mined.size(); ++x) {
        mpz_class mined;
        for (const mpz_class& c : expected.mined[x]) mined += c;
        ASSERT_EQ(free.Exact(0, static_cast<std::int32_t>(x)), Fraction(mined, total)) << "cell 1," << x + 1;
    }

    // With a total: the placements with exactly that many mines.
    std::size_t mines = 0;
    for (std::size_t m = 0; m < expected.total.size(); ++m) {
        if (expected.total[m] > expected.total[mines]) mines = m;
    }
    for (const std::size_t t : {mines, mines - 7}) {
        ASSERT_GT(expected.total[t], 0);
        brenlow3::ProbabilityOptions options;
        options.MineTotal = static_cast<std::int64_t>(t);
        const brenlow3::MineProbabilities counted = brenlow3::ComputeMineProbabilities(path, options);
        ASSERT_EQ(counted.Placements(), expected.total[t]);
        for (std::size_t x = 0; x < expected.mined.size(); ++x) {
            const mpz_class mined = t < expected.mined[x].size() ? expected.mined[x][t] : mpz_class(0);
            ASSERT_EQ(counted.Exact(0, static_cast<std::int32_t>(x)), Fraction(mined, expected.total[t])) << "cell 1," << x + 1;
        }
    }
}

Coefficients RandomCoefficients(std::mt19937_64& rng, std::size_t length, std::size_t maxBits) {
    Coefficients a(length);
    gmp_randclass random(gmp_randinit_default);
    random.seed(static_cast<unsigned long>(rng()));
    for (auto& c : a) {
        if (rng() % 4 != 0) c = random.get_z_bits(static_cast<mp_bitcnt_t>(1 + rng() % maxBits));
    }
    return a;
}

TEST(Polynomials, BigNumberProductEqualsThePlainOne) {
    std::mt19937_64 rng(3);
    for (int trial = 0; trial < 200; ++trial) {
        const Coefficients a = RandomCoefficients(rng, 1 + rng() % 40, 1 + rng() % 300);
        const Coefficients b = RandomCoefficients(rng, 1 + rng() % 40, 1 + rng() % 300);
        ASSERT_EQ(MultiplyPolys(a, b), MultiplyPolysPlainly(a, b)) << "trial " << trial;
    }
}

// [x^k] of a coefficient list, 0 outside it.
mpz_class At(const Coefficients& a, std::int64_t k) {
    return k >= 0 && k < static_cast<std::int64_t>(a.size()) ? a[static_cast<std::size_t>(k)] : mpz_class(0);
}

Coefficients Binomials(std::int64_t n) {
    Coefficients row{1};
    for (std::int64_t i = 0; i < n; ++i) row = MultiplyPolysPlainly(row, {1, 1});
    return row;
}

TEST(Combination, MineTotalWeightsEqualMultiplyingEverythingOut) {
    std::mt19937_64 rng(5);
    for (int trial = 0; trial < 300; ++trial) {
        std::vector<MinePoly> parts(1 + rng() % 4);
        for (MinePoly& part : parts) {
            part.offset = static_cast<std::int32_t>(rng() % 4);
            part.coef = RandomCoefficients(rng, 1 + rng() % 12, 40);
            if (sgn(part.coef.front()) == 0) part.coef.front() = 1;
            if (sgn(part.coef.back()) == 0) part.coef.back() = 1;
        }
        const std::int64_t freeCells = static_cast<std::int64_t>(rng() % 6);
        std::int64_t most = freeCells;
        for (const MinePoly& part : parts) most += part.offset + static_cast<std::int64_t>(part.coef.size());
        const std::int64_t mines = static_cast<std::int64_t>(rng() % static_cast<std::uint64_t>(most + 2)) - 1;

        // Everything as one polynomial in full, offsets as leading zeros.
        auto full = [](const MinePoly& p) { return Shift(p.coef, static_cast<std::size_t>(p.offset)); };
        auto productWithout = [&](std::size_t skip) {
            Coefficients product = Binomials(freeCells);
            for (std::size_t c = 0; c < parts.size(); ++c) {
                if (c != skip) product = MultiplyPolysPlainly(product, full(parts[c]));
            }
            return product;
        };
        std::vector<const MinePoly*> pointers;
        for (const MinePoly& part : parts) pointers.push_back(&part);
        const Combined combined = CombineWithTotal(pointers, freeCells, mines);
        SCOPED_TRACE("trial " + std::to_string(trial));

        ASSERT_EQ(combined.total, At(productWithout(parts.size()), mines));
        ASSERT_EQ(combined.weights.size(), parts.size());
        for (std::size_t c = 0; c < parts.size(); ++c) {
            const Coefficients others = productWithout(c);
            ASSERT_EQ(combined.weights[c].size(), parts[c].coef.size());
            for (std::size_t j = 0; j < parts[c].coef.size(); ++j) {
                ASSERT_EQ(combined.weights[c][j], At(others, mines - parts[c].offset - static_cast<std::int64_t>(j)))
                    << "part " << c << " coefficient " << j;
            }
        }
        if (freeCells > 0) {
            Coefficients oneFewer = Binomials(freeCells - 1);
            for (const MinePoly& part : parts) oneFewer = MultiplyPolysPlainly(oneFewer, full(part));
            ASSERT_EQ(combined.freeMined, At(oneFewer, mines - 1));
        }
    }
}

}  // namespace
}  // namespace brenlow3_probability_tests

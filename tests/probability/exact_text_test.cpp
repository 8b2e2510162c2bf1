// Exact fractions as text and as doubles: rounding to nearest with ties to
// even, the guard that keeps uncertain cells from reading as 0 or 1, and
// doubles that are the nearest to fractions of very large numbers.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "exact_text.hpp"

namespace brenlow3_probability_tests {
namespace {

using brenlow3::probability::DecimalText;
using brenlow3::probability::NearestDouble;

struct TextCase {
    const char* fraction;
    int digits;
    const char* text;
};

void PrintTo(const TextCase& c, std::ostream* os) { *os << c.fraction << " to " << c.digits; }

class Decimals : public testing::TestWithParam<TextCase> {};

TEST_P(Decimals, RoundToNearestTiesToEven) {
    const mpq_class q(GetParam().fraction);
    EXPECT_EQ(DecimalText(q.get_num(), q.get_den(), GetParam().digits), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Decimals,
    testing::Values(TextCase{"0", 6, "0.000000"}, TextCase{"1", 6, "1.000000"}, TextCase{"1/2", 6, "0.500000"},
                    TextCase{"1/3", 6, "0.333333"}, TextCase{"2/3", 6, "0.666667"},
                    TextCase{"5/16", 6, "0.312500"}, TextCase{"1/16", 3, "0.062"},  // 62.5 -> 62
                    TextCase{"3/16", 3, "0.188"},                                   // 187.5 -> 188
                    TextCase{"3/2000000", 6, "0.000002"},                           // 1.5 -> 2
                    TextCase{"5/2000000", 6, "0.000002"},                           // 2.5 -> 2
                    // Not 0 and not 1: never shown as if certain.
                    TextCase{"1/2000000", 6, "0.000001"}, TextCase{"1/10000000000", 6, "0.000001"},
                    TextCase{"1999999/2000000", 6, "0.999999"},
                    TextCase{"9999999999/10000000000", 6, "0.999999"},
                    TextCase{"6/4", 1, "1.5"}));

TEST(NearestDoubles, AreTheNearestToTheFraction) {
    // Fractions a double holds exactly come back exactly.
    EXPECT_EQ(NearestDouble(1, 2), 0.5);
    EXPECT_EQ(NearestDouble(3, 1024), 3.0 / 1024.0);
    EXPECT_EQ(NearestDouble(7, 7), 1.0);
    EXPECT_EQ(NearestDouble(0, 5), 0.0);
    // The others round as division of doubles does (which rounds once).
    EXPECT_EQ(NearestDouble(1, 3), 1.0 / 3.0);
    EXPECT_EQ(NearestDouble(2, 3), 2.0 / 3.0);
    EXPECT_EQ(NearestDouble(1, 10), 0.1);
    // Numbers far beyond a double: 1/3 scaled by 2^5000 still gives 1/3.
    const mpz_class big = mpz_class(1) << 5000;
    EXPECT_EQ(NearestDouble(big, 3 * big), 1.0 / 3.0);
    // A tie between two doubles goes to the even one: in [1/2, 1) doubles
    // lie 2^-53 apart, so 1/2 + 2^-54 goes down to 1/2 and 1/2 + 3 * 2^-54
    // up to 1/2 + 2^-52 (in 2^-55ths: 2^54 + 2 and 2^54 + 6); 1 - 2^-54 goes
    // up to 1.
    const mpz_class two54 = mpz_class(1) << 54;
    const mpz_class two55 = mpz_class(1) << 55;
    EXPECT_EQ(NearestDouble(two54 + 2, two55), 0.5);
    EXPECT_EQ(NearestDouble(two54 + 6, two55), 0.5 + std::ldexp(1.0, -52));
    EXPECT_EQ(NearestDouble(two54 - 1, two54), 1.0);
    EXPECT_EQ(NearestDouble((two54 - 2) / 2, two54 / 2), std::nextafter(1.0, 0.0));  // exactly 1 - 2^-53
    // Just off a tie, the remainder decides: above it up, below it down.
    EXPECT_EQ(NearestDouble(big * (two54 - 1) + 1, big * two54), 1.0);
    EXPECT_EQ(NearestDouble(big * (two54 - 1) - 1, big * two54), std::nextafter(1.0, 0.0));
    EXPECT_EQ(NearestDouble(big * (two54 + 2) + 1, big * two55), std::nextafter(0.5, 1.0));
    // Below the smallest double, but not 0.
    EXPECT_EQ(NearestDouble(1, mpz_class(1) << 1100), std::numeric_limits<double>::denorm_min());
}

TEST(NearestDoubles, BelowTheNormalRangeRoundOnce) {
    // Below 2^-1022 doubles lie 2^-1074 apart (u). Just above the tie
    // 2.5 u the nearest is 3 u, just below it 2 u, and the tie itself goes
    // to the even 2 u; 1.5 u + a little is 2 u, 0.5 u + a little is u.
    const double u = std::numeric_limits<double>::denorm_min();
    const mpz_class scale = mpz_class(1) << 200;
    const mpz_class denominator = scale << 1075;  // a numerator of scale is 0.5 u
    EXPECT_EQ(NearestDouble(5 * scale + 1, denominator), 3 * u);
    EXPECT_EQ(NearestDouble(5 * scale - 1, denominator), 2 * u);
    EXPECT_EQ(NearestDouble(5 * scale, denominator), 2 * u);
    EXPECT_EQ(NearestDouble(3 * scale + 1, denominator), 2 * u);
    EXPECT_EQ(NearestDouble(scale + 1, denominator), u);
    // At the top of that range, 2^-1022 - u/2 + a little rounds up into the normal range.
    const mpz_class belowNormal = (mpz_class(1) << 53) - 1;  // in halves of u: 2^-1022 - u/2
    EXPECT_EQ(NearestDouble(belowNormal * scale + 1, denominator), std::numeric_limits<double>::min());
    EXPECT_EQ(NearestDouble(belowNormal * scale - 1, denominator), std::numeric_limits<double>::min() - u);
}

}  // namespace
}  // namespace brenlow3_probability_tests

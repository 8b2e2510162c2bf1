// Exact fractions as text and as doubles: rounding to nearest with ties to
// even, the guard that keeps uncertain cells from reading as 0 or 1, and
// doubles that are the nearest to fractions of very large numbers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <limits>

#include "exact_text.hpp"

namespace brenlow3_probability_tests {
namespace {

using brenlow3::probability::AppendDecimal;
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

// Fractions of numbers below 2^64 take a path of machine arithmetic of their
// own, those of a few limbs (the same fraction with both terms scaled by
// 2^64) one of limb arithmetic on the stack, and those of thousands of bits
// (scaled by 2^5000) the general one. All must agree on every text and
// double, at the edges of 64 bits, on ties and next to them, and on the rule
// for almost certain cells.
struct SmallFraction {
    const char* numerator;
    const char* denominator;
    int digits;
    const char* text;  // what both paths give
};

void PrintTo(const SmallFraction& c, std::ostream* os) {
    *os << c.numerator << "/" << c.denominator << " to " << c.digits;
}

class MachineFractions : public testing::TestWithParam<SmallFraction> {};

TEST_P(MachineFractions, AgreeWithTheGeneralPath) {
    const mpz_class n(GetParam().numerator);
    const mpz_class d(GetParam().denominator);
    const int digits = GetParam().digits;
    EXPECT_EQ(DecimalText(n, d, digits), GetParam().text);
    for (const unsigned bits : {64U, 64U * 63U + 5U, 5000U}) {
        EXPECT_EQ(DecimalText(n << bits, d << bits, digits), GetParam().text) << "scaled by 2^" << bits;
        EXPECT_EQ(NearestDouble(n, d), NearestDouble(n << bits, d << bits)) << "scaled by 2^" << bits;
        // And off by a little: the remainder decides on either side of the tie.
        const mpz_class nudge = d != n ? 1 : 0;
        EXPECT_EQ(DecimalText((n << bits) + nudge, d << bits, digits),
                  DecimalText((n << 5000) + (nudge << (5000 - bits)), d << 5000, digits));
    }
    std::string appended = "x";
    AppendDecimal(appended, n, d, digits);
    EXPECT_EQ(appended, std::string("x") + GetParam().text);
    appended = "y";
    AppendDecimal(appended, n << 128, d << 128, digits);
    EXPECT_EQ(appended, std::string("y") + GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Edges, MachineFractions,
    testing::Values(
        SmallFraction{"0", "1", 6, "0.000000"}, SmallFraction{"1", "1", 6, "1.000000"},
        SmallFraction{"18446744073709551615", "18446744073709551615", 6, "1.000000"},
        SmallFraction{"18446744073709551614", "18446744073709551615", 6, "0.999999"},
        SmallFraction{"1", "18446744073709551615", 6, "0.000001"},
        SmallFraction{"9223372036854775808", "18446744073709551615", 6, "0.500000"},
        SmallFraction{"9223372036854775807", "18446744073709551615", 19, "0.5000000000000000000"},
        SmallFraction{"9223372036854775808", "18446744073709551615", 19, "0.5000000000000000000"},
        SmallFraction{"1", "3", 19, "0.3333333333333333333"},
        SmallFraction{"2", "3", 19, "0.6666666666666666667"},
        SmallFraction{"18446744073709551614", "18446744073709551615", 19, "0.9999999999999999999"},
        // Ties: 0.0000125 and 0.0000135 to six digits go to the even digit.
        SmallFraction{"1", "80000", 6, "0.000012"}, SmallFraction{"27", "2000000", 5, "0.00001"},
        SmallFraction{"27", "2000000", 6, "0.000014"}, SmallFraction{"5", "4000000", 6, "0.000001"},
        // Just off a tie: above it up, below it down.
        SmallFraction{"2500001", "1000000000000", 6, "0.000003"},
        SmallFraction{"2499999", "1000000000000", 6, "0.000002"},
        SmallFraction{"1", "2", 0, "0"}, SmallFraction{"3", "4", 0, "0"}, SmallFraction{"1", "1", 0, "1"},
        SmallFraction{"7", "8", 1, "0.9"}, SmallFraction{"19", "20", 1, "0.9"},
        SmallFraction{"999999999", "1000000000", 3, "0.999"},
        SmallFraction{"4294967297", "12884901893", 6, "0.333333"}));

TEST(MachineFractions, AgreeWithTheGeneralPathOnManyFractions) {
    // A fixed sequence of fractions of every size up to 64 bits.
    std::uint64_t x = 0x9E3779B97F4A7C15ULL;
    auto next = [&x] {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        return x;
    };
    for (int i = 0; i < 20000; ++i) {
        const int bits = 1 + i % 64;
        std::uint64_t d = next() >> (64 - bits);
        if (d == 0) d = 1;
        std::uint64_t n = next() % d + (i % 7 == 0 ? 1 : 0);
        if (i % 11 == 0) n = d - 1;
        const mpz_class zn(static_cast<unsigned long>(n));
        const mpz_class zd(static_cast<unsigned long>(d));
        const int digits = i % 20;
        const std::string general = DecimalText(zn << 5000, zd << 5000, digits);
        ASSERT_EQ(DecimalText(zn, zd, digits), general) << n << "/" << d;
        ASSERT_EQ(DecimalText(zn << 64, zd << 64, digits), general) << n << "/" << d;
        // A fraction of several limbs whose low limbs are not 0.
        const mpz_class wideN = (zn << 130) + (next() >> 1);
        const mpz_class wideD = (zd << 130) + (mpz_class(static_cast<unsigned long>(next())) << 64);
        if (wideN <= wideD) {
            ASSERT_EQ(DecimalText(wideN, wideD, digits), DecimalText(wideN << 5000, wideD << 5000, digits))
                << wideN.get_str() << "/" << wideD.get_str();
        }
        ASSERT_EQ(NearestDouble(zn, zd), NearestDouble(zn << 64, zd << 64)) << n << "/" << d;
    }
}

// Fractions of 2 to 64 limbs with every limb in use: denominators whose top
// limb is all ones, has only its top bit or only its lowest bit set, and
// numerators at, just below and just above the denominator, where the
// quotient's first estimate from the top limbs is too high. Each agrees with
// the general path (the same fraction scaled past 64 limbs).
TEST(MachineFractions, AgreeWithTheGeneralPathOnFractionsOfManyLimbs) {
    std::uint64_t x = 0x2545F4914F6CDD1DULL;
    auto next = [&x] {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        return x;
    };
    auto limbs = [&next](int count, std::uint64_t top) {
        mpz_class z(static_cast<unsigned long>(top));
        for (int i = 1; i < count; ++i) {
            z <<= 64;
            z += static_cast<unsigned long>(next());
        }
        return z;
    };
    const std::uint64_t tops[] = {~0ULL, 1ULL << 63, 1, 0x8000000000000001ULL, 3};
    for (int i = 0; i < 6000; ++i) {
        const int count = 2 + i % 63;
        const mpz_class d = limbs(count, i % 3 == 0 ? tops[(i / 3) % 5] : next() | 1);
        mpz_class n;
        switch (i % 6) {
            case 0: n = d; break;
            case 1: n = d - 1; break;
            case 2: n = d + 1; break;  // above the denominator
            case 3: n = d - (d >> 7); break;
            default: n = limbs(count, next()) % d; break;
        }
        const int digits = i % 20;
        std::string appended;
        AppendDecimal(appended, n, d, digits);
        ASSERT_EQ(appended, DecimalText(n << 5000, d << 5000, digits)) << n.get_str() << "/" << d.get_str();
        ASSERT_EQ(DecimalText(n, d, digits), appended) << n.get_str() << "/" << d.get_str();
    }
}

}  // namespace
}  // namespace brenlow3_probability_tests

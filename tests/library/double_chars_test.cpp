// The portable conversions of doubles (those a standard library without the
// floating-point charconv uses) against std::to_chars and std::from_chars:
// the probabilities' JSON and the number reading must give the same text
// and the same values on every build.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "solver/double_chars.hpp"

namespace brenlow3 {
namespace {

using detail::AppendShortestPortable;
using detail::ReadDoublePortable;

// Every value is converted twice, once by the standard library and once by the portable code, and
// the results must agree. Writing is compared as text, so a different notation fails even if it
// reads back to the same double. Reading is compared by value and by whether the number was out of
// range. The standard side makes these tests need a library that has both floating-point
// conversions.
std::string Standard(double value) {
    char buffer[32];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    EXPECT_EQ(ec, std::errc());
    return std::string(buffer, end);
}

std::string Portable(double value) {
    std::string out;
    AppendShortestPortable(out, value);
    return out;
}

TEST(ShortestDouble, EdgeValuesAsToChars) {
    // Without a format, to_chars takes the shorter notation and prefers the fixed one in a tie:
    // 0.001 stays as it is, being as long as 1e-03, but 0.0001 becomes 1e-04. Negative zero must
    // keep its sign.
    const double cases[] = {0.0, -0.0, 1.0, 0.5, 0.1, 1.0 / 3.0, 2.0 / 3.0, 0.0001, 0.001, 1e-5, 1.5e-5,
                            123456.0, 1e15, 1e16, 1e17, 1e21, 1e22, 1e23, 12345678901234567.0,
                            5e-324, 2.2250738585072014e-308, 1.7976931348623157e308,
                            0.30000000000000004, 9.5367431640625e-07, 100.0, 1e2, 120.0, 1.2e-7,
                            std::ldexp(1.0, -30), std::ldexp(1.0, 60), std::nextafter(1.0, 0.0),
                            std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
    for (double value : cases) EXPECT_EQ(Standard(value), Portable(value)) << value;
}

// Probabilities are shares of counts: ratios of integers in [0, 1], and the
// doubles of every magnitude beside them.
TEST(ShortestDouble, RandomValuesAsToChars) {
    // The fixed seed makes the engine give the same sequence in every run, so a failure can be
    // repeated.
    std::mt19937_64 random(20270104);
    std::uniform_int_distribution<std::uint64_t> bits;
    std::uniform_int_distribution<std::int64_t> count(1, 1000000);
    for (int i = 0; i < 20000; ++i) {
        // The denominator starts at 1, so the ratio never divides by zero.
        const std::int64_t d = count(random);
        const std::int64_t n = std::uniform_int_distribution<std::int64_t>(0, d)(random);
        const double ratio = static_cast<double>(n) / static_cast<double>(d);
        ASSERT_EQ(Standard(ratio), Portable(ratio)) << n << '/' << d;
        double any = 0;
        const std::uint64_t pattern = bits(random);
        // Copying the bytes turns the random bits into a double without breaking the aliasing
        // rules, and reaches subnormals and infinities too.
        std::memcpy(&any, &pattern, sizeof any);
        if (std::isnan(any)) continue;
        ASSERT_EQ(Standard(any), Portable(any)) << pattern;
    }
}

TEST(ReadDouble, PortableAsFromChars) {
    // 9007199254740993 is 2^53 + 1, halfway between two doubles, and must round to the even one,
    // 9007199254740992.
    const char* cases[] = {"0", "1", "2.5", "3.5", "0.1", "12345678901234567890", "1e10", "1e-10", "1.5e300",
                           "1e308", "1e309", "1e-320", "1e-400", "0.000", "32767.5", "65535.49999999999999",
                           "9007199254740993", "2.2250738585072011e-308", "4.9406564584124654e-324"};
    for (const char* text : cases) {
        const std::string normal(text);
        double standard = 0;
        const auto [ptr, ec] = std::from_chars(normal.data(), normal.data() + normal.size(), standard);
        (void)ptr;
        const detail::DoubleRead portable = ReadDoublePortable(normal);
        EXPECT_EQ(ec == std::errc::result_out_of_range, portable.outOfRange) << text;
        // After a failure from_chars leaves its target unchanged, so there is no value to compare.
        if (ec == std::errc()) {
            EXPECT_EQ(standard, portable.value) << text;
        }
    }
}

}  // namespace
}  // namespace brenlow3

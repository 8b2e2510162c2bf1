// 64-bit values into and out of GMP through the limbs (the way wasm32, whose
// unsigned long has 32 bits, takes) against GMP's own conversions of the
// same values' decimal texts.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "wide_words.hpp"

namespace brenlow3::probability {
namespace {

TEST(WideWords, ThroughTheLimbsAsFromTheirDecimalText) {
    std::mt19937_64 random(64);
    std::vector<std::uint64_t> values = {0, 1, 0xFFFFFFFFu, 0x100000000u, 0x8000000000000000u,
                                         0xFFFFFFFFFFFFFFFFu};
    for (int i = 0; i < 1000; ++i) values.push_back(random() >> (i % 64));
    for (std::uint64_t value : values) {
        const mpz_class expected(std::to_string(value));
        EXPECT_EQ(MpzOfLimbs(value), expected) << value;
        EXPECT_EQ(MpzOf(value), expected) << value;
        EXPECT_EQ(LowWordOfLimbs(expected), value) << value;
        EXPECT_EQ(LowWordOf(expected), value) << value;
    }
}

// The low word of a larger number is its remainder modulo 2^64, as
// mpz_get_ui's is modulo 2^(bits of unsigned long); a negative number gives
// its magnitude's.
TEST(WideWords, LowWordOfLargerAndNegativeNumbers) {
    const mpz_class big("340282366920938463463374607431768211457");  // 2^128 + 1
    EXPECT_EQ(LowWordOfLimbs(big), 1u);
    EXPECT_EQ(LowWordOf(big), 1u);
    const mpz_class negative("-18446744073709551621");  // -(2^64 + 5)
    EXPECT_EQ(LowWordOfLimbs(negative), 5u);
    EXPECT_EQ(LowWordOf(negative), 5u);
}

}  // namespace
}  // namespace brenlow3::probability

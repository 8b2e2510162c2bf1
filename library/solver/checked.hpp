// Fixed-width counters: going past the width is an overflow failure, never a
// wrap-around.
#pragma once

#include <cstdint>
#include <limits>
#include <string>

#include "brenlow3/errors.hpp"

namespace brenlow3::detail {

// The sum is formed in 64 bits and tested before narrowing, so 2147483647 plus 1 throws instead of
// turning negative. The text in what opens the error message.
inline std::int32_t CheckedAdd32(std::int32_t a, std::int64_t b, const char* what) {
    const std::int64_t sum = static_cast<std::int64_t>(a) + b;
    if (sum > std::numeric_limits<std::int32_t>::max() ||
        sum < std::numeric_limits<std::int32_t>::min()) {
        throw OverflowError(std::string(what) + " " + std::to_string(sum) +
                            " does not fit 32 bits");
    }
    return static_cast<std::int32_t>(sum);
}

// Two 32-bit factors cannot overflow a 64-bit product, so the test sees the true value: 50000 *
// 50000 = 2500000000 throws.
inline std::int32_t CheckedMul32(std::int32_t a, std::int32_t b, const char* what) {
    const std::int64_t product = static_cast<std::int64_t>(a) * b;
    if (product > std::numeric_limits<std::int32_t>::max() ||
        product < std::numeric_limits<std::int32_t>::min()) {
        throw OverflowError(std::string(what) + " " + std::to_string(product) +
                            " does not fit 32 bits");
    }
    return static_cast<std::int32_t>(product);
}

// The difference is formed in 32 bits, so the operands must not overflow that. MinesToPlace passes
// a 16-bit number and a small mine count: -32768 - 1 throws.
inline std::int16_t CheckedSub16(std::int32_t a, std::int32_t b, const char* what) {
    const std::int32_t difference = a - b;
    if (difference > std::numeric_limits<std::int16_t>::max() ||
        difference < std::numeric_limits<std::int16_t>::min()) {
        throw OverflowError(std::string(what) + " " + std::to_string(difference) +
                            " does not fit 16 bits");
    }
    return static_cast<std::int16_t>(difference);
}

}  // namespace brenlow3::detail

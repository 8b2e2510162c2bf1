// 64-bit values into and out of GMP integers. GMP's *_ui functions and
// mpz_class's constructor take an `unsigned long`, which is 64 bits on the
// native targets but 32 bits on wasm32; these helpers pass all 64 bits on
// both, through the limbs (64 bits everywhere this engine is built, as the
// assertion below checks) where `unsigned long` is narrower.
#pragma once

#include <gmpxx.h>

#include <cstdint>

namespace brenlow3::probability {

static_assert(sizeof(mp_limb_t) == sizeof(std::uint64_t), "a GMP limb must hold 64 bits");

inline constexpr bool kWideUnsignedLong = sizeof(unsigned long) >= sizeof(std::uint64_t);

// Through the limbs, whatever the width of unsigned long: the forms wasm32
// uses, compiled everywhere so that the native tests check them too.
inline mpz_class MpzOfLimbs(std::uint64_t value) {
    mpz_class result;
    if (value != 0) {
        mpz_limbs_write(result.get_mpz_t(), 1)[0] = static_cast<mp_limb_t>(value);
        mpz_limbs_finish(result.get_mpz_t(), 1);
    }
    return result;
}
inline std::uint64_t LowWordOfLimbs(const mpz_class& value) {
    return static_cast<std::uint64_t>(mpz_getlimbn(value.get_mpz_t(), 0));
}

// The GMP integer of `value`.
inline mpz_class MpzOf(std::uint64_t value) {
    if constexpr (kWideUnsignedLong) {
        return mpz_class(static_cast<unsigned long>(value));
    } else {
        return MpzOfLimbs(value);
    }
}

// The low 64 bits of |value|, as mpz_get_ui gives its low bits.
inline std::uint64_t LowWordOf(const mpz_class& value) {
    if constexpr (kWideUnsignedLong) {
        return mpz_get_ui(value.get_mpz_t());
    } else {
        return LowWordOfLimbs(value);
    }
}

}  // namespace brenlow3::probability

// Probabilities from exact fractions: the nearest double and decimal text.
#pragma once

#include <gmpxx.h>

#include <string>

namespace brenlow3::probability {

// The double nearest to numerator / denominator (0 <= numerator <=
// denominator, denominator > 0), ties to even. A fraction that is not 0 but
// lies below the smallest double gives the smallest double, never 0.
double NearestDouble(const mpz_class& numerator, const mpz_class& denominator);

// The fraction with `digits` digits after the point, rounded to nearest,
// ties to even; a fraction that is not 0 never shows as 0.000..., one that
// is not 1 never as 1.000... (it shows the nearest digits that are not).
//
// Numerators and denominators below 2^64 (every part of fewer than 64 cells,
// and digits up to 19) are done in 128-bit integer arithmetic, those of up
// to 64 limbs in GMP's limb functions on the stack, the others through GMP's
// integers; all give the same text.
std::string DecimalText(const mpz_class& numerator, const mpz_class& denominator, int digits);
// The same text, appended to `out`.
void AppendDecimal(std::string& out, const mpz_class& numerator, const mpz_class& denominator, int digits);

}  // namespace brenlow3::probability

#include "exact_text.hpp"

#include <cmath>
#include <cstdint>
#include <limits>

namespace brenlow3::probability {

double NearestDouble(const mpz_class& numerator, const mpz_class& denominator) {
    if (sgn(numerator) == 0) return 0.0;
    // q = floor(numerator * 2^shift / denominator) with 62 or 63 bits; a
    // nonzero remainder sets the lowest bit, which keeps the rounding of the
    // conversion to 53 bits exact (the bit lies below the rounding position).
    const auto bitsN = static_cast<long>(mpz_sizeinbase(numerator.get_mpz_t(), 2));
    const auto bitsD = static_cast<long>(mpz_sizeinbase(denominator.get_mpz_t(), 2));
    if (bitsN - bitsD <= -1022) {
        // Below 2^-1021 every double is a multiple of 2^-1074 (fewer than 53
        // bits below 2^-1022): round to that grid once, directly; the
        // multiple is below 2^53 and so a double exactly.
        mpz_class q;
        mpz_class r;
        mpz_class scaled;
        mpz_mul_2exp(scaled.get_mpz_t(), numerator.get_mpz_t(), 1074);
        mpz_fdiv_qr(q.get_mpz_t(), r.get_mpz_t(), scaled.get_mpz_t(), denominator.get_mpz_t());
        const int half = cmp(2 * r, denominator);
        if (half > 0 || (half == 0 && mpz_odd_p(q.get_mpz_t()))) ++q;
        if (sgn(q) == 0) return std::numeric_limits<double>::denorm_min();
        return std::ldexp(mpz_get_d(q.get_mpz_t()), -1074);
    }
    const long shift = 62 - (bitsN - bitsD);
    mpz_class scaled;
    mpz_class q;
    mpz_class r;
    if (shift >= 0) {
        mpz_mul_2exp(scaled.get_mpz_t(), numerator.get_mpz_t(), static_cast<mp_bitcnt_t>(shift));
        mpz_tdiv_qr(q.get_mpz_t(), r.get_mpz_t(), scaled.get_mpz_t(), denominator.get_mpz_t());
    } else {
        mpz_mul_2exp(scaled.get_mpz_t(), denominator.get_mpz_t(), static_cast<mp_bitcnt_t>(-shift));
        mpz_tdiv_qr(q.get_mpz_t(), r.get_mpz_t(), numerator.get_mpz_t(), scaled.get_mpz_t());
    }
    std::uint64_t bits = mpz_get_ui(q.get_mpz_t());
    if (sgn(r) != 0) bits |= 1;
    // bits has 62 or 63 significant bits, so its conversion rounds once.
    const double value = std::ldexp(static_cast<double>(bits), static_cast<int>(-shift));
    if (value == 0.0) return std::numeric_limits<double>::denorm_min();
    return value;
}

std::string DecimalText(const mpz_class& numerator, const mpz_class& denominator, int digits) {
    mpz_class scale;
    mpz_ui_pow_ui(scale.get_mpz_t(), 10, static_cast<unsigned long>(digits));
    mpz_class q;
    mpz_class r;
    mpz_class scaled = numerator * scale;
    mpz_fdiv_qr(q.get_mpz_t(), r.get_mpz_t(), scaled.get_mpz_t(), denominator.get_mpz_t());
    const int half = cmp(2 * r, denominator);
    if (half > 0 || (half == 0 && mpz_odd_p(q.get_mpz_t()))) ++q;
    if (sgn(q) == 0 && sgn(numerator) != 0) q = 1;
    if (q == scale && numerator != denominator) q = scale - 1;

    std::string text = q.get_str();
    if (text.size() <= static_cast<std::size_t>(digits)) {
        text.insert(0, static_cast<std::size_t>(digits) + 1 - text.size(), '0');
    }
    if (digits > 0) text.insert(text.size() - static_cast<std::size_t>(digits), 1, '.');
    return text;
}

}  // namespace brenlow3::probability

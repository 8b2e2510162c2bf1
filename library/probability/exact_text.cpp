#include "exact_text.hpp"

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

namespace brenlow3::probability {

namespace {

static_assert(sizeof(mp_limb_t) == sizeof(std::uint64_t), "a GMP limb must hold 64 bits");

__extension__ using Wide = unsigned __int128;

// The value of `z` (not negative) when it fits 64 bits.
bool Fits64(const mpz_class& z, std::uint64_t& value) {
    const mp_size_t size = mpz_size(z.get_mpz_t());
    if (size > 1) return false;
    value = size == 0 ? 0 : static_cast<std::uint64_t>(mpz_getlimbn(z.get_mpz_t(), 0));
    return true;
}

// Powers of ten up to 10^19, the largest below 2^64.
constexpr int kMaxPower = 19;
constexpr std::array<std::uint64_t, kMaxPower + 1> kPowersOfTen = [] {
    std::array<std::uint64_t, kMaxPower + 1> p{};
    p[0] = 1;
    for (std::size_t i = 1; i < p.size(); ++i) p[i] = p[i - 1] * 10;
    return p;
}();

// The nearest double to n / d for 0 < n <= d < 2^64, as the general case
// below finds it: the quotient scaled to 62 or 63 bits, a nonzero remainder
// folded into its lowest bit. Since n <= d the shift is 62 to 125 and the
// scaled numerator has 62 + (bits of d) <= 126 bits: 128-bit arithmetic
// holds it.
double NearestDouble64(std::uint64_t n, std::uint64_t d) {
    const int bitsN = 64 - __builtin_clzll(n);
    const int bitsD = 64 - __builtin_clzll(d);
    const int shift = 62 - (bitsN - bitsD);
    const Wide scaled = static_cast<Wide>(n) << shift;
    std::uint64_t bits = static_cast<std::uint64_t>(scaled / d);
    if (scaled % d != 0) bits |= 1;
    return std::ldexp(static_cast<double>(bits), -shift);
}

}  // namespace

double NearestDouble(const mpz_class& numerator, const mpz_class& denominator) {
    if (sgn(numerator) == 0) return 0.0;
    std::uint64_t n = 0;
    std::uint64_t d = 0;
    if (Fits64(numerator, n) && Fits64(denominator, d) && n <= d) return NearestDouble64(n, d);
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

void AppendDecimal(std::string& out, const mpz_class& numerator, const mpz_class& denominator, int digits) {
    std::uint64_t n = 0;
    std::uint64_t d = 0;
    if (digits >= 0 && digits <= kMaxPower && Fits64(numerator, n) && Fits64(denominator, d) && d != 0 && n <= d) {
        // The quotient n * 10^digits / d and its remainder in 128 bits: the
        // product is below 2^128 and the quotient at most 10^digits.
        const std::uint64_t scale = kPowersOfTen[static_cast<std::size_t>(digits)];
        const Wide scaled = static_cast<Wide>(n) * scale;
        std::uint64_t q = static_cast<std::uint64_t>(scaled / d);
        const std::uint64_t r = static_cast<std::uint64_t>(scaled % d);
        // Round to nearest, ties to even: compare 2r with d without overflow.
        const bool above = r > d - r;
        const bool tie = r == d - r;
        if (above || (tie && (q & 1) != 0)) ++q;
        if (q == 0 && n != 0) q = 1;
        if (q == scale && n != d) q = scale - 1;
        // The whole part (0 or 1), the point, then `digits` digits.
        char text[kMaxPower + 3];
        char* end = text + sizeof text;
        char* p = end;
        std::uint64_t rest = q;
        for (int i = 0; i < digits; ++i) {
            *--p = static_cast<char>('0' + rest % 10);
            rest /= 10;
        }
        if (digits > 0) *--p = '.';
        *--p = static_cast<char>('0' + rest);
        out.append(p, end);
        return;
    }
    out += DecimalText(numerator, denominator, digits);
}

std::string DecimalText(const mpz_class& numerator, const mpz_class& denominator, int digits) {
    std::uint64_t n = 0;
    std::uint64_t d = 0;
    if (digits >= 0 && digits <= kMaxPower && Fits64(numerator, n) && Fits64(denominator, d) && d != 0 && n <= d) {
        std::string text;
        AppendDecimal(text, numerator, denominator, digits);
        return text;
    }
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

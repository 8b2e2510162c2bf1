#include "exact_text.hpp"
#include "wide_words.hpp"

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
    std::uint64_t bits = LowWordOf(q);
    if (sgn(r) != 0) bits |= 1;
    // bits has 62 or 63 significant bits, so its conversion rounds once.
    const double value = std::ldexp(static_cast<double>(bits), static_cast<int>(-shift));
    if (value == 0.0) return std::numeric_limits<double>::denorm_min();
    return value;
}

namespace {

// The rounded quotient q (round to nearest, ties to even, from `above` and
// `tie`: the remainder above or at half the denominator), kept off 0 and
// 10^digits unless the fraction is exactly 0 or 1, written as text.
void AppendRounded(std::string& out, std::uint64_t q, bool above, bool tie, bool zero, bool one, int digits) {
    const std::uint64_t scale = kPowersOfTen[static_cast<std::size_t>(digits)];
    if (above || (tie && (q & 1) != 0)) ++q;
    if (q == 0 && !zero) q = 1;
    if (q == scale && !one) q = scale - 1;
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
}

// Denominators of up to this many limbs are divided in buffers on the stack.
constexpr mp_size_t kStackLimbs = 64;

// The text of numerator / denominator (0 <= numerator <= denominator) for a
// denominator of 2 .. kStackLimbs limbs, through GMP's limb functions and
// without an allocation. The quotient q of s = numerator * 10^digits is at
// most 10^digits, one limb: it is estimated from the top two limbs of s and
// the top limb of the denominator d, both shifted so that d's top bit is set
// (an estimate at least q and at most q + 2), and brought down to q while
// q * d exceeds s. 2r > d is r > d - r. A numerator above the denominator
// shows in q and r and is left to the general path. False for other sizes.
bool AppendDecimalLimbs(std::string& out, const mpz_class& numerator, const mpz_class& denominator, int digits) {
    const mp_size_t dn = static_cast<mp_size_t>(mpz_size(denominator.get_mpz_t()));
    const mp_size_t nn = static_cast<mp_size_t>(mpz_size(numerator.get_mpz_t()));
    if (dn < 2 || dn > kStackLimbs || nn > dn) return false;
    const mp_limb_t* d = mpz_limbs_read(denominator.get_mpz_t());
    const auto scale = static_cast<mp_limb_t>(kPowersOfTen[static_cast<std::size_t>(digits)]);
    // Only the limbs in use are written and read.
    mp_limb_t scaled[kStackLimbs + 1];  // s, dn + 1 limbs
    mp_limb_t product[kStackLimbs + 1];  // q * d, then r
    mp_limb_t rest[kStackLimbs];
    if (nn > 0) scaled[nn] = mpn_mul_1(scaled, mpz_limbs_read(numerator.get_mpz_t()), nn, scale);
    std::fill(scaled + (nn > 0 ? nn + 1 : 0), scaled + dn + 1, mp_limb_t{0});
    const int shift = __builtin_clzll(d[dn - 1]);
    const auto top = [shift](mp_limb_t high, mp_limb_t low) {
        return shift == 0 ? high : (high << shift) | (low >> (GMP_NUMB_BITS - shift));
    };
    const mp_limb_t dTop = top(d[dn - 1], d[dn - 2]);
    const mp_limb_t sHigh = (shift == 0 ? scaled[dn] : (scaled[dn] << shift) | (scaled[dn - 1] >> (GMP_NUMB_BITS - shift)));
    const mp_limb_t sLow = top(scaled[dn - 1], scaled[dn - 2]);
    mp_limb_t q = ~mp_limb_t{0};
    if (sHigh < dTop) q = static_cast<mp_limb_t>(((static_cast<Wide>(sHigh) << GMP_NUMB_BITS) | sLow) / dTop);
    product[dn] = mpn_mul_1(product, d, dn, q);
    while (mpn_cmp(product, scaled, dn + 1) > 0) {
        --q;
        product[dn] -= mpn_sub_n(product, product, d, dn);
    }
    mpn_sub_n(product, scaled, product, dn + 1);  // r, below d: its top limb 0
    const bool exact = mpn_zero_p(product, dn) != 0;
    if (q > scale || (q == scale && !exact)) return false;  // numerator above the denominator
    mpn_sub_n(rest, d, product, dn);  // d - r, above 0
    const int half = mpn_cmp(product, rest, dn);
    AppendRounded(out, static_cast<std::uint64_t>(q), half > 0, half == 0, nn == 0, q == scale && exact, digits);
    return true;
}

// The text by GMP's integer functions, for any fraction and number of digits.
std::string GeneralText(const mpz_class& numerator, const mpz_class& denominator, int digits) {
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

}  // namespace

void AppendDecimal(std::string& out, const mpz_class& numerator, const mpz_class& denominator, int digits) {
    if (digits >= 0 && digits <= kMaxPower) {
        std::uint64_t n = 0;
        std::uint64_t d = 0;
        if (Fits64(numerator, n) && Fits64(denominator, d) && d != 0 && n <= d) {
            // The quotient n * 10^digits / d and its remainder in 128 bits:
            // the product is below 2^128 and the quotient at most 10^digits.
            const Wide scaled = static_cast<Wide>(n) * kPowersOfTen[static_cast<std::size_t>(digits)];
            const auto q = static_cast<std::uint64_t>(scaled / d);
            const auto r = static_cast<std::uint64_t>(scaled % d);
            AppendRounded(out, q, r > d - r, r == d - r, n == 0, n == d, digits);
            return;
        }
        if (sgn(numerator) >= 0 && AppendDecimalLimbs(out, numerator, denominator, digits)) return;
    }
    out += GeneralText(numerator, denominator, digits);
}

std::string DecimalText(const mpz_class& numerator, const mpz_class& denominator, int digits) {
    // The fast paths take what they can and leave the rest (a numerator
    // above the denominator among them) to the general one.
    if (digits >= 0 && digits <= kMaxPower && sgn(numerator) >= 0 && sgn(denominator) > 0 &&
        mpz_size(denominator.get_mpz_t()) <= static_cast<std::size_t>(kStackLimbs)) {
        std::string text;
        AppendDecimal(text, numerator, denominator, digits);
        return text;
    }
    return GeneralText(numerator, denominator, digits);
}

}  // namespace brenlow3::probability

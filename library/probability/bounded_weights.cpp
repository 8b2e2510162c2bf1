#include "bounded_weights.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

#include "exact_text.hpp"
#include "fast_product.hpp"
#include "wide_words.hpp"

namespace brenlow3::probability {
namespace {

// A polynomial of exact counts: coef[k] counts the placements with low + k mines.
struct Poly {
    std::int64_t low = 0;
    std::vector<mpz_class> coef;
};

std::size_t MaxBits(const std::vector<mpz_class>& a) {
    std::size_t bits = 0;
    for (const mpz_class& x : a) {
        if (sgn(x) != 0) bits = std::max(bits, mpz_sizeinbase(x.get_mpz_t(), 2));
    }
    return bits;
}

std::uint64_t BytesOfBits(double bits) { return static_cast<std::uint64_t>(bits / 8.0) + 64; }

// Products whose factors hold this many bits together go through FLINT
// where it can be had (as CombineOptions::fastProductBits says why).
constexpr double kFastProductBits = 0x1p23;

// The exact product of two polynomials, FLINT for the large ones.
std::vector<mpz_class> Multiply(const std::vector<mpz_class>& a, const std::vector<mpz_class>& b,
                                const ProductCheck& check) {
    const double bits = static_cast<double>(a.size()) * static_cast<double>(MaxBits(a)) +
                        static_cast<double>(b.size()) * static_cast<double>(MaxBits(b));
    if (check) check(BytesOfBits(4.0 * bits));
    if (std::min(a.size(), b.size()) >= 8 && bits >= kFastProductBits && FastProductsAvailable()) {
        return FastProduct(a, b, 0, a.size() + b.size() - 1);
    }
    return MultiplyPolys(a, b);
}

// One level of a balanced product tree: pairs multiplied, an odd one
// carried up.
std::vector<Poly> Above(std::vector<Poly>& level, const ProductCheck& check) {
    std::vector<Poly> next;
    next.reserve((level.size() + 1) / 2);
    for (std::size_t i = 0; i + 1 < level.size(); i += 2) {
        next.push_back({level[i].low + level[i + 1].low, Multiply(level[i].coef, level[i + 1].coef, check)});
    }
    if (level.size() % 2 == 1) next.push_back(std::move(level.back()));
    return next;
}

// The exact product of polynomials along a balanced tree.
Poly ProductOfPolys(std::vector<Poly> level, const ProductCheck& check) {
    if (level.empty()) return Poly{0, {mpz_class(1)}};
    while (level.size() > 1) level = Above(level, check);
    return std::move(level.front());
}

// The binomial coefficients C(n, m), C(n, m - 1), C(n, m - 2), ... one after
// the other (0 for m outside 0..n), each from the one before by their ratio.
class FallingBinomials {
public:
    FallingBinomials(std::int64_t n, std::int64_t m) : n_(n), m_(m) {
        if (m_ >= 0 && m_ <= n_) {
            mpz_bin_uiui(value_.get_mpz_t(), static_cast<unsigned long>(n_), static_cast<unsigned long>(m_));
        }
    }
    const mpz_class& Value() const { return value_; }
    std::int64_t M() const { return m_; }
    void Next() {
        if (m_ > n_) {
            --m_;
            if (m_ == n_) value_ = 1;
            return;
        }
        if (m_ <= 0) {
            --m_;
            value_ = 0;
            return;
        }
        // C(n, m - 1) = C(n, m) * m / (n - m + 1)
        mpz_mul_ui(value_.get_mpz_t(), value_.get_mpz_t(), static_cast<unsigned long>(m_));
        mpz_divexact_ui(value_.get_mpz_t(), value_.get_mpz_t(), static_cast<unsigned long>(n_ - m_ + 1));
        --m_;
    }

private:
    std::int64_t n_;
    std::int64_t m_;
    mpz_class value_;
};

// A vector in fixed point: v[k] times a scale of its own stands for an
// exact value within alpha times that scale (the scales cancel in every
// share, which is a ratio of sums over one part's weights).
struct Fixed {
    std::vector<mpz_class> v;
    double alpha = 0.0;
};

// An upper bound on a non-negative integer as a double.
double Upper(const mpz_class& x) {
    // mpz_get_d truncates: the value is below the double times 1 + 2^-52.
    return mpz_get_d(x.get_mpz_t()) * (1.0 + 0x1p-50) + 1.0;
}

double SumUpper(const std::vector<mpz_class>& v) {
    mpz_class sum;
    for (const mpz_class& x : v) sum += x;
    return Upper(sum);
}

// Cuts `v` (its values within alpha of the exact ones) to `kept` bits below
// its largest number: the values shift down by t bits, floored, and alpha
// becomes alpha / 2^t + 1.
Fixed Cut(std::vector<mpz_class> v, double alpha, std::size_t kept) {
    const std::size_t bits = MaxBits(v);
    Fixed fixed;
    if (bits <= kept) {
        fixed.v = std::move(v);
        fixed.alpha = alpha;
        return fixed;
    }
    const std::size_t shift = bits - kept;
    for (mpz_class& x : v) mpz_fdiv_q_2exp(x.get_mpz_t(), x.get_mpz_t(), shift);
    fixed.v = std::move(v);
    fixed.alpha = std::ldexp(alpha, -static_cast<int>(std::min<std::size_t>(shift, 2000))) * (1.0 + 0x1p-40) + 1.0;
    return fixed;
}

// The powers r^0, r^1, ..., r^(n-1) of r = num / den, each as a mantissa of
// kPowerBits bits and an exponent (value = mantissa * 2^exponent); each is
// within (i + 1) * 2^-(kPowerBits - 2) of r^i, relatively.
constexpr std::size_t kPowerBits = 320;

struct Scaled {
    mpz_class mantissa;
    std::int64_t exponent = 0;
};

std::vector<Scaled> Powers(std::uint64_t num, std::uint64_t den, std::size_t n) {
    std::vector<Scaled> powers(n);
    mpz_class m;
    mpz_setbit(m.get_mpz_t(), kPowerBits - 1);
    std::int64_t e = -static_cast<std::int64_t>(kPowerBits - 1);
    const mpz_class numerator = MpzOf(num);
    const mpz_class denominator = MpzOf(den);
    for (std::size_t i = 0; i < n; ++i) {
        powers[i] = {m, e};
        // m * num / den, floored after 64 more bits, back to kPowerBits bits.
        m *= numerator;
        mpz_mul_2exp(m.get_mpz_t(), m.get_mpz_t(), 64);
        e -= 64;
        mpz_fdiv_q(m.get_mpz_t(), m.get_mpz_t(), denominator.get_mpz_t());
        const std::size_t bits = mpz_sizeinbase(m.get_mpz_t(), 2);
        if (bits > kPowerBits) {
            mpz_fdiv_q_2exp(m.get_mpz_t(), m.get_mpz_t(), bits - kPowerBits);
            e += static_cast<std::int64_t>(bits - kPowerBits);
        } else if (bits < kPowerBits) {
            mpz_mul_2exp(m.get_mpz_t(), m.get_mpz_t(), kPowerBits - bits);
            e -= static_cast<std::int64_t>(kPowerBits - bits);
        }
    }
    return powers;
}

// x times num / den (x a kPowerBits-bit mantissa), floored after 64 more
// bits and brought back to kPowerBits bits: within 2^-(kPowerBits - 2) of
// the exact product, relatively. A num of 0 gives 0.
void MultiplyScaled(Scaled& x, std::uint64_t num, std::uint64_t den) {
    if (num == 0 || sgn(x.mantissa) == 0) {
        x.mantissa = 0;
        return;
    }
    x.mantissa *= MpzOf(num);
    mpz_mul_2exp(x.mantissa.get_mpz_t(), x.mantissa.get_mpz_t(), 64);
    x.exponent -= 64;
    mpz_fdiv_q(x.mantissa.get_mpz_t(), x.mantissa.get_mpz_t(), MpzOf(den).get_mpz_t());
    const std::size_t bits = mpz_sizeinbase(x.mantissa.get_mpz_t(), 2);
    if (bits > kPowerBits) {
        mpz_fdiv_q_2exp(x.mantissa.get_mpz_t(), x.mantissa.get_mpz_t(), bits - kPowerBits);
        x.exponent += static_cast<std::int64_t>(bits - kPowerBits);
    } else if (bits < kPowerBits) {
        mpz_mul_2exp(x.mantissa.get_mpz_t(), x.mantissa.get_mpz_t(), kPowerBits - bits);
        x.exponent -= static_cast<std::int64_t>(kPowerBits - bits);
    }
}

// The relative error of Powers' i-th power, bounded.
double PowerError(std::size_t i) { return std::ldexp(static_cast<double>(i + 1), -static_cast<int>(kPowerBits - 2)); }

// c[i] r^i for every i, put on one scale of `kept` bits below the largest:
// within 1 + eta 2^(kept + 1) of the exact values, with eta the powers'
// relative error and that of cutting the products to kept + 64 bits.
class TiltedVector {
public:
    explicit TiltedVector(std::size_t kept) : kept_(kept) {}

    void Add(const mpz_class& c, const Scaled& power) { Add(Scaled{c, 0}, power); }

    void Add(const Scaled& c, const Scaled& power) {
        Scaled product;
        if (sgn(c.mantissa) != 0) {
            product.mantissa = c.mantissa * power.mantissa;
            product.exponent = c.exponent + power.exponent;
            const std::size_t bits = mpz_sizeinbase(product.mantissa.get_mpz_t(), 2);
            if (bits > kept_ + 64) {
                mpz_fdiv_q_2exp(product.mantissa.get_mpz_t(), product.mantissa.get_mpz_t(), bits - kept_ - 64);
                product.exponent += static_cast<std::int64_t>(bits - kept_ - 64);
            }
            top_ = std::max(top_, product.exponent + static_cast<std::int64_t>(
                                                         mpz_sizeinbase(product.mantissa.get_mpz_t(), 2)));
            any_ = true;
        }
        values_.push_back(std::move(product));
    }

    // The vector in fixed point, `eta` the relative error of the powers used.
    Fixed Take(double eta) {
        Fixed fixed;
        fixed.v.resize(values_.size());
        const std::int64_t scale = top_ - static_cast<std::int64_t>(kept_);
        for (std::size_t i = 0; i < values_.size(); ++i) {
            Scaled& x = values_[i];
            if (!any_ || sgn(x.mantissa) == 0) continue;
            const std::int64_t shift = x.exponent - scale;
            if (shift >= 0) {
                mpz_mul_2exp(fixed.v[i].get_mpz_t(), x.mantissa.get_mpz_t(), static_cast<mp_bitcnt_t>(shift));
            } else if (-shift < static_cast<std::int64_t>(mpz_sizeinbase(x.mantissa.get_mpz_t(), 2))) {
                mpz_fdiv_q_2exp(fixed.v[i].get_mpz_t(), x.mantissa.get_mpz_t(), static_cast<mp_bitcnt_t>(-shift));
            }
        }
        const double relative = eta + std::ldexp(1.0, -static_cast<int>(kept_ + 62));
        fixed.alpha = (1.0 + relative * std::ldexp(1.0, static_cast<int>(kept_ + 1))) * (1.0 + 0x1p-40);
        values_.clear();
        return fixed;
    }

private:
    std::size_t kept_;
    std::vector<Scaled> values_;
    std::int64_t top_ = 0;
    bool any_ = false;
};

// Each number of `coef` cut to its own top `bits` bits (value = mantissa *
// 2^exponent, within 2^-(bits - 1) of the exact one, relatively).
std::vector<Scaled> Rounded(std::vector<mpz_class> coef, std::size_t bits) {
    std::vector<Scaled> rounded(coef.size());
    for (std::size_t i = 0; i < coef.size(); ++i) {
        mpz_class& x = coef[i];
        const std::size_t size = sgn(x) == 0 ? 0 : mpz_sizeinbase(x.get_mpz_t(), 2);
        if (size > bits) {
            mpz_fdiv_q_2exp(x.get_mpz_t(), x.get_mpz_t(), size - bits);
            rounded[i].exponent = static_cast<std::int64_t>(size - bits);
        }
        rounded[i].mantissa = std::move(x);
    }
    return rounded;
}

// The weights of a child from its parent's and its sibling's: weight x is
// the sum over j of parent[x + j] times sibling[j], for the child's
// `length` mine counts. The error of each is within alpha_parent times the
// sibling's sum, alpha_sibling times the parent's, and their product times
// the sibling's length.
Fixed ChildWeights(const Fixed& parent, const Fixed& sibling, std::size_t length, std::size_t kept,
                   const ProductCheck& check) {
    const std::vector<mpz_class> reversed(sibling.v.rbegin(), sibling.v.rend());
    if (check) {
        check(BytesOfBits(4.0 * (static_cast<double>(parent.v.size()) * static_cast<double>(MaxBits(parent.v)) +
                                 static_cast<double>(reversed.size()) * static_cast<double>(MaxBits(reversed)))));
    }
    std::vector<mpz_class> product = MultiplyPolys(parent.v, reversed);
    std::vector<mpz_class> weights(length);
    for (std::size_t x = 0; x < length; ++x) {
        const std::size_t at = x + sibling.v.size() - 1;
        if (at < product.size()) weights[x] = std::move(product[at]);
    }
    const double alpha = (parent.alpha * (SumUpper(sibling.v) + static_cast<double>(sibling.v.size()) * sibling.alpha) +
                          sibling.alpha * SumUpper(parent.v)) *
                         (1.0 + 0x1p-40);
    return Cut(std::move(weights), alpha, kept);
}

// The share of one variable: numerator n and denominator d, each within
// errorN and errorD of the exact ones (on one scale); `zero` and `one` say
// whether its counts make it exactly 0 or 1.
BoundedShare Decide(const mpz_class& n, const mpz_class& errorN, const mpz_class& d, const mpz_class& errorD,
                    bool zero, bool one) {
    BoundedShare share;
    if (zero) {
        share.kind = BoundedShare::Kind::Zero;
        return share;
    }
    if (one) {
        share.kind = BoundedShare::Kind::One;
        return share;
    }
    const mpz_class lowN = n - errorN;
    const mpz_class lowD = d + errorD;
    const mpz_class highN = n + errorN;
    const mpz_class highD = d - errorD;
    if (sgn(lowN) <= 0 || sgn(highD) <= 0 || highN >= highD) return share;  // 0 or 1 not ruled out
    const std::string lowText = DecimalText(lowN, lowD, 6);
    const std::string highText = DecimalText(highN, highD, 6);
    const double lowNearest = NearestDouble(lowN, lowD);
    const double highNearest = NearestDouble(highN, highD);
    if (lowText != highText || lowNearest != highNearest || lowText.size() != share.text.size()) return share;
    share.kind = BoundedShare::Kind::Decided;
    share.nearest = lowNearest;
    share.low = std::nextafter(lowNearest, 0.0);
    share.high = std::nextafter(highNearest, 1.0);
    std::copy(lowText.begin(), lowText.end(), share.text.begin());
    return share;
}

mpz_class CeilingOf(double x) {
    mpz_class z;
    mpz_set_d(z.get_mpz_t(), std::ceil(x * (1.0 + 0x1p-40)) + 1.0);
    return z;
}

// The shares of one part's variables from its weights: its counts and the
// mined counts tilted by the powers, on one scale.
std::vector<BoundedShare> SharesOfPart(const PartCounts& part, const Fixed& weights, const std::vector<Scaled>& powers,
                                       std::size_t kept) {
    const std::size_t n = part.total.coef.size();
    TiltedVector tilted(kept);
    for (std::size_t k = 0; k < n; ++k) tilted.Add(part.total.coef[k], powers[k]);
    for (const MinePoly& mined : part.mined) {
        const auto shift = static_cast<std::size_t>(mined.offset - part.total.offset);
        for (std::size_t j = 0; j < mined.coef.size(); ++j) tilted.Add(mined.coef[j], powers[shift + j]);
    }
    const Fixed counts = tilted.Take(PowerError(n));
    const double sumWeights = SumUpper(weights.v);
    // |sum c w - exact| <= alpha_c sum w + alpha_w sum c + length alpha_c alpha_w
    const auto errorOf = [&](const mpz_class& sumCounts, std::size_t length) {
        return CeilingOf((counts.alpha * sumWeights + weights.alpha * Upper(sumCounts) +
                          static_cast<double>(length) * counts.alpha * weights.alpha) *
                         (1.0 + 0x1p-40));
    };
    mpz_class d;
    mpz_class sumTotal;
    for (std::size_t k = 0; k < n; ++k) {
        mpz_addmul(d.get_mpz_t(), counts.v[k].get_mpz_t(), weights.v[k].get_mpz_t());
        sumTotal += counts.v[k];
    }
    const mpz_class errorD = errorOf(sumTotal, n);
    std::vector<BoundedShare> shares;
    shares.reserve(part.mined.size());
    std::size_t at = n;
    for (const MinePoly& mined : part.mined) {
        const auto shift = static_cast<std::size_t>(mined.offset - part.total.offset);
        bool zero = true;
        for (const mpz_class& x : mined.coef) zero = zero && sgn(x) == 0;
        const bool one = mined.offset == part.total.offset && mined.coef == part.total.coef;
        mpz_class num;
        mpz_class sumMined;
        for (std::size_t j = 0; j < mined.coef.size(); ++j, ++at) {
            mpz_addmul(num.get_mpz_t(), counts.v[at].get_mpz_t(), weights.v[shift + j].get_mpz_t());
            sumMined += counts.v[at];
        }
        shares.push_back(Decide(num, errorOf(sumMined, mined.coef.size()), d, errorD, zero, one));
    }
    return shares;
}

// The sums over k of coef[k] C(F, m) and of coef[k] C(F, m) m, m = first - k
// (terms with m outside 0..F are 0), added to `sum` and `minedSum`; the k
// of the largest term (roughly: by its logarithm). In blocks of
// consecutive m the binomial coefficients are those of the block's first
// times small ratios: each block makes one product of large numbers and
// the rest by numbers of a few limbs.
std::size_t SumWithBinomials(const std::vector<mpz_class>& coef, std::int64_t freeCells, std::int64_t first,
                             mpz_class& sum, mpz_class& minedSum, const ProductCheck& check) {
    constexpr std::size_t kBlock = 64;
    const auto n = static_cast<std::int64_t>(coef.size());
    const std::int64_t from = std::max<std::int64_t>(0, first - freeCells);  // m <= F
    const std::int64_t to = std::min<std::int64_t>(n, first + 1);           // m >= 0
    std::size_t largest = static_cast<std::size_t>(std::clamp<std::int64_t>(from, 0, n - 1));
    if (from >= to) return largest;
    FallingBinomials binomial(freeCells, first - from);
    double bestLog = -std::numeric_limits<double>::infinity();
    std::vector<mpz_class> multiplier(kBlock);
    std::vector<mpz_class> suffix(kBlock + 1);
    mpz_class blockSum;
    mpz_class blockMined;
    mpz_class term;
    for (std::int64_t k0 = from; k0 < to; k0 += static_cast<std::int64_t>(kBlock)) {
        if (check) check(0);
        const auto length = static_cast<std::size_t>(std::min<std::int64_t>(kBlock, to - k0));
        // C(F, m0 - i) = C(F, m0) P_i / Q_i, P_i the product of m0 - t and
        // Q_i of F - m0 + t + 1 for t < i; over the common Q_(length-1):
        // multiplier i = P_i * (Q_(length-1) / Q_i).
        const std::int64_t m0 = first - k0;
        suffix[length - 1] = 1;
        for (std::size_t i = length - 1; i-- > 0;) {
            suffix[i] = suffix[i + 1] * MpzOf(static_cast<std::uint64_t>(freeCells - (m0 - static_cast<std::int64_t>(i)) + 1));
        }
        mpz_class prefix(1);
        blockSum = 0;
        blockMined = 0;
        for (std::size_t i = 0; i < length; ++i) {
            const std::int64_t m = m0 - static_cast<std::int64_t>(i);
            multiplier[i] = prefix * suffix[i];
            mpz_mul(term.get_mpz_t(), coef[static_cast<std::size_t>(k0) + i].get_mpz_t(), multiplier[i].get_mpz_t());
            blockSum += term;
            mpz_addmul_ui(blockMined.get_mpz_t(), term.get_mpz_t(), static_cast<unsigned long>(m));
            prefix *= MpzOf(static_cast<std::uint64_t>(m));
        }
        const mpz_class& start = binomial.Value();
        mpz_mul(blockSum.get_mpz_t(), blockSum.get_mpz_t(), start.get_mpz_t());
        mpz_divexact(blockSum.get_mpz_t(), blockSum.get_mpz_t(), suffix[0].get_mpz_t());
        mpz_mul(blockMined.get_mpz_t(), blockMined.get_mpz_t(), start.get_mpz_t());
        mpz_divexact(blockMined.get_mpz_t(), blockMined.get_mpz_t(), suffix[0].get_mpz_t());
        sum += blockSum;
        minedSum += blockMined;
        // The largest term, by logarithms: log C(F, m) from the block's
        // first and the ratios.
        long startExponent = 0;
        double logWays = std::log2(mpz_get_d_2exp(&startExponent, start.get_mpz_t())) + static_cast<double>(startExponent);
        for (std::size_t i = 0; i < length; ++i) {
            const std::int64_t m = m0 - static_cast<std::int64_t>(i);
            const mpz_class& c = coef[static_cast<std::size_t>(k0) + i];
            if (sgn(c) != 0) {
                long e = 0;
                const double log = std::log2(mpz_get_d_2exp(&e, c.get_mpz_t())) + static_cast<double>(e) + logWays;
                if (log > bestLog) {
                    bestLog = log;
                    largest = static_cast<std::size_t>(k0) + i;
                }
            }
            if (m > 0) logWays += std::log2(static_cast<double>(m) / static_cast<double>(freeCells - m + 1));
        }
        for (std::size_t i = 0; i < length; ++i) binomial.Next();
    }
    return largest;
}

}  // namespace

double ExactWeightBits(const std::vector<const PartCounts*>& parts, std::int64_t freeCells, std::int64_t) {
    double length = 1.0;
    double bits = static_cast<double>(freeCells);
    for (const PartCounts* part : parts) {
        length += static_cast<double>(part->total.coef.size()) - 1.0;
        bits += static_cast<double>(MaxBits(part->total.coef));
    }
    return length * bits;
}

BoundedCombined CombineWithBounds(const std::vector<const PartCounts*>& parts, std::int64_t freeCells,
                                  std::int64_t mines, const BoundedOptions& options) {
    BoundedCombined combined;
    const std::size_t kept = std::clamp<std::size_t>(options.keptBits, 64, 320);
    std::int64_t least = 0;
    std::int64_t most = freeCells;
    std::vector<Poly> level;
    std::vector<mpz_class> contents;
    level.reserve(parts.size());
    for (const PartCounts* part : parts) {
        least += part->total.offset;
        most += part->total.offset + static_cast<std::int64_t>(part->total.coef.size()) - 1;
        // Each part's counts divided by the factor they share (the weights
        // of the others only change by a factor; the count is multiplied
        // back): smaller numbers all the way up.
        Poly node{part->total.offset, part->total.coef};
        mpz_class content;
        for (const mpz_class& x : node.coef) mpz_gcd(content.get_mpz_t(), content.get_mpz_t(), x.get_mpz_t());
        if (content > 1) {
            for (mpz_class& x : node.coef) mpz_divexact(x.get_mpz_t(), x.get_mpz_t(), content.get_mpz_t());
            contents.push_back(std::move(content));
        }
        level.push_back(std::move(node));
    }
    if (mines < least || mines > most) return combined;
    if (level.empty()) level.push_back({0, {mpz_class(1)}});

    // The way up, exact; each level is kept for the way down only with its
    // numbers rounded to kept + 64 bits each.
    const std::size_t roundedBits = kept + 64;
    std::vector<std::vector<std::vector<Scaled>>> levels;
    while (level.size() > 1) {
        std::vector<Poly> next = Above(level, options.check);
        std::vector<std::vector<Scaled>> rounded;
        rounded.reserve(level.size());
        for (Poly& node : level) rounded.push_back(Rounded(std::move(node.coef), roundedBits));
        levels.push_back(std::move(rounded));
        level = std::move(next);
    }
    const Poly root = std::move(level.front());
    level.clear();

    // The root's coefficient k has root.low + k mines; the free cells take
    // the rest, C(freeCells, m) ways with m = mines - root.low - k, and one
    // given free cell is a mine in C(freeCells - 1, m - 1) = C(freeCells, m)
    // m / freeCells of them. The largest term marks where the placements lie.
    const std::int64_t first = mines - root.low;
    mpz_class minedTimesFree;
    const std::size_t largest = SumWithBinomials(root.coef, freeCells, first, combined.total, minedTimesFree,
                                                 options.check);
    {
        const mpz_class shared = ProductOf(std::move(contents));
        combined.total *= shared;
        minedTimesFree *= shared;
    }
    if (freeCells > 0) {
        mpz_divexact_ui(combined.freeMined.get_mpz_t(), minedTimesFree.get_mpz_t(), static_cast<unsigned long>(freeCells));
    }
    if (sgn(combined.total) == 0 || parts.empty()) return combined;

    // Every vector of the way down is tilted by r per mine, r the ratio of
    // the free cells' ways at the largest term, C(F, m - 1) / C(F, m) =
    // m / (F - m + 1): the counts by r^i, the weights by r^-i. Products and
    // sums keep their form (the powers of r cancel), each share is the same
    // ratio, and the numbers that matter, around the largest term, are the
    // largest of each vector rather than far in its tail.
    const std::int64_t at = std::max<std::int64_t>(1, first - static_cast<std::int64_t>(largest));
    const auto up = static_cast<std::uint64_t>(at);
    const auto down = static_cast<std::uint64_t>(std::max<std::int64_t>(1, freeCells - at + 1));
    const std::vector<Scaled> powers = Powers(up, down, root.coef.size());
    // The root's weights C(F, m_k) r^-k, up to a factor: 1 at the largest
    // term, each next one by the ratio of the binomial coefficients over r.
    Fixed rootWeights;
    {
        std::vector<Scaled> tilted(root.coef.size());
        Scaled one;
        mpz_setbit(one.mantissa.get_mpz_t(), kPowerBits - 1);
        one.exponent = -static_cast<std::int64_t>(kPowerBits - 1);
        tilted[largest] = one;
        for (std::size_t k = largest; k + 1 < root.coef.size(); ++k) {
            const std::int64_t m = first - static_cast<std::int64_t>(k);  // C(F, m - 1) / C(F, m) = m / (F - m + 1)
            tilted[k + 1] = tilted[k];
            MultiplyScaled(tilted[k + 1], static_cast<std::uint64_t>(std::max<std::int64_t>(m, 0)) * down,
                           static_cast<std::uint64_t>(freeCells - m + 1) * up);
        }
        for (std::size_t k = largest; k-- > 0;) {
            const std::int64_t m = first - static_cast<std::int64_t>(k);  // C(F, m) / C(F, m - 1) = (F - m + 1) / m
            tilted[k] = tilted[k + 1];
            MultiplyScaled(tilted[k], static_cast<std::uint64_t>(std::max<std::int64_t>(freeCells - m + 1, 0)) * up,
                           static_cast<std::uint64_t>(m) * down);
        }
        TiltedVector vector(kept);
        const mpz_class unit(1);
        for (const Scaled& x : tilted) vector.Add(unit, x);
        rootWeights = vector.Take(PowerError(root.coef.size()));
    }
    std::vector<std::vector<Fixed>> cutLevels;
    for (std::vector<std::vector<Scaled>>& nodes : levels) {
        std::vector<Fixed> cut;
        cut.reserve(nodes.size());
        for (std::vector<Scaled>& node : nodes) {
            if (options.check) options.check(0);
            TiltedVector tilted(kept);
            for (std::size_t i = 0; i < node.size(); ++i) tilted.Add(node[i], powers[i]);
            cut.push_back(tilted.Take(PowerError(node.size()) + std::ldexp(1.0, -static_cast<int>(roundedBits - 1))));
            std::vector<Scaled>().swap(node);
        }
        cutLevels.push_back(std::move(cut));
    }
    levels.clear();

    // The way down, in fixed point: each level's weights from the one above.
    std::vector<Fixed> weights;
    weights.push_back(std::move(rootWeights));
    for (std::size_t l = cutLevels.size(); l-- > 0;) {
        const std::vector<Fixed>& below = cutLevels[l];
        std::vector<Fixed> next(below.size());
        for (std::size_t i = 0; i + 1 < below.size(); i += 2) {
            const Fixed& parent = weights[i / 2];
            next[i] = ChildWeights(parent, below[i + 1], below[i].v.size(), kept, options.check);
            next[i + 1] = ChildWeights(parent, below[i], below[i + 1].v.size(), kept, options.check);
        }
        if (below.size() % 2 == 1) next.back() = std::move(weights.back());
        weights = std::move(next);
        std::vector<Fixed>().swap(cutLevels[l]);
    }

    // Each part's shares from its weights.
    combined.shares.resize(parts.size());
    for (std::size_t p = 0; p < parts.size(); ++p) {
        if (options.check && p % 256 == 0) options.check(0);
        combined.shares[p] = SharesOfPart(*parts[p], weights[p], powers, kept);
    }
    return combined;
}

ExactPartShares ExactSharesOfPart(const std::vector<const PartCounts*>& parts, std::size_t p,
                                  std::int64_t freeCells, std::int64_t mines, const ProductCheck& check) {
    std::vector<Poly> others;
    for (std::size_t q = 0; q < parts.size(); ++q) {
        if (q != p) others.push_back({parts[q]->total.offset, parts[q]->total.coef});
    }
    const Poly rest = ProductOfPolys(std::move(others), check);
    const PartCounts& part = *parts[p];
    // Weight k: the placements of everything else with the mines that
    // part.total.offset + k leaves.
    std::vector<mpz_class> weights(part.total.coef.size());
    mpz_class term;
    for (std::size_t k = 0; k < weights.size(); ++k) {
        FallingBinomials binomial(freeCells,
                                  mines - part.total.offset - static_cast<std::int64_t>(k) - rest.low);
        for (std::size_t j = 0; j < rest.coef.size() && binomial.M() >= 0; ++j, binomial.Next()) {
            if (j % 64 == 0 && check) check(0);
            if (sgn(binomial.Value()) == 0) continue;
            mpz_addmul(weights[k].get_mpz_t(), rest.coef[j].get_mpz_t(), binomial.Value().get_mpz_t());
        }
    }
    ExactPartShares shares;
    for (std::size_t k = 0; k < weights.size(); ++k) {
        mpz_addmul(shares.denominator.get_mpz_t(), part.total.coef[k].get_mpz_t(), weights[k].get_mpz_t());
    }
    shares.numerators.resize(part.mined.size());
    for (std::size_t v = 0; v < part.mined.size(); ++v) {
        const MinePoly& mined = part.mined[v];
        const auto shift = static_cast<std::size_t>(mined.offset - part.total.offset);
        for (std::size_t j = 0; j < mined.coef.size(); ++j) {
            mpz_addmul(shares.numerators[v].get_mpz_t(), mined.coef[j].get_mpz_t(), weights[shift + j].get_mpz_t());
        }
    }
    return shares;
}

ExactPartShares TotalModel::ExactShares(std::size_t p) const {
    std::vector<const PartCounts*> pointers;
    pointers.reserve(parts.size());
    for (const PartCounts& part : parts) pointers.push_back(&part);
    return ExactSharesOfPart(pointers, p, freeCells, mines);
}

std::vector<ExactPartShares> TotalModel::AllExactShares() const {
    std::vector<const MinePoly*> totals;
    totals.reserve(parts.size());
    for (const PartCounts& part : parts) totals.push_back(&part.total);
    CombineOptions options;
    options.commonFactorOut = true;
    Combined combined = CombineWithTotal(totals, freeCells, mines, options);
    std::vector<ExactPartShares> all(parts.size());
    for (std::size_t p = 0; p < parts.size(); ++p) {
        const PartCounts& part = parts[p];
        all[p].denominator = combined.denominator;
        all[p].numerators.resize(part.mined.size());
        for (std::size_t v = 0; v < part.mined.size(); ++v) {
            const MinePoly& mined = part.mined[v];
            const auto shift = static_cast<std::size_t>(mined.offset - part.total.offset);
            for (std::size_t j = 0; j < mined.coef.size(); ++j) {
                mpz_addmul(all[p].numerators[v].get_mpz_t(), mined.coef[j].get_mpz_t(),
                           combined.weights[p][shift + j].get_mpz_t());
            }
        }
    }
    return all;
}

}  // namespace brenlow3::probability

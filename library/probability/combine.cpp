#include "combine.hpp"

#include <algorithm>
#include <utility>

namespace brenlow3::probability {
namespace {

std::size_t MaxBits(const std::vector<mpz_class>& a) {
    std::size_t bits = 0;
    for (const mpz_class& x : a) {
        if (sgn(x) != 0) bits = std::max(bits, mpz_sizeinbase(x.get_mpz_t(), 2));
    }
    return bits;
}

// Packs the coefficients into one number, `limbs` limbs apart.
void Pack(const std::vector<mpz_class>& a, std::size_t limbs, mpz_class& packed) {
    const std::size_t total = a.size() * limbs;
    mp_limb_t* out = mpz_limbs_write(packed.get_mpz_t(), static_cast<mp_size_t>(total));
    std::fill(out, out + total, mp_limb_t{0});
    for (std::size_t i = 0; i < a.size(); ++i) {
        const std::size_t size = mpz_size(a[i].get_mpz_t());
        const mp_limb_t* in = mpz_limbs_read(a[i].get_mpz_t());
        std::copy(in, in + size, out + i * limbs);
    }
    mpz_limbs_finish(packed.get_mpz_t(), static_cast<mp_size_t>(total));
}

// The binomial coefficients C(n, m) for m = first, first + 1, ..., last
// (0 outside 0..n), one after the other by their ratio.
std::vector<mpz_class> BinomialRun(std::int64_t n, std::int64_t first, std::int64_t last) {
    std::vector<mpz_class> run(static_cast<std::size_t>(std::max<std::int64_t>(0, last - first + 1)));
    if (n < 0) return run;
    const std::int64_t from = std::max<std::int64_t>(first, 0);
    const std::int64_t to = std::min<std::int64_t>(last, n);
    if (from > to) return run;
    mpz_class value;
    mpz_bin_uiui(value.get_mpz_t(), static_cast<unsigned long>(n), static_cast<unsigned long>(from));
    for (std::int64_t m = from;; ++m) {
        run[static_cast<std::size_t>(m - first)] = value;
        if (m == to) break;
        mpz_mul_ui(value.get_mpz_t(), value.get_mpz_t(), static_cast<unsigned long>(n - m));
        mpz_divexact_ui(value.get_mpz_t(), value.get_mpz_t(), static_cast<unsigned long>(m + 1));
    }
    return run;
}

// r[i] = sum over j of d[i + j] * b[j], for i below `length`.
std::vector<mpz_class> Correlate(const std::vector<mpz_class>& d, const std::vector<mpz_class>& b,
                                 std::size_t length) {
    std::vector<mpz_class> reversed(b.rbegin(), b.rend());
    std::vector<mpz_class> product = MultiplyPolys(d, reversed);
    std::vector<mpz_class> r(length);
    for (std::size_t i = 0; i < length; ++i) {
        const std::size_t k = i + b.size() - 1;
        if (k < product.size()) r[i] = std::move(product[k]);
    }
    return r;
}

}  // namespace

mpz_class ProductOf(std::vector<mpz_class> factors) {
    if (factors.empty()) return 1;
    while (factors.size() > 1) {
        std::size_t out = 0;
        for (std::size_t i = 0; i + 1 < factors.size(); i += 2) {
            mpz_mul(factors[out].get_mpz_t(), factors[i].get_mpz_t(), factors[i + 1].get_mpz_t());
            ++out;
        }
        if (factors.size() % 2 == 1) factors[out++] = std::move(factors.back());
        factors.resize(out);
    }
    return factors.front();
}

void SmallFactors::Multiply(std::uint64_t factor) {
    std::uint64_t product = 0;
    if (__builtin_mul_overflow(word_, factor, &product)) {
        big_.emplace_back(static_cast<unsigned long>(word_));
        word_ = factor;
    } else {
        word_ = product;
    }
}

mpz_class SmallFactors::Product() {
    big_.emplace_back(static_cast<unsigned long>(word_));
    word_ = 1;
    mpz_class product = ProductOf(std::move(big_));
    big_.clear();
    return product;
}

std::vector<mpz_class> MultiplyPolysPlainly(const std::vector<mpz_class>& a, const std::vector<mpz_class>& b) {
    if (a.empty() || b.empty()) return {};
    std::vector<mpz_class> c(a.size() + b.size() - 1);
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (sgn(a[i]) == 0) continue;
        for (std::size_t j = 0; j < b.size(); ++j) {
            mpz_addmul(c[i + j].get_mpz_t(), a[i].get_mpz_t(), b[j].get_mpz_t());
        }
    }
    return c;
}

std::vector<mpz_class> MultiplyPolys(const std::vector<mpz_class>& a, const std::vector<mpz_class>& b) {
    if (a.empty() || b.empty()) return {};
    if (std::min(a.size(), b.size()) < 8) return MultiplyPolysPlainly(a, b);
    // Every coefficient of the product is below 2^slotBits, so packed `limbs`
    // limbs apart the products of the packed numbers do not overlap.
    std::size_t lengthBits = 0;
    for (std::size_t n = std::min(a.size(), b.size()); n > 0; n >>= 1) ++lengthBits;
    const std::size_t slotBits = MaxBits(a) + MaxBits(b) + lengthBits + 1;
    const std::size_t limbs = (slotBits + GMP_NUMB_BITS - 1) / GMP_NUMB_BITS;
    mpz_class packedA;
    mpz_class packedB;
    Pack(a, limbs, packedA);
    Pack(b, limbs, packedB);
    mpz_class product;
    mpz_mul(product.get_mpz_t(), packedA.get_mpz_t(), packedB.get_mpz_t());

    std::vector<mpz_class> c(a.size() + b.size() - 1);
    const std::size_t size = mpz_size(product.get_mpz_t());
    const mp_limb_t* limbsOf = mpz_limbs_read(product.get_mpz_t());
    for (std::size_t k = 0; k < c.size(); ++k) {
        const std::size_t begin = k * limbs;
        if (begin >= size) break;
        std::size_t count = std::min(limbs, size - begin);
        while (count > 0 && limbsOf[begin + count - 1] == 0) --count;
        if (count == 0) continue;
        mp_limb_t* out = mpz_limbs_write(c[k].get_mpz_t(), static_cast<mp_size_t>(count));
        std::copy(limbsOf + begin, limbsOf + begin + count, out);
        mpz_limbs_finish(c[k].get_mpz_t(), static_cast<mp_size_t>(count));
    }
    return c;
}

Combined CombineWithTotal(const std::vector<const MinePoly*>& parts, std::int64_t freeCells, std::int64_t mines,
                          WorkGuard* guard) {
    WorkGuard unlimited;
    WorkGuard& work = guard != nullptr ? *guard : unlimited;
    auto charge = [&work](const std::vector<mpz_class>& coef) {  // kept until the count ends
        work.CheckNow();
        work.Acquire(BytesOf(coef));
    };
    // The tree, level by level: level 0 holds the parts, the last the product.
    struct Node {
        std::int64_t offset = 0;
        std::vector<mpz_class> coef;
    };
    std::vector<std::vector<Node>> levels(1);
    for (const MinePoly* part : parts) levels[0].push_back(Node{part->offset, part->coef});
    if (levels[0].empty()) levels[0].push_back(Node{0, {mpz_class(1)}});
    while (levels.back().size() > 1) {
        const std::vector<Node>& below = levels.back();
        std::vector<Node> above;
        for (std::size_t i = 0; i + 1 < below.size(); i += 2) {
            above.push_back(Node{below[i].offset + below[i + 1].offset, MultiplyPolys(below[i].coef, below[i + 1].coef)});
            charge(above.back().coef);
        }
        if (below.size() % 2 == 1) above.push_back(below.back());
        levels.push_back(std::move(above));
    }

    Combined combined;
    const Node& root = levels.back().front();
    const auto length = static_cast<std::int64_t>(root.coef.size());
    // Coefficient k of the root has root.offset + k mines; the free cells take
    // the rest: C(freeCells, mines - offset - k), listed from k = length - 1 down.
    const std::int64_t most = mines - root.offset;
    std::vector<mpz_class> run = BinomialRun(freeCells, most - length + 1, most);
    std::vector<mpz_class> dual(static_cast<std::size_t>(length));
    for (std::int64_t k = 0; k < length; ++k) {
        dual[static_cast<std::size_t>(k)] = std::move(run[static_cast<std::size_t>(length - 1 - k)]);
        mpz_addmul(combined.total.get_mpz_t(), root.coef[static_cast<std::size_t>(k)].get_mpz_t(),
                   dual[static_cast<std::size_t>(k)].get_mpz_t());
    }
    if (freeCells > 0) {
        std::vector<mpz_class> freeRun = BinomialRun(freeCells - 1, most - length, most - 1);
        for (std::int64_t k = 0; k < length; ++k) {
            mpz_addmul(combined.freeMined.get_mpz_t(), root.coef[static_cast<std::size_t>(k)].get_mpz_t(),
                       freeRun[static_cast<std::size_t>(length - 1 - k)].get_mpz_t());
        }
    }
    if (parts.empty()) return combined;

    // Down the tree: a child's weights are its parent's, correlated with its sibling.
    std::vector<std::vector<mpz_class>> duals{std::move(dual)};
    for (std::size_t level = levels.size() - 1; level-- > 0;) {
        const std::vector<Node>& below = levels[level];
        std::vector<std::vector<mpz_class>> next(below.size());
        for (std::size_t i = 0; i + 1 < below.size(); i += 2) {
            const std::vector<mpz_class>& parent = duals[i / 2];
            next[i] = Correlate(parent, below[i + 1].coef, below[i].coef.size());
            next[i + 1] = Correlate(parent, below[i].coef, below[i + 1].coef.size());
            charge(next[i]);
            charge(next[i + 1]);
        }
        if (below.size() % 2 == 1) next.back() = std::move(duals.back());
        duals = std::move(next);
    }
    combined.weights = std::move(duals);
    return combined;
}

}  // namespace brenlow3::probability

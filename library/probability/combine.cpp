#include "combine.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <tuple>
#include <utility>

#include "fast_product.hpp"
#include "wide_words.hpp"

namespace brenlow3::probability {
namespace {

std::size_t MaxBits(const std::vector<mpz_class>& a) {
    std::size_t bits = 0;
    for (const mpz_class& x : a) {
        if (sgn(x) != 0) bits = std::max(bits, mpz_sizeinbase(x.get_mpz_t(), 2));
    }
    return bits;
}

// Writes the coefficients into `out`, `limbs` limbs apart, the first (or,
// reversed, the last) in the lowest limbs; of each coefficient only the
// `count` limbs from limb `from` on (all of it by default). `out` holds
// a.size() * limbs limbs, all 0.
void PackInto(mp_limb_t* out, const std::vector<mpz_class>& a, std::size_t limbs, bool reversed,
              std::size_t from = 0, std::size_t count = SIZE_MAX) {
    for (std::size_t i = 0; i < a.size(); ++i) {
        const mpz_class& x = a[reversed ? a.size() - 1 - i : i];
        const std::size_t size = mpz_size(x.get_mpz_t());
        if (size <= from) continue;
        const mp_limb_t* in = mpz_limbs_read(x.get_mpz_t()) + from;
        std::copy(in, in + std::min(size - from, count), out + i * limbs);
    }
}

// The coefficients packed into one number (as PackInto lays them out).
void Pack(const std::vector<mpz_class>& a, std::size_t limbs, mpz_class& packed,
          bool reversed = false, std::size_t from = 0, std::size_t count = SIZE_MAX) {
    const std::size_t total = a.size() * limbs;
    mp_limb_t* out = mpz_limbs_write(packed.get_mpz_t(), static_cast<mp_size_t>(total));
    std::fill(out, out + total, mp_limb_t{0});
    PackInto(out, a, limbs, reversed, from, count);
    mpz_limbs_finish(packed.get_mpz_t(), static_cast<mp_size_t>(total));
}

// Slots first, first + 1, ..., first + count - 1 of a packed product, `limbs`
// limbs each (a slot below 0 or past the end is 0).
std::vector<mpz_class> Unpack(const mpz_class& product, std::size_t limbs, std::int64_t first,
                              std::size_t count) {
    std::vector<mpz_class> c(count);
    const std::size_t size = mpz_size(product.get_mpz_t());
    const mp_limb_t* limbsOf = mpz_limbs_read(product.get_mpz_t());
    for (std::size_t k = 0; k < count; ++k) {
        const std::int64_t slot = first + static_cast<std::int64_t>(k);
        if (slot < 0) continue;
        const std::size_t begin = static_cast<std::size_t>(slot) * limbs;
        if (begin >= size) break;
        std::size_t n = std::min(limbs, size - begin);
        while (n > 0 && limbsOf[begin + n - 1] == 0) --n;
        if (n == 0) continue;
        mp_limb_t* out = mpz_limbs_write(c[k].get_mpz_t(), static_cast<mp_size_t>(n));
        std::copy(limbsOf + begin, limbsOf + begin + n, out);
        mpz_limbs_finish(c[k].get_mpz_t(), static_cast<mp_size_t>(n));
    }
    return c;
}

std::size_t BitLength(std::size_t n) {
    std::size_t bits = 0;
    for (; n > 0; n >>= 1) ++bits;
    return bits;
}

// Limbs a slot needs so that sums of `terms` products of numbers of `bitsA`
// and `bitsB` bits never reach the next slot.
std::size_t SlotLimbs(std::size_t bitsA, std::size_t bitsB, std::size_t terms) {
    return (bitsA + bitsB + BitLength(terms) + 1 + GMP_NUMB_BITS - 1) / GMP_NUMB_BITS;
}

std::uint64_t BytesOf(std::size_t limbs) {
    return static_cast<std::uint64_t>(limbs) * sizeof(mp_limb_t);
}

// The binomial coefficients C(n, m) for m = first, first + 1, ..., last
// (0 outside 0..n), one after the other by their ratio.
std::vector<mpz_class> BinomialRun(std::int64_t n, std::int64_t first, std::int64_t last) {
    std::vector<mpz_class> run(
        static_cast<std::size_t>(std::max<std::int64_t>(0, last - first + 1)));
    if (n < 0) return run;
    const std::int64_t from = std::max<std::int64_t>(first, 0);
    const std::int64_t to = std::min<std::int64_t>(last, n);
    if (from > to) return run;
    mpz_class value;
    mpz_bin_uiui(value.get_mpz_t(), static_cast<unsigned long>(n),
                 static_cast<unsigned long>(from));
    for (std::int64_t m = from;; ++m) {
        run[static_cast<std::size_t>(m - first)] = value;
        if (m == to) break;
        mpz_mul_ui(value.get_mpz_t(), value.get_mpz_t(), static_cast<unsigned long>(n - m));
        mpz_divexact_ui(value.get_mpz_t(), value.get_mpz_t(), static_cast<unsigned long>(m + 1));
    }
    return run;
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
        big_.push_back(MpzOf(word_));
        word_ = factor;
    } else {
        word_ = product;
    }
}

mpz_class SmallFactors::Product() {
    big_.push_back(MpzOf(word_));
    word_ = 1;
    mpz_class product = ProductOf(std::move(big_));
    big_.clear();
    return product;
}

std::vector<mpz_class> MultiplyPolysPlainly(const std::vector<mpz_class>& a,
                                            const std::vector<mpz_class>& b) {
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

std::vector<mpz_class> MultiplyPolys(const std::vector<mpz_class>& a,
                                     const std::vector<mpz_class>& b) {
    if (a.empty() || b.empty()) return {};
    if (std::min(a.size(), b.size()) < 8) return MultiplyPolysPlainly(a, b);
    // Every coefficient of the product is below 2^(limbs * 64), so packed
    // `limbs` limbs apart the products of the packed numbers do not overlap.
    const std::size_t limbs = SlotLimbs(MaxBits(a), MaxBits(b), std::min(a.size(), b.size()));
    mpz_class packedA;
    mpz_class packedB;
    Pack(a, limbs, packedA);
    Pack(b, limbs, packedB);
    mpz_class product;
    mpz_mul(product.get_mpz_t(), packedA.get_mpz_t(), packedB.get_mpz_t());
    return Unpack(product, limbs, 0, a.size() + b.size() - 1);
}

namespace {

// A node of the product tree: the placements of its parts by mines, kept
// for the mine counts low, low + 1, ..., low + coef.size() - 1 that the rest
// of the board can complete to the total; least and most are the fewest and
// the most mines its parts can hold at all.
struct Node {
    std::int64_t low = 0;
    std::vector<mpz_class> coef;
    std::int64_t least = 0;
    std::int64_t most = 0;
};

class Tree {
public:
    Tree(const std::vector<const MinePoly*>& parts, std::int64_t freeCells, std::int64_t mines,
         const CombineOptions& options)
        : mines_(mines),
          check_(options.check),
          largestProduct_(options.largestProduct),
          fastProductBits_(options.fastProductBits),
          fastProductBytes_(options.fastProductBytes) {
        std::vector<Node> leaves;
        for (const MinePoly* part : parts) {
            Node leaf;
            leaf.least = part->offset;
            leaf.most = part->offset + static_cast<std::int64_t>(part->coef.size()) - 1;
            leaves.push_back(std::move(leaf));
        }
        if (leaves.empty()) leaves.push_back(Node{0, {}, 0, 0});
        for (const Node& leaf : leaves) {
            least_ += leaf.least;
            most_ += leaf.most;
        }
        most_ += freeCells;
        for (std::size_t p = 0; p < leaves.size(); ++p) {
            if (parts.empty()) {
                Keep(leaves[p], 0, {mpz_class(1)});
            } else {
                Keep(leaves[p], parts[p]->offset, parts[p]->coef);
            }
        }
        levels_.push_back(std::move(leaves));
        while (reachable_ && levels_.back().size() > 1) levels_.push_back(Above(levels_.back()));
    }

    bool Reachable() const { return reachable_; }
    const Node& Root() const { return levels_.back().front(); }

    // The weights of the leaves, aligned with each leaf's kept coefficients,
    // from those of the root, down the tree; each level is let go once the
    // one below it has its weights (the leaves keep only their place: a
    // leaf's coefficients may have moved up the tree).
    std::vector<std::vector<mpz_class>> Down(std::vector<mpz_class> rootWeights) {
        std::vector<std::vector<mpz_class>> weights;
        weights.push_back(std::move(rootWeights));
        for (std::size_t level = levels_.size() - 1; level-- > 0;) {
            const std::vector<Node>& below = levels_[level];
            std::vector<std::vector<mpz_class>> next(below.size());
            for (std::size_t i = 0; i + 1 < below.size(); i += 2) {
                const Node& parent = levels_[level + 1][i / 2];
                std::vector<mpz_class>& above = weights[i / 2];
                CompletePair(above, parent.low, below[i], below[i + 1], next[i], next[i + 1]);
                std::vector<mpz_class>().swap(above);
            }
            if (below.size() % 2 == 1) next.back() = std::move(weights.back());
            weights = std::move(next);
            std::vector<Node>().swap(levels_[level + 1]);
        }
        return weights;
    }

    const Node& Leaf(std::size_t p) const { return levels_.front()[p]; }

private:
    // Keeps of `coef` (mine counts from `low` on) the counts the rest can
    // complete to the total. (Zeros are kept: a part's weight is exact even
    // where the part has no placement.) None is left only when the total
    // lies outside what the whole board can hold.
    void Keep(Node& node, std::int64_t low, std::vector<mpz_class> coef) {
        std::int64_t from = 0;
        std::int64_t to = 0;
        if (!Window(node, low, static_cast<std::int64_t>(coef.size()), from, to)) return;
        coef.erase(coef.begin() + (to - low + 1), coef.end());
        coef.erase(coef.begin(), coef.begin() + (from - low));
        node.low = from;
        node.coef = std::move(coef);
    }

    // The mine counts from..to that the rest can complete to the total, of
    // `length` coefficients from `low` on; false (and the total out of reach)
    // when there are none.
    bool Window(const Node& node, std::int64_t low, std::int64_t length, std::int64_t& from,
                std::int64_t& to) {
        // The rest holds from least_ - node.least to most_ - node.most mines.
        from = std::max(low, mines_ - (most_ - node.most));
        to = std::min(low + length - 1, mines_ - (least_ - node.least));
        if (from > to) reachable_ = false;
        return from <= to;
    }

    // Bytes a fast product takes at its largest: FLINT's transforms hold
    // about 64 bytes for every limb of the coefficients they make, and as
    // many coefficients as both factors have (measured), besides the factors'
    // copies.
    static std::uint64_t FastBytes(std::size_t sizeA, std::size_t bitsA, std::size_t sizeB,
                                   std::size_t bitsB) {
        const std::size_t limbsC =
            (bitsA + bitsB + BitLength(std::min(sizeA, sizeB)) + 1 + GMP_NUMB_BITS - 1) /
                GMP_NUMB_BITS +
            1;
        return 64 * static_cast<std::uint64_t>(sizeA + sizeB) * limbsC +
               (static_cast<std::uint64_t>(sizeA) * bitsA +
                static_cast<std::uint64_t>(sizeB) * bitsB) /
                   8;
    }

    // Whether a product of factors of these sizes goes through FLINT: large
    // enough to gain by it, small enough for its transforms to stay within
    // fastProductBytes_.
    bool Fast(std::size_t sizeA, std::size_t bitsA, std::size_t sizeB, std::size_t bitsB) const {
        const double bits = static_cast<double>(sizeA) * static_cast<double>(bitsA) +
                            static_cast<double>(sizeB) * static_cast<double>(bitsB);
        return std::min(sizeA, sizeB) >= kFastShortest && bits >= fastProductBits_ &&
               static_cast<double>(FastBytes(sizeA, bitsA, sizeB, bitsB)) <= fastProductBytes_ &&
               FastProductsAvailable();
    }

    std::vector<Node> Above(std::vector<Node>& below) {
        std::vector<Node> above;
        for (std::size_t i = 0; i + 1 < below.size() && reachable_; i += 2) {
            const Node& a = below[i];
            const Node& b = below[i + 1];
            Node node;
            node.least = a.least + b.least;
            node.most = a.most + b.most;
            const std::size_t terms = std::min(a.coef.size(), b.coef.size());
            const std::size_t bitsA = MaxBits(a.coef);
            const std::size_t bitsB = MaxBits(b.coef);
            if (Fast(a.coef.size(), bitsA, b.coef.size(), bitsB)) {
                // Only the mine counts the rest can complete are made.
                const std::int64_t low = a.low + b.low;
                std::int64_t from = 0;
                std::int64_t to = 0;
                if (!Window(node, low, static_cast<std::int64_t>(a.coef.size() + b.coef.size() - 1),
                            from, to)) {
                    break;
                }
                const auto count = static_cast<std::size_t>(to - from + 1);
                if (check_) check_(FastBytes(a.coef.size(), bitsA, b.coef.size(), bitsB));
                node.low = from;
                node.coef = FastProduct(a.coef, b.coef, from - low, count);
                above.push_back(std::move(node));
                continue;
            }
            if (check_) {
                const std::size_t limbs = SlotLimbs(bitsA, bitsB, terms);
                check_(2 * BytesOf(limbs * (a.coef.size() + b.coef.size())));
            }
            Keep(node, a.low + b.low, MultiplyPolys(a.coef, b.coef));
            above.push_back(std::move(node));
        }
        if (below.size() % 2 == 1) {
            // The odd one out moves up as it is; below, only its place is left.
            Node& last = below.back();
            above.push_back(Node{last.low, std::move(last.coef), last.least, last.most});
        }
        return above;
    }

    // The weights of `node` from those of its parent (`above`, mine counts
    // from aboveLow on): for each of the node's mine counts m, the sum over
    // its sibling's counts s of the sibling's placements with s mines times
    // the parent's weight of m + s mines. Weight m = node.low + i takes
    // above[i + j - lead] times sibling[j], lead = aboveLow - node.low -
    // sibling.low (the same for both children).
    struct Want {
        const Node* node;
        const Node* sibling;
        std::vector<mpz_class> weights;
    };

    // Both children of one parent; the parent's weights are packed once for
    // the two when both go through a packed product.
    void CompletePair(const std::vector<mpz_class>& above, std::int64_t aboveLow, const Node& a,
                      const Node& b, std::vector<mpz_class>& weightsA,
                      std::vector<mpz_class>& weightsB) {
        const std::int64_t lead = aboveLow - (a.low + b.low);
        const std::size_t bitsAbove = MaxBits(above);
        std::vector<Want> packed;
        for (const auto& [node, sibling, weights] :
             {std::tie(a, b, weightsA), std::tie(b, a, weightsB)}) {
            if (PlainIsCheaper(above.size(), bitsAbove, node.coef.size(), sibling.coef)) {
                weights = Plain(above, lead, node.coef.size(), sibling.coef);
            } else if (const std::size_t bitsSibling = MaxBits(sibling.coef),
                       slice = FastSlice(above, bitsAbove, sibling.coef, bitsSibling);
                       slice > 0) {
                weights = FastWeights(above, bitsAbove, lead, node.coef.size(), sibling.coef,
                                      bitsSibling, slice);
            } else {
                packed.push_back(Want{&node, &sibling, {}});
            }
        }
        if (packed.empty()) return;
        // One product for both while it needs no slicing (sliced, two
        // products of their own cost less).
        const double joint =
            static_cast<double>(2 * above.size() + a.coef.size() + 2 * b.coef.size()) *
            static_cast<double>(
                SlotLimbs(bitsAbove, std::max(MaxBits(a.coef), MaxBits(b.coef)),
                          std::min(above.size(), std::max(a.coef.size(), b.coef.size())))) *
            GMP_NUMB_BITS;
        if (packed.size() == 2 && joint > largestProduct_) {
            std::vector<Want> second{std::move(packed.back())};
            packed.pop_back();
            Packed(above, bitsAbove, lead, second);
            weightsB = std::move(second.front().weights);
        }
        Packed(above, bitsAbove, lead, packed);
        for (Want& want : packed) (want.node == &a ? weightsA : weightsB) = std::move(want.weights);
    }

    // Limb products one by one (cheap while the sibling is short or its
    // numbers small) against one packed product (measured at about 150
    // limb products for each limb of its operands).
    static bool PlainIsCheaper(std::size_t aboveSize, std::size_t bitsAbove, std::size_t n,
                               const std::vector<mpz_class>& sibling) {
        const std::size_t bitsSibling = MaxBits(sibling);
        const double limbsAbove = std::ceil(static_cast<double>(bitsAbove) / GMP_NUMB_BITS);
        const double limbsSibling =
            std::max(1.0, std::ceil(static_cast<double>(bitsSibling) / GMP_NUMB_BITS));
        const double plain = static_cast<double>(n) * static_cast<double>(sibling.size()) *
                             limbsAbove * limbsSibling;
        const double packed = kPackedCost * static_cast<double>(aboveSize + 2 * sibling.size()) *
                              static_cast<double>(SlotLimbs(bitsAbove, bitsSibling,
                                                            std::min(sibling.size(), aboveSize)));
        return plain <= packed;
    }

    // Limbs of the slices the parent's weights are cut into for a product
    // through FLINT, so that its transforms stay within fastProductBytes_
    // (all of them: no slicing); 0 where no slice fits or FLINT cannot be had.
    std::size_t FastSlice(const std::vector<mpz_class>& above, std::size_t bitsAbove,
                          const std::vector<mpz_class>& sibling, std::size_t bitsSibling) const {
        const std::size_t limbsAbove = (bitsAbove + GMP_NUMB_BITS - 1) / GMP_NUMB_BITS;
        // No thinner than the sibling's numbers: thinner slices cost more
        // products than the memory they save is worth.
        const std::size_t thinnest =
            std::min(limbsAbove,
                     std::max<std::size_t>(1, (bitsSibling + GMP_NUMB_BITS - 1) / GMP_NUMB_BITS));
        for (std::size_t limbs = limbsAbove;; limbs = (limbs + 1) / 2) {
            limbs = std::max(limbs, thinnest);
            if (Fast(above.size(), limbs * GMP_NUMB_BITS, sibling.size(), bitsSibling))
                return limbs;
            if (limbs == thinnest) return 0;
        }
    }

    // Through FLINT: with the sibling reversed, weight i is coefficient
    // sibling size - 1 - lead + i of its product with the parent's weights.
    // The parent's weights (never negative, like every count here) go in
    // slices of `sliceLimbs` limbs (weight = the sum of the slices' weights,
    // each shifted to its place): FLINT's transforms take some ten times the
    // bits of the coefficients they make, and these are largest at the top
    // of the tree.
    std::vector<mpz_class> FastWeights(const std::vector<mpz_class>& above, std::size_t bitsAbove,
                                       std::int64_t lead, std::size_t n,
                                       const std::vector<mpz_class>& sibling,
                                       std::size_t bitsSibling, std::size_t sliceLimbs) {
        const std::vector<mpz_class> reversed(sibling.rbegin(), sibling.rend());
        const std::int64_t first = static_cast<std::int64_t>(sibling.size()) - 1 - lead;
        const std::size_t limbsAbove = (bitsAbove + GMP_NUMB_BITS - 1) / GMP_NUMB_BITS;
        if (sliceLimbs >= limbsAbove) {
            if (check_) check_(FastBytes(above.size(), bitsAbove, sibling.size(), bitsSibling));
            return FastProduct(above, reversed, first, n);
        }
        std::vector<mpz_class> weights(n);
        std::vector<mpz_class> slice(above.size());
        for (std::size_t from = 0; from < limbsAbove; from += sliceLimbs) {
            const std::size_t limbs = std::min(sliceLimbs, limbsAbove - from);
            if (check_) {
                check_(FastBytes(above.size(), limbs * GMP_NUMB_BITS, sibling.size(), bitsSibling) +
                       BytesOf(above.size() * limbs));
            }
            for (std::size_t i = 0; i < above.size(); ++i) {
                const mpz_srcptr x = above[i].get_mpz_t();
                const std::size_t size = mpz_size(x);
                std::size_t count = size > from ? std::min(limbs, size - from) : 0;
                const mp_limb_t* in = count > 0 ? mpz_limbs_read(x) + from : nullptr;
                while (count > 0 && in[count - 1] == 0) --count;
                if (count == 0) {
                    slice[i] = 0;
                    continue;
                }
                mp_limb_t* out =
                    mpz_limbs_write(slice[i].get_mpz_t(), static_cast<mp_size_t>(count));
                std::copy(in, in + count, out);
                mpz_limbs_finish(slice[i].get_mpz_t(), static_cast<mp_size_t>(count));
            }
            std::vector<mpz_class> part = FastProduct(slice, reversed, first, n);
            for (std::size_t i = 0; i < n; ++i) {
                mpz_mul_2exp(part[i].get_mpz_t(), part[i].get_mpz_t(), from * GMP_NUMB_BITS);
                weights[i] += part[i];
            }
        }
        return weights;
    }

    std::vector<mpz_class> Plain(const std::vector<mpz_class>& above, std::int64_t lead,
                                 std::size_t n, const std::vector<mpz_class>& s) {
        if (check_) {
            check_(BytesOf(
                n * (SlotLimbs(MaxBits(above), MaxBits(s), std::min(s.size(), above.size())))));
        }
        std::vector<mpz_class> weights(n);
        for (std::size_t j = 0; j < s.size(); ++j) {
            if (sgn(s[j]) == 0) continue;
            // i + j - lead within [0, above.size())
            const std::int64_t first =
                std::max<std::int64_t>(0, lead - static_cast<std::int64_t>(j));
            const std::int64_t last = std::min<std::int64_t>(
                static_cast<std::int64_t>(n),
                lead - static_cast<std::int64_t>(j) + static_cast<std::int64_t>(above.size()));
            for (std::int64_t i = first; i < last; ++i) {
                mpz_addmul(weights[static_cast<std::size_t>(i)].get_mpz_t(),
                           above[static_cast<std::size_t>(i + static_cast<std::int64_t>(j) - lead)]
                               .get_mpz_t(),
                           s[j].get_mpz_t());
            }
        }
        return weights;
    }

    // One packed product for one or two wants. The parent's weights go in
    // `slot` limbs apart; each want's sibling, reversed, from its own slot
    // `at` on. With the sibling reversed, weight i of a want is slot
    // at + sibling size - 1 - lead + i of the product. A second want starts
    // far enough up that what it needs is clear of the first's product, and
    // what the first needs clear of its own; where the two products meet
    // outside of that, a slot holds the sum of two (within one spare bit).
    void Packed(const std::vector<mpz_class>& above, std::size_t bitsAbove, std::int64_t lead,
                std::vector<Want>& wants) {
        const auto np = static_cast<std::int64_t>(above.size());
        std::vector<std::int64_t> at(wants.size(), 0);
        std::size_t bitsSibling = 0;
        std::size_t terms = 0;
        for (const Want& want : wants) {
            bitsSibling = std::max(bitsSibling, MaxBits(want.sibling->coef));
            terms = std::max(terms, std::min(want.sibling->coef.size(), above.size()));
        }
        if (wants.size() == 2) {
            const auto m0 = static_cast<std::int64_t>(wants[0].sibling->coef.size());
            const auto n0 = static_cast<std::int64_t>(wants[0].node->coef.size());
            const auto m1 = static_cast<std::int64_t>(wants[1].sibling->coef.size());
            at[1] = std::max({np + m0 - m1 + lead, m0 - 1 - lead + n0, m0});
        }
        const auto packedSlots =
            static_cast<std::size_t>(at.back()) + wants.back().sibling->coef.size();
        const std::size_t slots = above.size() + packedSlots;
        const std::size_t limbsAbove = (bitsAbove + GMP_NUMB_BITS - 1) / GMP_NUMB_BITS;
        const std::size_t limbsSibling = (bitsSibling + GMP_NUMB_BITS - 1) / GMP_NUMB_BITS;
        // A product larger than largestProduct_ is made of the parent's
        // weights cut into slices of `sliceLimbs` limbs (weight = the sum of
        // the slices' weights, each shifted to its place): more work when the
        // sibling's numbers are large, far less memory at the top of the tree.
        std::size_t sliceLimbs = limbsAbove;
        if (static_cast<double>(slots * SlotLimbs(bitsAbove, bitsSibling, terms)) * GMP_NUMB_BITS >
            largestProduct_) {
            const auto fits = static_cast<std::size_t>(largestProduct_ / GMP_NUMB_BITS /
                                                       static_cast<double>(slots));
            sliceLimbs = std::max({fits > limbsSibling + 1 ? fits - limbsSibling - 1 : 0,
                                   limbsSibling, std::size_t{1}});
        }
        for (std::size_t first = 0; first < limbsAbove; first += sliceLimbs) {
            const std::size_t limbs = std::min(sliceLimbs, limbsAbove - first);
            const std::size_t slot =
                SlotLimbs(first == 0 && limbs == limbsAbove ? bitsAbove : limbs * GMP_NUMB_BITS,
                          bitsSibling, terms);
            if (check_) check_(2 * BytesOf(slot * slots));
            mpz_class product;
            {
                mpz_class packedAbove;
                mpz_class packedSiblings;
                Pack(above, slot, packedAbove, false, first, limbs);
                mp_limb_t* out = mpz_limbs_write(packedSiblings.get_mpz_t(),
                                                 static_cast<mp_size_t>(packedSlots * slot));
                std::fill(out, out + packedSlots * slot, mp_limb_t{0});
                for (std::size_t w = 0; w < wants.size(); ++w) {
                    PackInto(out + static_cast<std::size_t>(at[w]) * slot, wants[w].sibling->coef,
                             slot, true);
                }
                mpz_limbs_finish(packedSiblings.get_mpz_t(),
                                 static_cast<mp_size_t>(packedSlots * slot));
                mpz_mul(product.get_mpz_t(), packedAbove.get_mpz_t(), packedSiblings.get_mpz_t());
            }
            for (std::size_t w = 0; w < wants.size(); ++w) {
                const std::size_t n = wants[w].node->coef.size();
                std::vector<mpz_class> slice = Unpack(
                    product, slot,
                    at[w] + static_cast<std::int64_t>(wants[w].sibling->coef.size()) - 1 - lead, n);
                if (first == 0) {
                    wants[w].weights = std::move(slice);
                    continue;
                }
                for (std::size_t i = 0; i < n; ++i) {
                    mpz_mul_2exp(slice[i].get_mpz_t(), slice[i].get_mpz_t(), first * GMP_NUMB_BITS);
                    wants[w].weights[i] += slice[i];
                }
            }
        }
    }

    static constexpr double kPackedCost = 150.0;
    // Shorter factors multiply faster one coefficient at a time.
    static constexpr std::size_t kFastShortest = 8;

    std::int64_t mines_;
    const ProductCheck& check_;
    double largestProduct_;
    double fastProductBits_;
    double fastProductBytes_;
    std::int64_t least_ = 0;  // fewest mines of all parts
    std::int64_t most_ = 0;   // most mines of all parts and the free cells
    bool reachable_ = true;
    std::vector<std::vector<Node>> levels_;  // level 0 the parts, the last the root
};

}  // namespace

Combined CombineWithTotal(const std::vector<const MinePoly*>& parts, std::int64_t freeCells,
                          std::int64_t mines, const CombineOptions& options) {
    Combined combined;
    for (const MinePoly* part : parts) combined.weights.emplace_back(part->coef.size());
    Tree tree(parts, freeCells, mines, options);
    if (!tree.Reachable()) return combined;

    // Coefficient k of the root has root.low + k mines; the free cells take
    // the rest: C(freeCells, mines - root.low - k), listed from k = length - 1 down.
    const Node& root = tree.Root();
    const auto length = static_cast<std::int64_t>(root.coef.size());
    const std::int64_t most = mines - root.low;
    std::vector<mpz_class> run = BinomialRun(freeCells, most - length + 1, most);
    std::vector<mpz_class> dual(static_cast<std::size_t>(length));
    for (std::int64_t k = 0; k < length; ++k) {
        dual[static_cast<std::size_t>(k)] =
            std::move(run[static_cast<std::size_t>(length - 1 - k)]);
        mpz_addmul(combined.total.get_mpz_t(), root.coef[static_cast<std::size_t>(k)].get_mpz_t(),
                   dual[static_cast<std::size_t>(k)].get_mpz_t());
    }
    if (freeCells > 0) {
        std::vector<mpz_class> freeRun = BinomialRun(freeCells - 1, most - length, most - 1);
        for (std::int64_t k = 0; k < length; ++k) {
            mpz_addmul(combined.freeMined.get_mpz_t(),
                       root.coef[static_cast<std::size_t>(k)].get_mpz_t(),
                       freeRun[static_cast<std::size_t>(length - 1 - k)].get_mpz_t());
        }
    }
    combined.denominator = combined.total;
    if (parts.empty()) return combined;

    if (options.commonFactorOut) {
        mpz_class common;
        for (const mpz_class& weight : dual) {
            mpz_gcd(common.get_mpz_t(), common.get_mpz_t(), weight.get_mpz_t());
            if (common == 1) break;
        }
        if (common > 1) {
            for (mpz_class& weight : dual) {
                mpz_divexact(weight.get_mpz_t(), weight.get_mpz_t(), common.get_mpz_t());
            }
            mpz_divexact(combined.denominator.get_mpz_t(), combined.denominator.get_mpz_t(),
                         common.get_mpz_t());
        }
    }
    std::vector<std::vector<mpz_class>> leafWeights = tree.Down(std::move(dual));
    for (std::size_t p = 0; p < parts.size(); ++p) {
        const Node& leaf = tree.Leaf(p);
        const std::int64_t shift = leaf.low - parts[p]->offset;
        for (std::size_t k = 0; k < leafWeights[p].size(); ++k) {
            combined.weights[p][static_cast<std::size_t>(shift) + k] = std::move(leafWeights[p][k]);
        }
    }
    return combined;
}

}  // namespace brenlow3::probability

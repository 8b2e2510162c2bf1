// Putting the independent parts of a board together. Without a mine total
// the parts multiply. With one, the parts' counts by mines are multiplied as
// polynomials along a balanced tree, the cells beside no number join through
// binomial coefficients, and a pass down the same tree gives every part the
// weight of each of its mine counts: the placements of everything else that
// complete it to the total. Every node of the tree keeps only the mine
// counts that can still be completed to the total by the rest of the board.
// The weights may leave the root divided by a factor they all share.
#pragma once

#include <gmpxx.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "part_count.hpp"

namespace brenlow3::probability {

// The product of many numbers, multiplied along a balanced tree (cheaper
// than one after the other once the product grows large).
mpz_class ProductOf(std::vector<mpz_class> factors);

// Collects small factors into 64-bit words before they become big numbers.
class SmallFactors {
public:
    void Multiply(std::uint64_t factor);
    void Multiply(const mpz_class& factor) { big_.push_back(factor); }
    mpz_class Product();

private:
    std::uint64_t word_ = 1;
    std::vector<mpz_class> big_;
};

// Polynomial products of coefficient lists (index = power). Large ones go
// through one big-number product (Kronecker substitution); the plain one is
// kept for small lists and for the tests to compare with.
std::vector<mpz_class> MultiplyPolys(const std::vector<mpz_class>& a,
                                     const std::vector<mpz_class>& b);
std::vector<mpz_class> MultiplyPolysPlainly(const std::vector<mpz_class>& a,
                                            const std::vector<mpz_class>& b);

struct Combined {
    mpz_class total;  // placements of all parts and free cells with `mines` mines
    // Per part, aligned with its total polynomial's coefficients: the
    // placements of everything else with the mines that part's count leaves
    // (with CombineOptions::commonFactorOut, divided by a factor they all
    // share).
    std::vector<std::vector<mpz_class>> weights;
    // What the weights' shares are taken of: the sum over a part's counts of
    // count times weight (the total, divided by that factor).
    mpz_class denominator;
    mpz_class freeMined;  // placements with one given free cell a mine (a share of `total`)
};

// Called before each product of the combination with the bytes it is about
// to hold (its operands and result); it may throw to end the count.
using ProductCheck = std::function<void(std::uint64_t bytes)>;

struct CombineOptions {
    ProductCheck check;
    // Bits one packed product may take. A larger one is made in slices of
    // the numbers it multiplies: less memory at the top of the tree, at the
    // cost of more work the larger the other factor's numbers are.
    double largestProduct = 0x1p28;
    // Divides the weights from the top by the greatest factor they all
    // share (the free cells' binomial coefficients over a run of mine counts
    // share a large one): smaller numbers all the way down, same shares.
    bool commonFactorOut = false;
    // Products whose two factors hold at least this many bits together go
    // through FLINT where it can be loaded (fast_product.hpp); smaller ones,
    // and all of them without FLINT, through GMP. (Infinity: GMP alone.)
    // Below 2^23 bits FLINT gains less than loading it costs (2 ms, 3 MiB):
    // a 300x300 board's products stay below, a 1000x1000 board's top levels
    // are far above.
    double fastProductBits = 0x1p23;
    // Bytes FLINT's transforms may take for one product: a larger product
    // goes through GMP (sliced as above), or, for the weights, in slices of
    // the parent's numbers small enough.
    double fastProductBytes = 0x1p27;
};

// `parts` are the parts' total polynomials (none empty); `freeCells` the
// cells beside no number; `mines` the mines these must hold together. A
// total no placement reaches gives `total` 0 (and every weight 0).
Combined CombineWithTotal(const std::vector<const MinePoly*>& parts, std::int64_t freeCells,
                          std::int64_t mines, const CombineOptions& options = {});

}  // namespace brenlow3::probability

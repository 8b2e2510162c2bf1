// The shares of the parts under a mine total on a large board, without the
// exact way down the product tree. The exact count (the parts' product and
// the free cells' binomial coefficients) is made as ever; the weights of
// every part's mine counts are then made in fixed point, each vector of the
// tree cut to its top bits with a bound on what was cut, so that every share
// comes out as an interval around its exact value. A share whose interval
// decides its six-decimal text and its nearest double is given by those;
// the others (values next to a rounding boundary) are made exactly, part by
// part, as is any share's exact fraction when it is asked for.
#pragma once

#include <gmpxx.h>

#include <array>
#include <cstdint>
#include <vector>

#include "combine.hpp"
#include "part_count.hpp"

namespace brenlow3::probability {

// What a share of a group under the total is, as the bounds tell it.
struct BoundedShare {
    enum class Kind : std::uint8_t {
        Zero,       // no counted placement has a mine there: exactly 0
        One,        // every counted placement has: exactly 1
        Decided,    // strictly between; the bounds decide the figures below
        Undecided,  // the bounds leave the text or the double open
    };
    Kind kind = Kind::Undecided;
    double nearest = 0.0;             // the double nearest to the exact value
    double low = 0.0;                 // a double at most the exact value
    double high = 0.0;                // a double at least the exact value
    std::array<char, 8> text{};       // its six-decimal text, "0.dddddd"
};

// The combination of the parts with the total, by bounds.
struct BoundedCombined {
    mpz_class total;      // exact: the placements of the parts and free cells with the total
    mpz_class freeMined;  // exact: those with one given free cell a mine
    // Per part, per variable (aligned with its `mined`).
    std::vector<std::vector<BoundedShare>> shares;
};

// The tuning of the large-board path.
struct BoundedOptions {
    ProductCheck check;  // before each large product, as for CombineWithTotal
    // Bits each fixed-point vector keeps below its largest number.
    std::size_t keptBits = 256;
};

// `parts`' counts (none empty), the free cells and the mines these hold
// together, as for CombineWithTotal. A total no placement reaches gives
// `total` 0 (and no shares).
BoundedCombined CombineWithBounds(const std::vector<const PartCounts*>& parts, std::int64_t freeCells,
                                  std::int64_t mines, const BoundedOptions& options = {});

// The exact shares of one part: per variable a numerator over the one
// denominator (the placements counted, as `total` above).
struct ExactPartShares {
    std::vector<mpz_class> numerators;
    mpz_class denominator;
};

// Part `p`'s exact shares: the product of the other parts' totals, each of
// p's mine counts weighed by the free cells' binomial coefficients.
ExactPartShares ExactSharesOfPart(const std::vector<const PartCounts*>& parts, std::size_t p,
                                  std::int64_t freeCells, std::int64_t mines, const ProductCheck& check = {});

// What the exact shares of a bounded result are made from when asked for:
// the parts' counts, the free cells and the mines these hold together.
struct TotalModel {
    std::vector<PartCounts> parts;
    std::int64_t freeCells = 0;
    std::int64_t mines = 0;

    ExactPartShares ExactShares(std::size_t p) const;
    // Every part's at once, by the exact way down the product tree: the
    // cheaper way to have all of them.
    std::vector<ExactPartShares> AllExactShares() const;
};

// A rough size of the exact way down the tree (bits it carries a level):
// the large-board path pays off above some 2^24.
double ExactWeightBits(const std::vector<const PartCounts*>& parts, std::int64_t freeCells, std::int64_t mines);

}  // namespace brenlow3::probability

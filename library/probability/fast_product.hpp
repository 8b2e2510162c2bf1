// Products of long polynomials with large coefficients through FLINT's
// fmpz_poly (Schoenhage-Strassen on the coefficient vectors, about twice as
// fast as one big GMP product of the packed coefficients at the sizes a
// large board's mine total makes).
//
// FLINT is loaded at run time, on the first product that needs it: linked
// in, its shared library and what it pulls in (NTL, the shared libstdc++,
// MPFR) would cost every run of the command line about 2 ms of start-up,
// which most runs never get back. Where it cannot be loaded (or the build
// found no FLINT headers) FastProductsAvailable() is false and the callers
// keep to GMP.
#pragma once

#include <gmpxx.h>

#include <cstdint>
#include <vector>

namespace brenlow3::probability {

// Loads FLINT the first time it is asked (once a process) and tells whether
// the fast products can be had.
bool FastProductsAvailable();

// Coefficients first, first + 1, ..., first + count - 1 of the product of
// the polynomials `a` and `b` (coefficient lists, index = power; neither
// empty). An index below 0 or past the product's end gives 0. Only the
// coefficients asked for are computed (those of the longer factor that
// cannot reach them are left out). Needs FastProductsAvailable().
std::vector<mpz_class> FastProduct(const std::vector<mpz_class>& a, const std::vector<mpz_class>& b,
                                   std::int64_t first, std::size_t count);

}  // namespace brenlow3::probability

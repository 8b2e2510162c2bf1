#include "solver/public_domain.hpp"

#include <string>

#include "brenlow3/errors.hpp"
#include "solver/checked.hpp"

namespace brenlow3::PublicDomain {

double Factorial(std::int16_t a) {
    if (a < 0) {
        // Counting down from a negative argument would run past the 16-bit range.
        throw OverflowError("factorial of " + std::to_string(a) + " does not fit 16 bits");
    }
    double result = 1.0;
    for (std::int16_t i = a; i > 0; --i) {
        result *= i;
    }
    return result;
}

double Combin(std::int16_t n, std::int16_t k) {
    const std::int16_t rest = detail::CheckedSub16(n, k, "combination argument");
    return Factorial(n) / (Factorial(rest) * Factorial(k));
}

}  // namespace brenlow3::PublicDomain

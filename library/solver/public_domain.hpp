// Factorial and binomial coefficient in double arithmetic, as the combination
// counts use them.
#pragma once

#include <cstdint>

namespace brenlow3::PublicDomain {

// a! for a >= 0.
double Factorial(std::int16_t a);
// n! / ((n - k)! k!).
double Combin(std::int16_t n, std::int16_t k);

}  // namespace brenlow3::PublicDomain

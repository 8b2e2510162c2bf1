// The pieces of the Jeffreys interval, for its tests: the regularized
// incomplete beta function and the Beta distribution's quantile.
#pragma once

namespace brenlow3::play {

// I_x(a, b): the probability that a Beta(a, b) variable is at most x, for
// a, b > 0 and x in [0, 1].
[[nodiscard]] double RegularizedIncompleteBeta(double a, double b, double x);

// The x in [0, 1] with I_x(a, b) = p, for a, b > 0 and p in [0, 1].
[[nodiscard]] double BetaQuantile(double a, double b, double p);

}  // namespace brenlow3::play

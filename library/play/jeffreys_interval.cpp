#include "jeffreys_interval.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <stdexcept>
#include <string>

#include "brenlow3/play.hpp"

namespace brenlow3::play {

namespace {

// ln Gamma(z) - ((z - 1/2) ln z - z + ln(2 pi) / 2): what Stirling's formula
// leaves out. Its series for large z; for small z from lgamma itself (where
// nothing cancels).
double StirlingRemainder(double z) {
    if (z >= 10) {
        const double r = 1 / z;
        const double r2 = r * r;
        return r * (1.0 / 12 - r2 * (1.0 / 360 - r2 * (1.0 / 1260 - r2 * (1.0 / 1680))));
    }
    return std::lgamma(z) - ((z - 0.5) * std::log(z) - z + 0.5 * std::log(2 * std::numbers::pi));
}

// ln(x^a (1 - x)^b / B(a, b)), written around the mean so that the large
// terms of large a and b do not cancel: a ln(x / p) + b ln((1 - x) / q) +
// ln(a b / (a + b)) / 2 - ln(2 pi) / 2 - (the Stirling remainders of a, b
// and a + b), with p = a / (a + b), q = b / (a + b).
double LogFront(double a, double b, double x) {
    const double sum = a + b;
    const double p = a / sum;
    const double q = b / sum;
    // ln(x / p) and ln((1 - x) / q); near the mean through the differences,
    // which are exact there ((1 - x) - q = p - x).
    const double y = 1 - x;
    const double towardX = (x > 0.5 * p && x < 2 * p) ? std::log1p((x - p) / p) : std::log(x / p);
    const double towardY = (y > 0.5 * q && y < 2 * q) ? std::log1p((p - x) / q) : std::log(y / q);
    return a * towardX + b * towardY + 0.5 * std::log(a * b / sum) -
           0.5 * std::log(2 * std::numbers::pi) -
           (StirlingRemainder(a) + StirlingRemainder(b) - StirlingRemainder(sum));
}

// The continued fraction of I_x(a, b) (evaluated by Lentz's method), which
// converges fast for x below (a + 1) / (a + b + 2).
double ContinuedFraction(double a, double b, double x) {
    constexpr double kTiny = 1e-300;
    constexpr double kEpsilon = 1e-16;
    // The terms needed grow as the square root of the larger parameter.
    const auto steps = static_cast<long long>(200 + 20 * std::sqrt(std::max(a, b)));
    const double sum = a + b;
    double c = 1;
    double d = 1 - sum * x / (a + 1);
    if (std::fabs(d) < kTiny) d = kTiny;
    d = 1 / d;
    double h = d;
    for (long long m = 1; m <= steps; ++m) {
        const auto md = static_cast<double>(m);
        const double m2 = 2 * md;
        double term = md * (b - md) * x / ((a - 1 + m2) * (a + m2));
        d = 1 + term * d;
        if (std::fabs(d) < kTiny) d = kTiny;
        c = 1 + term / c;
        if (std::fabs(c) < kTiny) c = kTiny;
        d = 1 / d;
        h *= d * c;
        term = -(a + md) * (sum + md) * x / ((a + m2) * (a + 1 + m2));
        d = 1 + term * d;
        if (std::fabs(d) < kTiny) d = kTiny;
        c = 1 + term / c;
        if (std::fabs(c) < kTiny) c = kTiny;
        d = 1 / d;
        const double change = d * c;
        h *= change;
        if (std::fabs(change - 1) < kEpsilon) break;
    }
    return h;
}

}  // namespace

double RegularizedIncompleteBeta(double a, double b, double x) {
    if (x <= 0) return 0;
    if (x >= 1) return 1;
    if (x < (a + 1) / (a + b + 2)) {
        return std::exp(LogFront(a, b, x)) * ContinuedFraction(a, b, x) / a;
    }
    return 1 - std::exp(LogFront(b, a, 1 - x)) * ContinuedFraction(b, a, 1 - x) / b;
}

double BetaQuantile(double a, double b, double p) {
    if (p <= 0) return 0;
    if (p >= 1) return 1;
    // Newton's method on I_x(a, b) - p, kept inside a bracket that every
    // step narrows; a step that would leave it bisects instead.
    double low = 0;
    double high = 1;
    double x = a / (a + b);
    for (int step = 0; step < 400; ++step) {
        const double value = RegularizedIncompleteBeta(a, b, x) - p;
        if (value == 0) return x;
        (value < 0 ? low : high) = x;
        // The density at x: x^(a-1) (1-x)^(b-1) / B(a, b).
        const double density = std::exp(LogFront(a, b, x)) / (x * (1 - x));
        double next = x - value / density;
        if (!(next > low && next < high) || !std::isfinite(next)) next = low + (high - low) / 2;
        if (std::fabs(next - x) <= 4 * std::numeric_limits<double>::epsilon() * x ||
            high - low <= 4 * std::numeric_limits<double>::epsilon() * high) {
            return next;
        }
        x = next;
    }
    return x;
}

}  // namespace brenlow3::play

namespace brenlow3 {

std::pair<double, double> JeffreysInterval(std::int64_t wins, std::int64_t games,
                                           double confidence) {
    if (games < 0 || wins < 0 || wins > games) {
        throw std::invalid_argument("no share of wins for " + std::to_string(wins) + " wins in " +
                                    std::to_string(games) + " games");
    }
    if (!(confidence > 0 && confidence < 1)) {
        throw std::invalid_argument("a confidence must lie strictly between 0 and 1, not " +
                                    std::to_string(confidence));
    }
    if (games == 0) return {0.0, 1.0};
    const double a = static_cast<double>(wins) + 0.5;
    const double b = static_cast<double>(games - wins) + 0.5;
    const double tail = (1 - confidence) / 2;
    return {play::BetaQuantile(a, b, tail), play::BetaQuantile(a, b, 1 - tail)};
}

}  // namespace brenlow3

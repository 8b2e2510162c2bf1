// The Jeffreys interval of a win rate and the functions under it: the
// regularized incomplete beta function against closed forms, its quantile
// against values worked out to many digits elsewhere, and the interval's
// refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <stdexcept>
#include <vector>

#include "brenlow3/play.hpp"
#include "jeffreys_interval.hpp"

namespace brenlow3 {
namespace {

TEST(IncompleteBeta, MatchesClosedForms) {
    struct Case {
        const char* name;
        double a, b;
        double (*exact)(double);
    };
    const std::vector<Case> cases = {
        {"I(1,1) = x", 1, 1, [](double x) { return x; }},
        {"I(3,1) = x^3", 3, 1, [](double x) { return x * x * x; }},
        {"I(1,4) = 1 - (1-x)^4", 1, 4, [](double x) { return 1 - std::pow(1 - x, 4); }},
        {"I(1/2,1/2) = 2 asin(sqrt x) / pi", 0.5, 0.5,
         [](double x) { return 2 * std::asin(std::sqrt(x)) / std::numbers::pi; }},
        {"I(2,2) = 3x^2 - 2x^3", 2, 2, [](double x) { return 3 * x * x - 2 * x * x * x; }},
        {"I(1/2,1) = sqrt x", 0.5, 1, [](double x) { return std::sqrt(x); }},
    };
    for (const Case& c : cases) {
        for (double x : {0.0, 1e-9, 0.001, 0.1, 0.25, 0.5, 0.6, 0.9, 0.999, 1.0}) {
            EXPECT_NEAR(play::RegularizedIncompleteBeta(c.a, c.b, x), c.exact(x), 1e-13)
                << c.name << " at " << x;
        }
    }
}

TEST(IncompleteBeta, IsSymmetricAndItsQuantileInvertsIt) {
    // I_x(a, b) = 1 - I_(1-x)(b, a), on both sides of the point where the
    // evaluation changes from one to the other, and the quantile of I is x.
    const std::vector<std::pair<double, double>> shapes = {
        {0.5, 10.5}, {5.5, 5.5}, {410.5, 590.5}, {2.5, 7000.5}, {40000.5, 60000.5}};
    for (const auto& [a, b] : shapes) {
        const double mean = a / (a + b);
        const double spread = std::sqrt(a * b / ((a + b) * (a + b) * (a + b + 1)));
        for (double k : {-3.0, -1.0, -0.01, 0.0, 0.01, 1.0, 3.0}) {
            const double x = mean + k * spread;
            if (x <= 0 || x >= 1) continue;
            const double value = play::RegularizedIncompleteBeta(a, b, x);
            EXPECT_NEAR(value, 1 - play::RegularizedIncompleteBeta(b, a, 1 - x), 1e-12)
                << a << ", " << b << " at " << x;
            EXPECT_NEAR(play::BetaQuantile(a, b, value), x, 1e-10 * spread + 1e-14)
                << a << ", " << b << " at " << x;
        }
    }
}

TEST(JeffreysInterval, MatchesValuesWorkedOutToManyDigits) {
    // The 2.5 % and 97.5 % quantiles of Beta(wins + 1/2, losses + 1/2),
    // computed to 40 digits by another method.
    struct Case {
        std::int64_t wins, games;
        double low, high;
    };
    const std::vector<Case> cases = {
        {0, 10, 0.000047890433157581889913, 0.21719626750921057425},
        {5, 10, 0.2235286702527051948, 0.7764713297472948052},
        {410, 1000, 0.37981267195367582528, 0.44070745875291158747},
        {1, 1, 0.14674631630957510269, 0.9996144190192440992},
        {0, 1, 0.00038558098075590080022, 0.85325368369042489731},
        {4102, 10000, 0.40058666038342478413, 0.41986531291786698741},
        {410000, 1000000, 0.40903628606853462521, 0.41096423490567864775},
        {0, 1000000, 4.910344357084462405e-10, 2.5119393107467843483e-6},
        {999999, 1000000, 0.99999532580795327017, 0.99999989210233753458},
        {410000000, 1000000000, 0.40996951667660182338, 0.41003048384437323426},
    };
    for (const Case& c : cases) {
        const auto [low, high] = JeffreysInterval(c.wins, c.games);
        EXPECT_NEAR(low, c.low, 1e-9) << c.wins << " of " << c.games;
        EXPECT_NEAR(high, c.high, 1e-9) << c.wins << " of " << c.games;
    }
}

TEST(JeffreysInterval, ConfidenceWidensItAndNoGamesIsEverything) {
    EXPECT_EQ(JeffreysInterval(0, 0), (std::pair<double, double>{0.0, 1.0}));
    const auto [low90, high90] = JeffreysInterval(41, 100, 0.90);
    const auto [low95, high95] = JeffreysInterval(41, 100, 0.95);
    const auto [low99, high99] = JeffreysInterval(41, 100, 0.99);
    EXPECT_LT(low99, low95);
    EXPECT_LT(low95, low90);
    EXPECT_LT(high90, high95);
    EXPECT_LT(high95, high99);
    // An equal-tailed interval: the share of the Beta distribution below
    // each end is half of what the confidence leaves out.
    EXPECT_NEAR(play::RegularizedIncompleteBeta(41.5, 59.5, low90), 0.05, 1e-12);
    EXPECT_NEAR(play::RegularizedIncompleteBeta(41.5, 59.5, high90), 0.95, 1e-12);
}

TEST(JeffreysInterval, RefusesImpossibleCounts) {
    const std::vector<std::tuple<std::int64_t, std::int64_t, double>> cases = {
        {-1, 10, 0.95}, {11, 10, 0.95}, {0, -1, 0.95},         {5, 10, 0.0},
        {5, 10, 1.0},   {5, 10, -0.5},  {5, 10, std::nan("")},
    };
    for (const auto& [wins, games, confidence] : cases) {
        EXPECT_THROW((void)JeffreysInterval(wins, games, confidence), std::invalid_argument)
            << wins << " of " << games << " at " << confidence;
    }
}

}  // namespace
}  // namespace brenlow3

// The one rule for time limits: a limit not above 0 is up at once, one past
// 1e9 s is never armed, any other counts from its start.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

#include "common/deadline.hpp"

namespace brenlow3::detail {
namespace {

// Deadlines are built from a table of limits and from a chosen start, and their answers on being
// armed, passed and the seconds left are checked together. Armed and passed are separate columns
// because neither follows from the other: an infinite limit is neither, while zero is both.
// Seconds left must exist exactly when the deadline is armed, even if it has already passed.
struct DeadlineCase {
    const char* name;
    std::optional<double> seconds;
    bool armed;
    bool passedAtOnce;
};

TEST(Deadline, OneRuleForEveryLimit) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    const DeadlineCase cases[] = {
        {"none", std::nullopt, false, false},
        {"zero", 0.0, true, true},
        {"negative", -1.0, true, true},
        {"not a number", nan, true, true},
        {"an hour", 3600.0, true, false},
        {"the longest armed", 1e9, true, false},
        {"past the longest", 1.5e9, false, false},
        {"infinite", infinity, false, false},
    };
    for (const DeadlineCase& c : cases) {
        const Deadline deadline(c.seconds);
        EXPECT_EQ(deadline.Armed(), c.armed) << c.name;
        EXPECT_EQ(deadline.Passed(), c.passedAtOnce) << c.name;
        EXPECT_EQ(deadline.SecondsLeft().has_value(), c.armed) << c.name;
        // NaN is unequal to itself, so comparing it would fail whatever the deadline kept.
        if (c.seconds && !std::isnan(*c.seconds)) {
            EXPECT_EQ(deadline.Seconds(), *c.seconds) << c.name;
        }
    }
}

TEST(Deadline, CountsFromItsStart) {
    // The start lies 10 s back: 5 s are used up, and 20 s leave at most 10. The clock moves on
    // between calls, so the remainder gets bounds, not an exact value.
    const auto start = Deadline::Clock::now() - std::chrono::seconds(10);
    EXPECT_TRUE(Deadline(5.0, start).Passed());
    const Deadline later(20.0, start);
    EXPECT_FALSE(later.Passed());
    ASSERT_TRUE(later.SecondsLeft());
    EXPECT_LE(*later.SecondsLeft(), 10.0);
    EXPECT_GT(*later.SecondsLeft(), 0.0);
}

TEST(Deadline, NoneIsNeverPassed) {
    const Deadline none;
    EXPECT_FALSE(none.Armed());
    EXPECT_FALSE(none.Passed());
    EXPECT_FALSE(none.SecondsLeft());
}

}  // namespace
}  // namespace brenlow3::detail

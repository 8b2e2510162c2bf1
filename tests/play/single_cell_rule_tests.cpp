// The single-cell rule, which the player's knowledge and the end-game search
// both apply: every count a number can lack against every count of unknown
// neighbours it can have.
#include <gtest/gtest.h>

#include "single_cell_rule.hpp"

namespace brenlow3::play {
namespace {

struct RuleCase {
    const char* name;
    std::int32_t lacking;
    std::int32_t unknown;
    RuleOutcome outcome;
};

void PrintTo(const RuleCase& c, std::ostream* os) { *os << c.name; }

class SingleCellRuleCase : public ::testing::TestWithParam<RuleCase> {};

TEST_P(SingleCellRuleCase, SettlesAllOrNothing) {
    EXPECT_EQ(GetParam().outcome, SingleCellRule(GetParam().lacking, GetParam().unknown));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SingleCellRuleCase,
    ::testing::Values(RuleCase{"MetWithUnknownsAround", 0, 3, RuleOutcome::AllSafe},
                      RuleCase{"LacksAsManyAsItsUnknowns", 3, 3, RuleOutcome::AllMines},
                      RuleCase{"LacksTheOneUnknown", 1, 1, RuleOutcome::AllMines},
                      RuleCase{"LacksAllEight", 8, 8, RuleOutcome::AllMines},
                      RuleCase{"LacksSomeOfItsUnknowns", 2, 3, RuleOutcome::Nothing},
                      RuleCase{"MetWithNoUnknownLeft", 0, 0, RuleOutcome::Nothing},
                      RuleCase{"LacksMoreThanItsUnknowns", 2, 1, RuleOutcome::Unmeetable},
                      RuleCase{"LacksOneWithNoUnknownLeft", 1, 0, RuleOutcome::Unmeetable},
                      RuleCase{"HasMoreMinesThanItsNumber", -1, 2, RuleOutcome::Unmeetable}),
    [](const ::testing::TestParamInfo<RuleCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace brenlow3::play

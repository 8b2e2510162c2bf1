// Statistics as one value: the Solver's properties read and write the same
// fields, the printer names every field at full precision, and equality sees
// a difference in any one field.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "brenlow3/solve.hpp"
#include "brenlow3/solver.hpp"
#include "brenlow3/statistics.hpp"

namespace brenlow3 {
namespace {

// A distinct value in every field; ComboPercent needs all 17 digits.
Statistics Distinct() {
    Statistics s;
    s.CCounter = 1;
    s.KPCounter = 2;
    s.KPCycles = 4;
    s.RunTime = 3;
    s.MaxNPCombos = 5.5;
    s.MaxPCombos = 6.5;
    s.MyMaxCombos = 7.25;
    s.ComboPercent = 0.1;
    s.TotNumCount = 9;
    s.TotMineCount = 10;
    s.TotQCount = 11;
    s.KPCombosValidated = 12;
    s.KpCombosFailed = 13;
    return s;
}

TEST(Statistics, SolverPropertiesAreTheFieldsOfItsValue) {
    const Statistics expected = Distinct();
    Solver solver;
#define BRENLOW3_SET_PROPERTY(type, name) solver.name(expected.name);
    BRENLOW3_STATISTICS_FIELDS(BRENLOW3_SET_PROPERTY)
#undef BRENLOW3_SET_PROPERTY
    EXPECT_EQ(expected, solver.Stats());
    EXPECT_EQ(expected, StatisticsOf(solver));

    Solver other;
    other.Stats(expected);
    EXPECT_EQ(expected.KpCombosFailed, other.KpCombosFailed());
    EXPECT_EQ(expected.ComboPercent, other.ComboPercent());
}

TEST(Statistics, ToStringNamesEveryFieldAtFullPrecision) {
    EXPECT_EQ(ToString(Distinct()),
              "CCounter=1 KPCounter=2 RunTime=3 KPCycles=4 MaxNPCombos=5.5 MaxPCombos=6.5 "
              "MyMaxCombos=7.25 ComboPercent=0.10000000000000001 TotNumCount=9 TotMineCount=10 "
              "TotQCount=11 KPCombosValidated=12 KpCombosFailed=13");
}

TEST(Statistics, EqualityAndTheTextSeeEachField) {
    const Statistics base = Distinct();
    std::vector<std::pair<std::string, Statistics>> changed;
#define BRENLOW3_CHANGE_FIELD(type, name)  \
    {                                      \
        Statistics s = base;               \
        s.name = s.name + type(100);       \
        changed.emplace_back(#name, s);    \
    }
    BRENLOW3_STATISTICS_FIELDS(BRENLOW3_CHANGE_FIELD)
#undef BRENLOW3_CHANGE_FIELD
    ASSERT_EQ(changed.size(), 13u);
    for (const auto& [name, s] : changed) {
        EXPECT_NE(base, s) << name;
        EXPECT_NE(ToString(base), ToString(s)) << name;
    }
}

}  // namespace
}  // namespace brenlow3

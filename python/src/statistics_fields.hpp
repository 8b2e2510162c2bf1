// The fields of a run's statistics by name, in the order of the command
// line's JSON line: one table for everything that takes a record apart field
// by field (its dict, its packed form) and puts it together again.
#pragma once

#include <cstdint>

#include "brenlow3/statistics.hpp"

namespace brenlow3_python {

struct StatisticsField {
    const char* Name;
    // One of the two is set: the field is a whole number or a real one.
    std::int32_t brenlow3::Statistics::*Whole;
    double brenlow3::Statistics::*Real;
};

inline constexpr StatisticsField kStatisticsFields[] = {
    {"CCounter", &brenlow3::Statistics::CCounter, nullptr},
    {"KPCounter", &brenlow3::Statistics::KPCounter, nullptr},
    {"KPCycles", &brenlow3::Statistics::KPCycles, nullptr},
    {"RunTime", &brenlow3::Statistics::RunTime, nullptr},
    {"MaxNPCombos", nullptr, &brenlow3::Statistics::MaxNPCombos},
    {"MaxPCombos", nullptr, &brenlow3::Statistics::MaxPCombos},
    {"MyMaxCombos", nullptr, &brenlow3::Statistics::MyMaxCombos},
    {"ComboPercent", nullptr, &brenlow3::Statistics::ComboPercent},
    {"TotNumCount", &brenlow3::Statistics::TotNumCount, nullptr},
    {"TotMineCount", &brenlow3::Statistics::TotMineCount, nullptr},
    {"TotQCount", &brenlow3::Statistics::TotQCount, nullptr},
    {"KPCombosValidated", &brenlow3::Statistics::KPCombosValidated, nullptr},
    {"KpCombosFailed", &brenlow3::Statistics::KpCombosFailed, nullptr},
};

}  // namespace brenlow3_python

#include "json_output.hpp"

#include <cmath>

namespace brenlow3_cli {
namespace {

nlohmann::ordered_json Number(double value) {
    if (!std::isfinite(value)) return nullptr;
    return value;
}

}  // namespace

nlohmann::ordered_json ToJson(const RunRecord& record) {
    nlohmann::ordered_json out;
    out["file"] = record.File;
    out["CCounter"] = record.Stats.CCounter;
    out["KPCounter"] = record.Stats.KPCounter;
    out["KPCycles"] = record.Stats.KPCycles;
    out["RunTime"] = record.Stats.RunTime;
    out["MaxNPCombos"] = Number(record.Stats.MaxNPCombos);
    out["MaxPCombos"] = Number(record.Stats.MaxPCombos);
    out["MyMaxCombos"] = Number(record.Stats.MyMaxCombos);
    out["ComboPercent"] = Number(record.Stats.ComboPercent);
    out["TotNumCount"] = record.Stats.TotNumCount;
    out["TotMineCount"] = record.Stats.TotMineCount;
    out["TotQCount"] = record.Stats.TotQCount;
    out["KPCombosValidated"] = record.Stats.KPCombosValidated;
    out["KpCombosFailed"] = record.Stats.KpCombosFailed;
    out["Messages"] = nlohmann::ordered_json::array();
    for (const auto& message : record.Messages) out["Messages"].push_back(message);
    if (record.Error) out["error"] = *record.Error;
    return out;
}

std::string ToJsonLine(const RunRecord& record) {
    return ToJson(record).dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace brenlow3_cli

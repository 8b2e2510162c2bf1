/*
 * Turns the record of one run into a JSON object and that object into one line of text, with the
 * keys in the order they are assigned, since ordered_json keeps insertion order.
 */
#include "json_output.hpp"

#include <cmath>

namespace brenlow3_cli {
namespace {

nlohmann::ordered_json Number(double value) {
    // JSON has no infinity or NaN, so either becomes null.
    if (!std::isfinite(value)) return nullptr;
    return value;
}

}  // namespace

nlohmann::ordered_json ToJson(const RunRecord& record) {
    nlohmann::ordered_json out;
    out["file"] = record.File;
    out["CCounter"] = record.CCounter;
    out["KPCounter"] = record.KPCounter;
    out["KPCycles"] = record.KPCycles;
    out["RunTime"] = record.RunTime;
    out["MaxNPCombos"] = Number(record.MaxNPCombos);
    out["MaxPCombos"] = Number(record.MaxPCombos);
    out["MyMaxCombos"] = Number(record.MyMaxCombos);
    out["ComboPercent"] = Number(record.ComboPercent);
    out["TotNumCount"] = record.TotNumCount;
    out["TotMineCount"] = record.TotMineCount;
    out["TotQCount"] = record.TotQCount;
    out["KPCombosValidated"] = record.KPCombosValidated;
    out["KpCombosFailed"] = record.KpCombosFailed;
    // Set before the loop so that a run without messages still gives [] and not a missing key.
    out["Messages"] = nlohmann::ordered_json::array();
    for (const auto& message : record.Messages) out["Messages"].push_back(message);
    if (record.Error) out["error"] = *record.Error;
    return out;
}

std::string ToJsonLine(const RunRecord& record) {
    // An indent of -1 puts everything on one line; bytes that are not valid UTF-8, which a file
    // name can hold, become U+FFFD where the default handler would throw.
    return ToJson(record).dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace brenlow3_cli

/*
 * Turns the record of a run into JSON, either as an object or as one line of text. ToJson settles
 * the keys and their order, and ToJsonLine writes out whatever that object holds, so a new field
 * needs adding in ToJson alone, provided it is a string, an array of strings or a number.
 */
#include "json_output.hpp"

#include <cmath>

#include "solver/json_text.hpp"

namespace brenlow3_cli {
namespace {

nlohmann::ordered_json Number(double value) {
    // JSON has no way to write infinity or NaN.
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
    // Set before the loop so that a run without messages still gives [].
    out["Messages"] = nlohmann::ordered_json::array();
    for (const auto& message : record.Messages) out["Messages"].push_back(message);
    if (record.Error) out["error"] = *record.Error;
    return out;
}

// The strings (the file, the messages, the failure) go through the one
// writer of JSON strings, which keeps every byte; the numbers as the JSON
// library writes them.
std::string ToJsonLine(const RunRecord& record) {
    // Kept in a variable because items() only refers to the object, which must live through the
    // loop.
    const nlohmann::ordered_json object = ToJson(record);
    std::string out = "{";
    bool first = true;
    for (const auto& [key, value] : object.items()) {
        if (!first) out += ',';
        first = false;
        brenlow3::detail::AppendJsonString(out, key);
        out += ':';
        if (value.is_string()) {
            brenlow3::detail::AppendJsonString(out, value.get_ref<const std::string&>());
        } else if (value.is_array()) {
            out += '[';
            for (std::size_t i = 0; i < value.size(); ++i) {
                if (i > 0) out += ',';
                // Elements must be strings: get_ref throws for another type.
                brenlow3::detail::AppendJsonString(out, value[i].get_ref<const std::string&>());
            }
            out += ']';
        } else {
            // Numbers and null come here; dump would throw on a string that is not valid UTF-8,
            // hence the separate branches above.
            out += value.dump();
        }
    }
    out += '}';
    return out;
}

}  // namespace brenlow3_cli

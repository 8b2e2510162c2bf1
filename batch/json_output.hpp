// JSON form of a run: one object whose keys are the Solver property names,
// plus "file" and, for a failed run, "error".
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "run_record.hpp"

namespace brenlow3_cli {

// Counters become integers, the doubles numbers; a non-finite double (an
// unbounded combination count, say) becomes null. Messages is always an array.
nlohmann::ordered_json ToJson(const RunRecord& record);

// The object on one line, without the line end. Text that is not valid UTF-8
// (a board may hold any bytes) keeps its bytes as \udcXX escapes
// (solver/json_text.hpp) rather than failing.
std::string ToJsonLine(const RunRecord& record);

}  // namespace brenlow3_cli

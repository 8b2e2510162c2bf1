// The statistics table: one row per run under the headers Board, Combos,
// KPoints, Cycles, Rtime, MsgCtr, Success, Failed, in aligned columns.
#pragma once

#include <string>
#include <vector>

#include "run_record.hpp"

namespace brenlow3_cli {

// The header line and one line per record, in the order given, each ending
// with "\n". Board is left-aligned, the numbers right-aligned; columns are
// two spaces apart. Board is the file's name as it is (so that names that
// differ only by case stay apart), or its path where several records share
// the name; control bytes show as \xNN. A failed run's row has "-" for every
// number and "failed: " and its failure text after the last column.
std::string FormatStatsTable(const std::vector<RunRecord>& records);

}  // namespace brenlow3_cli

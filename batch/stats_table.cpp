#include "stats_table.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <map>
#include <utility>

#include "text_util.hpp"

namespace brenlow3_cli {
namespace {

constexpr std::size_t kColumns = 8;
constexpr std::array<const char*, kColumns> kHeaders = {"Board", "Combos", "KPoints", "Cycles",
                                                        "Rtime", "MsgCtr", "Success", "Failed"};
constexpr const char* kGap = "  ";

using Cells = std::array<std::string, kColumns>;

constexpr const char* kNoValue = "-";

// A failed run has no statistics to show: every number is "-", and the
// failure follows the last column.
Cells RowCells(const RunRecord& r, std::string shownName) {
    if (r.Failed()) {
        Cells cells;
        cells.fill(kNoValue);
        cells[0] = std::move(shownName);
        return cells;
    }
    return {std::move(shownName),
            std::to_string(r.Stats.CCounter),
            std::to_string(r.Stats.KPCounter),
            std::to_string(r.Stats.KPCycles),
            std::to_string(r.Stats.RunTime),
            std::to_string(r.Messages.size()),
            std::to_string(r.Stats.KPCombosValidated),
            std::to_string(r.Stats.KpCombosFailed)};
}

void AppendPadded(std::string& line, const std::string& cell, std::size_t width, bool left) {
    const std::size_t pad = width - std::min(width, DisplayWidth(cell));
    if (!left) line.append(pad, ' ');
    line += cell;
    if (left) line.append(pad, ' ');
}

std::string FormatLine(const Cells& cells, const std::array<std::size_t, kColumns>& widths) {
    std::string line;
    for (std::size_t c = 0; c < kColumns; ++c) {
        if (c > 0) line += kGap;
        // The first column is text, the others numbers.
        AppendPadded(line, cells[c], widths[c], c == 0);
    }
    return line;
}

}  // namespace

std::string FormatStatsTable(const std::vector<RunRecord>& records) {
    Cells header;
    std::copy(kHeaders.begin(), kHeaders.end(), header.begin());

    // A board shows as its file name, case kept; files that share a name
    // (from different folders) show as their paths instead, and so does a
    // path without a file name ("boards/").
    std::map<std::string, std::size_t> nameCount;
    for (const auto& record : records) ++nameCount[FileName(record.File)];
    std::vector<Cells> rows;
    rows.reserve(records.size());
    for (const auto& record : records) {
        const std::string name = FileName(record.File);
        const bool byPath = name.empty() || nameCount[name] > 1;
        rows.push_back(RowCells(record, TableName(byPath ? record.File : name)));
    }

    std::array<std::size_t, kColumns> widths{};
    for (std::size_t c = 0; c < kColumns; ++c) {
        widths[c] = DisplayWidth(header[c]);
        for (const auto& row : rows) widths[c] = std::max(widths[c], DisplayWidth(row[c]));
    }

    std::string out = FormatLine(header, widths) + "\n";
    for (std::size_t i = 0; i < rows.size(); ++i) {
        out += FormatLine(rows[i], widths);
        if (records[i].Error) out += std::string(kGap) + "failed: " + OneLine(*records[i].Error);
        out += "\n";
    }
    return out;
}

}  // namespace brenlow3_cli

/*
 * Turns solve records into a plain-text table with one header line and one line for each record.
 * Every record first becomes a row of strings, because the column widths depend on the header and
 * all rows together; only then are the lines padded and joined.
 */
#include "stats_table.hpp"

#include <algorithm>
#include <array>
#include <cstddef>

#include "text_util.hpp"

namespace brenlow3_cli {
namespace {

constexpr std::size_t kColumns = 8;
constexpr std::array<const char*, kColumns> kHeaders = {"Board", "Combos", "KPoints", "Cycles",
                                                        "Rtime", "MsgCtr", "Success", "Failed"};
constexpr const char* kGap = "  ";

using Cells = std::array<std::string, kColumns>;

Cells RowCells(const RunRecord& r) {
    return {BoardName(r.File),
            std::to_string(r.CCounter),
            std::to_string(r.KPCounter),
            std::to_string(r.KPCycles),
            std::to_string(r.RunTime),
            std::to_string(r.Messages.size()),
            std::to_string(r.KPCombosValidated),
            std::to_string(r.KpCombosFailed)};
}

void AppendPadded(std::string& line, const std::string& cell, std::size_t width, bool left) {
    // The min keeps the unsigned subtraction from wrapping when a cell is wider than its column.
    // With width 8, a cell of display width 6 gets 2 spaces, and one of width 10 gets none and is
    // not cut.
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

    std::vector<Cells> rows;
    rows.reserve(records.size());
    for (const auto& record : records) rows.push_back(RowCells(record));

    std::array<std::size_t, kColumns> widths{};
    for (std::size_t c = 0; c < kColumns; ++c) {
        widths[c] = DisplayWidth(header[c]);
        for (const auto& row : rows) widths[c] = std::max(widths[c], DisplayWidth(row[c]));
    }

    std::string out = FormatLine(header, widths) + "\n";
    for (std::size_t i = 0; i < rows.size(); ++i) {
        out += FormatLine(rows[i], widths);
        // The failure text follows the last column and takes no part in the widths, so a long one
        // cannot stretch the table. rows[i] was built from records[i], so the index serves both.
        if (records[i].Error) out += kGap + OneLine(*records[i].Error);
        out += "\n";
    }
    return out;
}

}  // namespace brenlow3_cli

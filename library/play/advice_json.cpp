// The advice as one JSON object, written by hand in a fixed order of keys:
// the command line prints it, and the Python module and the web build give
// the same text.
#include <cstdio>
#include <string>
#include <vector>

#include "brenlow3/advice.hpp"
#include "solver/double_chars.hpp"
#include "solver/json_text.hpp"

namespace brenlow3 {
namespace {

void AppendCell(std::string& out, const CellPosition& cell) {
    out += '[' + std::to_string(cell.Row) + ',' + std::to_string(cell.Column) + ']';
}

void AppendCells(std::string& out, const std::vector<CellPosition>& cells) {
    out += '[';
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (i > 0) out += ',';
        AppendCell(out, cells[i]);
    }
    out += ']';
}

// The shortest text that reads back as the same double (std::to_chars,
// or where it is missing the same text by other means).
void AppendDouble(std::string& out, double value) { brenlow3::detail::AppendShortest(out, value); }

// A JSON string as every JSON of the programs writes one (solver/json_text.hpp).
void AppendString(std::string& out, const std::string& text) { brenlow3::detail::AppendJsonString(out, text); }

void AppendMove(std::string& out, const AdvisedMove& move) {
    out += "{\"cell\":";
    AppendCell(out, move.Cell);
    out += ",\"safety\":";
    AppendDouble(out, move.Safety);
    out += ",\"progress\":";
    AppendDouble(out, move.Progress);
    out += ",\"win_chance\":";
    if (move.WinChance) {
        AppendDouble(out, *move.WinChance);
    } else {
        out += "null";
    }
    out += ",\"exact\":";
    out += move.Exact ? "true" : "false";
    out += '}';
}

}  // namespace

std::string AdviceJson(const Advice& advice, const std::string& file) {
    std::string out = "{\"file\":";
    AppendString(out, file);
    out += ",\"consistent\":";
    out += advice.Consistent ? "true" : "false";
    if (!advice.Consistent) {
        out += ",\"reason\":";
        AppendString(out, advice.Reason);
        out += ",\"conflict\":";
        AppendCells(out, advice.Conflict);
    }
    out += ",\"mines\":";
    out += advice.MineTotal ? std::to_string(*advice.MineTotal) : "null";
    out += ",\"best\":";
    if (advice.Best) {
        AppendMove(out, *advice.Best);
    } else {
        out += "null";
    }
    out += ",\"moves\":[";
    for (std::size_t i = 0; i < advice.Moves.size(); ++i) {
        if (i > 0) out += ',';
        AppendMove(out, advice.Moves[i]);
    }
    out += "],\"safe\":";
    AppendCells(out, advice.Safe);
    out += ",\"mines_certain\":";
    AppendCells(out, advice.MinesCertain);
    out += ",\"dead\":";
    AppendCells(out, advice.Dead);
    out += ",\"fifty_fifty\":[";
    for (std::size_t i = 0; i < advice.FiftyFifty.size(); ++i) {
        if (i > 0) out += ',';
        out += '[';
        AppendCell(out, advice.FiftyFifty[i].first);
        out += ',';
        AppendCell(out, advice.FiftyFifty[i].second);
        out += ']';
    }
    out += "]}";
    return out;
}

}  // namespace brenlow3

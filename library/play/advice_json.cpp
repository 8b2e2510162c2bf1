// The advice as one JSON object, written by hand in a fixed order of keys:
// the command line prints it, and the Python module and the web build give
// the same text.
#include <charconv>
#include <cstdio>
#include <string>
#include <vector>

#include "brenlow3/advice.hpp"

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

// The shortest text that reads back as the same double.
void AppendDouble(std::string& out, double value) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

// A JSON string: the quote, the backslash and control bytes escaped; bytes
// that are not valid UTF-8 become U+FFFD, so the object is always valid.
void AppendString(std::string& out, const std::string& text) {
    out += '"';
    std::size_t i = 0;
    while (i < text.size()) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte == '"' || byte == '\\') {
            out += '\\';
            out += static_cast<char>(byte);
            ++i;
        } else if (byte < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", byte);
            out += escape;
            ++i;
        } else if (byte < 0x80) {
            out += static_cast<char>(byte);
            ++i;
        } else {
            // The length a lead byte announces, and whether the sequence is
            // well formed (no overlong form, no surrogate, at most U+10FFFF).
            const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC2 ? 2 : 0;
            bool valid = length > 0 && byte <= 0xF4 && i + length <= text.size();
            for (std::size_t k = 1; valid && k < length; ++k)
                valid = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
            if (valid && length == 3) {
                const auto second = static_cast<unsigned char>(text[i + 1]);
                valid = !(byte == 0xE0 && second < 0xA0) && !(byte == 0xED && second >= 0xA0);
            }
            if (valid && length == 4) {
                const auto second = static_cast<unsigned char>(text[i + 1]);
                valid = !(byte == 0xF0 && second < 0x90) && !(byte == 0xF4 && second >= 0x90);
            }
            if (valid) {
                out.append(text, i, length);
                i += length;
            } else {
                out += "\xEF\xBF\xBD";
                ++i;
            }
        }
    }
    out += '"';
}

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

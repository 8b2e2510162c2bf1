#include "board_display.hpp"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "brenlow3/board.hpp"
#include "text_util.hpp"

namespace brenlow3_cli {
namespace {

constexpr const char* kReset = "\x1b[0m";

bool IsNumber(const std::string& text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// What a cell shows: its text, with "." for a blank and control characters
// spelled out so that they can neither break the grid nor drive the terminal.
std::string Visible(const std::string& text) {
    if (text.empty()) return ".";
    return OneLine(text);
}

}  // namespace

// SGR parameters for a cell, or "" for the terminal's own colour.
std::string BoardCellStyle(const std::string& text) {
    if (text == "M") return "1;31";
    if (text == "?") return "2";
    if (text == "N") return "32";
    if (text.empty()) return "2";
    if (IsNumber(text)) {
        // Neighbour counts 1..8 each get a colour of their own; 0 is dimmed
        // and larger numbers (combination counts) are bold.
        static const char* const kByValue[] = {"2", "34", "32", "33", "35", "36", "94", "95", "97"};
        const std::string digits =
            text.substr(std::min(text.find_first_not_of('0'), text.size() - 1));
        if (digits.size() == 1) return kByValue[digits[0] - '0'];
        return "1";
    }
    return "";
}

bool UseColour(ColourMode mode) {
    switch (mode) {
        case ColourMode::Always:
            return true;
        case ColourMode::Never:
            return false;
        case ColourMode::Auto:
            break;
    }
    const char* noColour = std::getenv("NO_COLOR");
    if (noColour != nullptr && *noColour != '\0') return false;
    const char* term = std::getenv("TERM");
    if (term != nullptr && std::strcmp(term, "dumb") == 0) return false;
    return ::isatty(STDOUT_FILENO) == 1;
}

CellGrid GridOf(const brenlow3::Board& board) {
    CellGrid grid;
    const std::int32_t maxY = board.SizeOfY();
    const std::int32_t maxX = board.SizeOfX();
    grid.reserve(static_cast<std::size_t>(maxY + 1));
    for (std::int32_t y = 0; y <= maxY; ++y) {
        std::vector<std::string> row;
        row.reserve(static_cast<std::size_t>(maxX + 1));
        for (std::int32_t x = 0; x <= maxX; ++x) row.push_back(board.Value(y, x));
        grid.push_back(std::move(row));
    }
    return grid;
}

std::string RenderGrid(const CellGrid& grid, bool colour) {
    return RenderGrid(grid, colour, [](std::size_t, std::size_t, const std::string& text) {
        return BoardCellStyle(text);
    });
}

std::string RenderGrid(const CellGrid& grid, bool colour, const CellStyle& style) {
    std::vector<std::size_t> widths;
    for (const auto& row : grid) {
        if (widths.size() < row.size()) widths.resize(row.size(), 0);
        for (std::size_t x = 0; x < row.size(); ++x) {
            widths[x] = std::max(widths[x], DisplayWidth(Visible(row[x])));
        }
    }

    std::string out;
    for (std::size_t y = 0; y < grid.size(); ++y) {
        const auto& row = grid[y];
        for (std::size_t x = 0; x < row.size(); ++x) {
            if (x > 0) out += ' ';
            const std::string shown = Visible(row[x]);
            out.append(widths[x] - DisplayWidth(shown), ' ');
            const std::string sgr = colour ? style(y, x, row[x]) : std::string();
            if (sgr.empty()) {
                out += shown;
            } else {
                out += "\x1b[" + sgr + "m" + shown + kReset;
            }
        }
        out += '\n';
    }
    return out;
}

}  // namespace brenlow3_cli

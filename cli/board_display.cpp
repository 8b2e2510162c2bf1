#include "board_display.hpp"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include <vector>

#include "brenlow3/board_file.hpp"
#include "text_util.hpp"

namespace brenlow3_cli {
namespace {

constexpr const char* kReset = "\x1b[0m";

bool IsNumber(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool HasControl(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u < 0x20 || u == 0x7f;
    });
}

// What a cell shows: its text, with "." for a blank and control characters
// spelled out so that they can neither break the grid nor drive the terminal.
// A text without control characters is shown as it is, with no copy.
std::string_view Visible(std::string_view text, std::string& scratch) {
    if (text.empty()) return ".";
    if (!HasControl(text)) return text;
    std::string& out = scratch;
    out.clear();
    for (unsigned char c : text) {
        if (c < 0x20 || c == 0x7f) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
            out += escaped;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

}  // namespace

// SGR parameters for a cell, or "" for the terminal's own colour.
std::string BoardCellStyle(std::string_view text) {
    if (text == "M") return "1;31";
    if (text == "?") return "2";
    if (text == "N") return "32";
    if (text.empty()) return "2";
    if (IsNumber(text)) {
        // Neighbour counts 1..8 each get a colour of their own; 0 is dimmed
        // and larger numbers (combination counts) are bold.
        static const char* const kByValue[] = {"2", "34", "32", "33", "35", "36", "94", "95", "97"};
        const std::string_view digits =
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

void WriteGrid(std::ostream& out, std::int32_t rows, std::int32_t columns, const CellText& text,
               bool colour, const CellStyle& style) {
    std::string scratch;
    std::string shownScratch;
    // First the width of every column, then the rows, one at a time.
    std::vector<std::size_t> widths(static_cast<std::size_t>(std::max(columns, 0)), 0);
    for (std::int32_t y = 0; y < rows; ++y) {
        for (std::int32_t x = 0; x < columns; ++x) {
            std::size_t& width = widths[static_cast<std::size_t>(x)];
            width = std::max(width, DisplayWidth(Visible(text(y, x, scratch), shownScratch)));
        }
    }
    std::string line;
    for (std::int32_t y = 0; y < rows; ++y) {
        line.clear();
        for (std::int32_t x = 0; x < columns; ++x) {
            if (x > 0) line += ' ';
            const std::string_view cell = text(y, x, scratch);
            const std::string_view shown = Visible(cell, shownScratch);
            line.append(widths[static_cast<std::size_t>(x)] - DisplayWidth(shown), ' ');
            const std::string sgr = colour ? style(y, x, cell) : std::string();
            if (sgr.empty()) {
                line += shown;
            } else {
                line += "\x1b[";
                line += sgr;
                line += 'm';
                line += shown;
                line += kReset;
            }
        }
        line += '\n';
        out.write(line.data(), static_cast<std::streamsize>(line.size()));
    }
}

CellText TextsOf(const brenlow3::BoardTexts& board) {
    return [&board](std::int32_t y, std::int32_t x, std::string&) { return board.Text(y, x); };
}

void WriteBoardGrid(std::ostream& out, const brenlow3::BoardTexts& board, bool colour) {
    WriteGrid(out, board.Rows(), board.Columns(), TextsOf(board), colour,
              [](std::int32_t, std::int32_t, std::string_view text) { return BoardCellStyle(text); });
}

}  // namespace brenlow3_cli

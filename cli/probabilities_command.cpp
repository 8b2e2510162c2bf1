#include "probabilities_command.hpp"

#include <charconv>
#include <iostream>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <stop_token>

#include "board_display.hpp"
#include "file_names.hpp"
#include "brenlow3/board.hpp"
#include "brenlow3/board_file.hpp"
#include "brenlow3/errors.hpp"
#include "brenlow3/output_file.hpp"
#include "brenlow3/probability.hpp"

namespace brenlow3_cli {
namespace {

constexpr int kFileDigits = 6;    // --out
constexpr int kScreenDigits = 3;  // the printed board

using brenlow3::Board;
using brenlow3::CellPosition;
using brenlow3::MineProbabilities;

// ---- JSON -------------------------------------------------------------------
// Written by hand rather than through a JSON document: a board of a million
// cells would otherwise hold a million JSON values at once.

void AppendCells(std::string& out, const std::vector<CellPosition>& cells) {
    out += '[';
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (i > 0) out += ',';
        out += '[' + std::to_string(cells[i].Row) + ',' + std::to_string(cells[i].Column) + ']';
    }
    out += ']';
}

// The shortest text that reads back as the same double.
void AppendDouble(std::string& out, double value) {
    char buffer[32];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    (void)ec;
    out.append(buffer, end);
}

std::string JsonString(const std::string& text) {
    return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string ToJson(const std::string& file, const MineProbabilities& result) {
    std::string out = "{\"file\":" + JsonString(file);
    out += ",\"consistent\":";
    out += result.Consistent() ? "true" : "false";
    if (!result.Consistent()) {
        out += ",\"conflict\":";
        AppendCells(out, result.Conflict());
        out += ",\"reason\":" + JsonString(result.Reason());
    }
    out += ",\"placements\":\"" + result.Placements().get_str() + '"';
    out += ",\"probabilities\":[";
    for (std::int32_t y = 0; y < result.Rows(); ++y) {
        if (y > 0) out += ',';
        out += '[';
        for (std::int32_t x = 0; x < result.Columns(); ++x) {
            if (x > 0) out += ',';
            if (result.Consistent() && result.IsUnknown(y, x)) {
                AppendDouble(out, result.Probability(y, x));
            } else {
                out += "null";
            }
        }
        out += ']';
    }
    out += "],\"safe\":";
    AppendCells(out, result.SafeCells());
    out += ",\"mines\":";
    AppendCells(out, result.MineCells());
    out += '}';
    return out;
}

// ---- The board file of probabilities ----------------------------------------

// Every "?" of a consistent board becomes its probability; every other cell
// keeps its text. Written whole by the one output writer, as the solver
// writes its files, so a failure leaves no truncated file.
void WriteProbabilityBoard(const brenlow3::OutputFile& target, const Board& board,
                           const MineProbabilities& result, const std::stop_token& cancel) {
    std::string bytes;
    for (std::int32_t y = 0; y < result.Rows(); ++y) {
        for (std::int32_t x = 0; x < result.Columns(); ++x) {
            if (x > 0) bytes += ',';
            bytes += result.Consistent() && result.IsUnknown(y, x) ? result.Decimal(y, x, kFileDigits)
                                                                   : board.Value(y, x);
        }
        bytes += "\r\n";
    }

    target.Write(bytes, cancel);
}

// ---- The printed board ---------------------------------------------------------

std::string RenderProbabilities(const Board& board, const MineProbabilities& result, bool colour) {
    CellGrid grid = GridOf(board);
    const bool shown = result.Consistent();
    if (shown) {
        for (std::int32_t y = 0; y < result.Rows(); ++y) {
            for (std::int32_t x = 0; x < result.Columns(); ++x) {
                if (result.IsUnknown(y, x)) grid[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] = result.Decimal(y, x, kScreenDigits);
            }
        }
    }
    // Certain cells bold, the rest from green (unlikely) to red (likely).
    const CellStyle style = [&](std::size_t row, std::size_t column, const std::string& text) -> std::string {
        const auto y = static_cast<std::int32_t>(row);
        const auto x = static_cast<std::int32_t>(column);
        if (!shown || !result.IsUnknown(y, x)) return BoardCellStyle(text);
        const double p = result.Probability(y, x);
        if (p == 0.0) return "1;32";
        if (p == 1.0) return "1;31";
        if (p < 0.25) return "32";
        if (p < 0.5) return "33";
        return "31";
    };
    std::string out = RenderGrid(grid, colour, style);
    if (shown) {
        out += "placements: " + result.Placements().get_str() + '\n';
        out += "certain: " + std::to_string(result.SafeCells().size()) + " safe, " +
               std::to_string(result.MineCells().size()) + " mines\n";
    } else {
        out += "no consistent placement: " + result.Reason() + '\n';
    }
    return out;
}

}  // namespace

int RunProbabilitiesCommand(const ProbabilitiesOptions& options, const std::stop_token& stop) {
    const Board board = ReadNamedBoard(options.Board);
    brenlow3::ProbabilityOptions engine;
    engine.MineTotal = options.Mines;
    engine.Cancellation = stop;
    MineProbabilities result;
    try {
        result = brenlow3::ComputeMineProbabilities(board, engine);
    } catch (brenlow3::Error& error) {
        error.SetFile(BoardLabel(options.Board));
        throw;
    } catch (const std::runtime_error& error) {
        throw std::runtime_error(BoardLabel(options.Board) + ": " + error.what());
    }

    if (options.Out) WriteProbabilityBoard(OutputFileOf(*options.Out), board, result, stop);
    // With the board file on standard output, the rest goes to standard error.
    std::ostream& report = options.Out && IsStandardStream(*options.Out) ? std::cerr : std::cout;
    if (options.Json) {
        report << ToJson(options.Board, result) << '\n';
    } else if (!options.Out) {
        report << RenderProbabilities(board, result, UseColour(options.Colour));
    } else if (!result.Consistent()) {
        report << "no consistent placement: " << result.Reason() << '\n';
    }
    report.flush();
    return 0;
}

}  // namespace brenlow3_cli

#include "probabilities_command.hpp"

#include <charconv>
#include <iostream>
#include <new>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <stop_token>

#include "board_display.hpp"
#include "file_names.hpp"
#include "brenlow3/board_file.hpp"
#include "brenlow3/errors.hpp"
#include "brenlow3/output_file.hpp"
#include "brenlow3/probability.hpp"

namespace brenlow3_cli {
namespace {

constexpr int kFileDigits = 6;    // --out
constexpr int kScreenDigits = 3;  // the printed board

using brenlow3::BoardTexts;
using brenlow3::CellPosition;
using brenlow3::MineProbabilities;

// ---- JSON -------------------------------------------------------------------
// Written by hand, a row at a time, rather than through a JSON document: a
// board of a million cells would otherwise hold a million JSON values at once.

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

void Flush(std::ostream& out, std::string& text) {
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    text.clear();
}

void WriteJson(std::ostream& stream, const std::string& file, const MineProbabilities& result) {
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
        Flush(stream, out);
    }
    out += "],\"safe\":";
    AppendCells(out, result.SafeCells());
    Flush(stream, out);
    out += ",\"mines\":";
    AppendCells(out, result.MineCells());
    out += "}\n";
    Flush(stream, out);
}

// ---- The board file of probabilities ----------------------------------------

// Line `y` of the board file of probabilities: every "?" of a consistent
// board becomes its probability; every other cell keeps its text.
void ProbabilityLine(std::string& line, std::int32_t y, const BoardTexts& board,
                     const MineProbabilities& result) {
    line.clear();
    for (std::int32_t x = 0; x < result.Columns(); ++x) {
        if (x > 0) line += ',';
        if (result.Consistent() && result.IsUnknown(y, x)) {
            line += result.Decimal(y, x, kFileDigits);
        } else {
            line += board.Text(y, x);
        }
    }
    line += "\r\n";
}

// The whole file formatted first, then written by the one output writer, as
// the solver writes its files, so a failure leaves no truncated file.
void WriteProbabilityBoard(const brenlow3::OutputFile& target, const BoardTexts& board,
                           const MineProbabilities& result, const std::stop_token& cancel) {
    std::string bytes;
    std::string line;
    for (std::int32_t y = 0; y < result.Rows(); ++y) {
        ProbabilityLine(line, y, board, result);
        bytes += line;
    }
    target.Write(bytes, cancel);
}

// Every cell of the board, "M", "?" and numbered alike.
std::int64_t CellCount(const BoardTexts& board) {
    return std::int64_t{board.Rows()} * std::int64_t{board.Columns()};
}

// ---- The printed board ---------------------------------------------------------

void WriteProbabilities(std::ostream& out, const BoardTexts& board, const MineProbabilities& result,
                        bool colour) {
    const bool shown = result.Consistent();
    const CellText text = [&](std::int32_t y, std::int32_t x, std::string& scratch) -> std::string_view {
        if (shown && result.IsUnknown(y, x)) {
            scratch = result.Decimal(y, x, kScreenDigits);
            return scratch;
        }
        return board.Text(y, x);
    };
    // Certain cells bold, the rest from green (unlikely) to red (likely).
    const CellStyle style = [&](std::int32_t y, std::int32_t x, std::string_view cell) -> std::string {
        if (!shown || !result.IsUnknown(y, x)) return BoardCellStyle(cell);
        const double p = result.Probability(y, x);
        if (p == 0.0) return "1;32";
        if (p == 1.0) return "1;31";
        if (p < 0.25) return "32";
        if (p < 0.5) return "33";
        return "31";
    };
    WriteGrid(out, result.Rows(), result.Columns(), text, colour, style);
    if (shown) {
        out << "placements: " << result.Placements().get_str() << '\n';
        out << "certain: " << result.SafeCells().size() << " safe, " << result.MineCells().size()
            << " mines\n";
    } else {
        out << "no consistent placement: " << result.Reason() << '\n';
    }
}

int ReportProbabilities(const ProbabilitiesOptions& options, const std::stop_token& stop) {
    // The board in its compact form, a few bytes a cell beyond the file; the
    // engine, the printed board and the outputs all read it.
    const BoardTexts board = ReadNamedBoardTexts(options.Board);
    if (options.Mines) CheckMineTotal(*options.Mines, CellCount(board));
    brenlow3::ProbabilityOptions engine;
    engine.MineTotal = options.Mines;
    engine.Cancellation = stop;
    engine.TimeLimit = options.TimeLimit;
    engine.MemoryBudget = options.MaxMemory;
    MineProbabilities result;
    try {
        result = brenlow3::ComputeMineProbabilities(board, engine);
    } catch (brenlow3::Error& error) {
        error.SetFile(BoardLabel(options.Board));
        throw;
    } catch (const std::bad_alloc&) {
        brenlow3::MemoryError error("out of memory while counting the placements");
        error.SetFile(BoardLabel(options.Board));
        throw error;
    } catch (const std::runtime_error& error) {
        throw std::runtime_error(BoardLabel(options.Board) + ": " + error.what());
    }

    if (options.Out) WriteProbabilityBoard(OutputFileOf(*options.Out), board, result, stop);
    // With the board file on standard output, the rest goes to standard error.
    std::ostream& report = options.Out && IsStandardStream(*options.Out) ? std::cerr : std::cout;
    if (options.Json) {
        WriteJson(report, options.Board, result);
    } else if (!options.Out) {
        WriteProbabilities(report, board, result, UseColour(options.Colour));
    } else if (!result.Consistent()) {
        report << "no consistent placement: " << result.Reason() << '\n';
    }
    report.flush();
    return 0;
}

}  // namespace

void WriteProbabilityJson(std::ostream& out, const std::string& file,
                          const brenlow3::MineProbabilities& result) {
    WriteJson(out, file, result);
}

void WriteProbabilityFile(const brenlow3::OutputFile& target, const brenlow3::BoardTexts& board,
                          const brenlow3::MineProbabilities& result, const std::stop_token& cancel) {
    WriteProbabilityBoard(target, board, result, cancel);
}

int RunProbabilitiesCommand(const ProbabilitiesOptions& options, const std::stop_token& stop) {
    try {
        return ReportProbabilities(options, stop);
    } catch (const std::bad_alloc&) {
        brenlow3::MemoryError error("out of memory while reporting the probabilities");
        error.SetFile(BoardLabel(options.Board));
        throw error;
    }
}

}  // namespace brenlow3_cli

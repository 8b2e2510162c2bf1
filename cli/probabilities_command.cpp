#include "probabilities_command.hpp"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <nlohmann/json.hpp>
#include <random>
#include <stdexcept>
#include <system_error>

#include "board_display.hpp"
#include "brenlow3/board.hpp"
#include "brenlow3/board_file.hpp"
#include "brenlow3/errors.hpp"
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
// keeps its text. Written beside the target and renamed over it, as the
// solver writes its files, so a failure leaves no truncated file.
void WriteProbabilityBoard(const std::string& path, const Board& board, const MineProbabilities& result) {
    auto fail = [&](const std::string& what) {
        brenlow3::FileError error(what);
        error.SetFile(path);
        return error;
    };
    std::string bytes;
    for (std::int32_t y = 0; y < result.Rows(); ++y) {
        for (std::int32_t x = 0; x < result.Columns(); ++x) {
            if (x > 0) bytes += ',';
            bytes += result.Consistent() && result.IsUnknown(y, x) ? result.Decimal(y, x, kFileDigits)
                                                                   : board.Value(y, x);
        }
        bytes += "\r\n";
    }

    std::random_device entropy;
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, ".%08x.tmp", static_cast<unsigned>(entropy()));
    const std::string temp = path + suffix;
    std::FILE* file = std::fopen(temp.c_str(), "wbx");
    if (file == nullptr) {
        throw fail("cannot write the output file: " + std::generic_category().message(errno));
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    const int writeError = errno;
    const bool closed = std::fclose(file) == 0;
    std::error_code ec;
    if (!written || !closed) {
        std::filesystem::remove(temp, ec);
        throw fail("cannot write the output file: " + std::generic_category().message(writeError));
    }
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        std::error_code ignored;
        std::filesystem::remove(temp, ignored);
        throw fail("cannot replace the output file: " + ec.message());
    }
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

int RunProbabilitiesCommand(const ProbabilitiesOptions& options) {
    const Board board = brenlow3::ReadBoardFile(options.Board);
    brenlow3::ProbabilityOptions engine;
    engine.MineTotal = options.Mines;
    engine.TimeLimit = options.TimeLimit;
    engine.MemoryBudget = options.MaxMemory;
    MineProbabilities result;
    try {
        result = brenlow3::ComputeMineProbabilities(board, engine);
    } catch (brenlow3::Error& error) {
        error.SetFile(options.Board);
        throw;
    } catch (const std::runtime_error& error) {
        throw std::runtime_error(options.Board + ": " + error.what());
    }

    if (options.Out) WriteProbabilityBoard(*options.Out, board, result);
    if (options.Json) {
        std::cout << ToJson(options.Board, result) << '\n';
    } else if (!options.Out) {
        std::cout << RenderProbabilities(board, result, UseColour(options.Colour));
    } else if (!result.Consistent()) {
        std::cout << "no consistent placement: " << result.Reason() << '\n';
    }
    std::cout.flush();
    return 0;
}

}  // namespace brenlow3_cli

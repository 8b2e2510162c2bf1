#include "probabilities_command.hpp"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <new>
#include <stdexcept>
#include <stop_token>

#include "batch.hpp"
#include "batch_progress.hpp"
#include "board_display.hpp"
#include "file_names.hpp"
#include "probability_json.hpp"
#include "text_util.hpp"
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

// The engine's options for a count of `options`.
brenlow3::ProbabilityOptions EngineOptions(const ProbabilitiesOptions& options, const std::stop_token& stop) {
    brenlow3::ProbabilityOptions engine;
    engine.MineTotal = options.Mines;
    engine.Cancellation = stop;
    engine.TimeLimit = options.TimeLimit;
    if (options.MaxMemory > 0) engine.MemoryBudget = options.MaxMemory;
    return engine;
}

// Counts the board `name` (read as `board`); every failure names the board.
MineProbabilities Count(const std::string& name, const BoardTexts& board,
                        const brenlow3::ProbabilityOptions& engine) {
    try {
        return brenlow3::ComputeMineProbabilities(board, engine);
    } catch (brenlow3::Error& error) {
        error.SetFile(BoardLabel(name));
        throw;
    } catch (const std::bad_alloc&) {
        brenlow3::MemoryError error("out of memory while counting the placements");
        error.SetFile(BoardLabel(name));
        throw error;
    } catch (const std::runtime_error& error) {
        throw std::runtime_error(BoardLabel(name) + ": " + error.what());
    }
}

int ReportProbabilities(const ProbabilitiesOptions& options, const std::stop_token& stop) {
    // The board in its compact form, a few bytes a cell beyond the file; the
    // engine, the printed board and the outputs all read it.
    const BoardTexts board = ReadNamedBoardTexts(options.Board);
    if (options.Mines) CheckMineTotal(*options.Mines, CellCount(board));
    const MineProbabilities result = Count(options.Board, board, EngineOptions(options, stop));

    if (options.Out) WriteProbabilityBoard(OutputFileOf(*options.Out), board, result, stop);
    // With the board file on standard output, the rest goes to standard error.
    std::ostream& report = options.Out && IsStandardStream(*options.Out) ? std::cerr : std::cout;
    if (options.Json) {
        WriteProbabilityJson(report, options.Board, result);
    } else if (!options.Out) {
        WriteProbabilities(report, board, result, UseColour(options.Colour));
    } else if (!result.Consistent()) {
        report << "no consistent placement: " << result.Reason() << '\n';
    }
    report.flush();
    return 0;
}

// Every board is counted, failed or not; the report is in the batch's
// sorted order, whatever the number of threads.
int RunBatch(const ProbabilitiesOptions& options, const std::stop_token& stop) {
    const std::vector<ProbabilityJob> jobs = ProbabilityBatchJobs(options.Paths, *options.OutputDir);

    std::vector<ProbabilityRecord> records(jobs.size());
    if (options.Jobs > 1) {
        std::vector<std::string> names;
        names.reserve(jobs.size());
        for (const auto& job : jobs) names.push_back(job.Output);
        LookUpOnce(names);
    }
    {
        // On a terminal, how far the batch has come, on stderr; cleared
        // before the report.
        BatchProgress progress(jobs.size());
        std::optional<ProgressLine> line;
        if (::isatty(STDERR_FILENO) == 1) line.emplace(progress, STDERR_FILENO);
        ForEachInBatch(jobs.size(), options.Jobs, stop, &progress, [&](std::size_t i) {
            records[i] = CountBatchBoard(jobs[i], options, stop);
            return records[i].Error.has_value();
        });
    }
    if (stop.stop_requested()) return 1;

    std::string report;
    if (options.Json) {
        for (const auto& record : records) {
            report += ProbabilityJsonLine(record);
            report += '\n';
        }
    } else {
        report = FormatProbabilityTable(records);
    }
    std::cout.write(report.data(), static_cast<std::streamsize>(report.size()));
    std::cout.flush();

    bool anyFailed = false;
    for (const auto& record : records) {
        if (record.Error) {
            std::cerr << "brenlow3: " << OneLine(*record.Error) << '\n';
            anyFailed = true;
        }
    }
    return anyFailed ? 1 : 0;
}

}  // namespace

void WriteProbabilityFile(const brenlow3::OutputFile& target, const brenlow3::BoardTexts& board,
                          const brenlow3::MineProbabilities& result, const std::stop_token& cancel) {
    WriteProbabilityBoard(target, board, result, cancel);
}

std::vector<ProbabilityJob> ProbabilityBatchJobs(const std::vector<std::string>& paths,
                                                 const std::string& outputDir) {
    const std::filesystem::path folder(outputDir);
    std::error_code ec;
    if (std::filesystem::exists(folder, ec) && !std::filesystem::is_directory(folder, ec)) {
        throw std::runtime_error(outputDir + ": the output folder is a file, not a folder");
    }
    const std::vector<BatchFile> files = CollectBatchFiles(paths, folder, kBatchOutputSuffixes);
    MakeOutputFolder(folder);
    const auto outputs = OutputNames(files, folder, kProbabilityOutputSuffixes);
    std::vector<ProbabilityJob> jobs;
    jobs.reserve(files.size());
    for (std::size_t i = 0; i < files.size(); ++i) jobs.push_back({files[i].Input, outputs[i].front()});
    return jobs;
}

ProbabilityRecord CountBatchBoard(const ProbabilityJob& job, const ProbabilitiesOptions& options,
                                  const std::stop_token& stop) {
    ProbabilityRecord record;
    record.File = job.Input;
    record.Output = job.Output;
    try {
        const BoardTexts board = ReadNamedBoardTexts(job.Input);
        if (options.Mines) {
            try {
                CheckMineTotal(*options.Mines, CellCount(board));
            } catch (const UsageError& error) {
                throw std::runtime_error(BoardLabel(job.Input) + ": " + error.what());
            }
        }
        const MineProbabilities result = Count(job.Input, board, EngineOptions(options, stop));
        WriteProbabilityBoard(OutputFileOf(job.Output), board, result, stop);
        record.Consistent = result.Consistent();
        record.Placements = result.Placements().get_str();
        if (record.Consistent) {
            record.Safe = result.SafeCells();
            record.Mines = result.MineCells();
        } else {
            record.Reason = result.Reason();
            record.Conflict = result.Conflict();
        }
    } catch (const std::bad_alloc&) {
        record.Error = BoardLabel(job.Input) + ": out of memory";
    } catch (const std::exception& error) {
        record.Error = error.what();
    } catch (...) {
        record.Error = BoardLabel(job.Input) + ": unknown failure";
    }
    return record;
}

std::string ProbabilityJsonLine(const ProbabilityRecord& record) {
    std::string out = "{\"file\":" + JsonString(record.File);
    out += ",\"output\":" + JsonString(record.Output);
    if (record.Error) {
        out += ",\"error\":" + JsonString(*record.Error) + "}";
        return out;
    }
    out += ",\"consistent\":";
    out += record.Consistent ? "true" : "false";
    if (!record.Consistent) {
        out += ",\"conflict\":";
        AppendJsonCells(out, record.Conflict);
        out += ",\"reason\":" + JsonString(record.Reason);
    }
    out += ",\"placements\":\"" + record.Placements + '"';
    out += ",\"safe\":";
    AppendJsonCells(out, record.Safe);
    out += ",\"mines\":";
    AppendJsonCells(out, record.Mines);
    out += '}';
    return out;
}

// One row a board under "Board Safe Mines Placements" (the count last, as
// long as it is), names as the solve batch's table shows them. A board
// without a placement says why after it; a failed board has "-" for every
// number and its failure after them.
std::string FormatProbabilityTable(const std::vector<ProbabilityRecord>& records) {
    constexpr std::size_t kColumns = 4;
    using Cells = std::array<std::string, kColumns>;
    std::map<std::string, std::size_t> nameCount;
    for (const auto& record : records) ++nameCount[FileName(record.File)];
    std::vector<Cells> rows;
    rows.push_back({"Board", "Safe", "Mines", "Placements"});
    for (const auto& record : records) {
        const std::string name = FileName(record.File);
        const std::string shown = TableName(name.empty() || nameCount[name] > 1 ? record.File : name);
        if (record.Error) {
            rows.push_back({shown, "-", "-", "-"});
        } else if (!record.Consistent) {
            rows.push_back({shown, "-", "-", record.Placements});
        } else {
            rows.push_back({shown, std::to_string(record.Safe.size()), std::to_string(record.Mines.size()),
                            record.Placements});
        }
    }
    std::array<std::size_t, kColumns> widths{};
    for (const auto& row : rows) {
        for (std::size_t c = 0; c < kColumns; ++c) widths[c] = std::max(widths[c], DisplayWidth(row[c]));
    }
    std::string out;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        std::string line;
        for (std::size_t c = 0; c < kColumns; ++c) {
            const std::size_t pad = widths[c] - DisplayWidth(rows[r][c]);
            if (c > 0) line += "  ";
            // The name to the left, the numbers to the right; the last column
            // is not padded after it.
            if (c == 0) {
                line += rows[r][c];
                line.append(pad, ' ');
            } else {
                line.append(pad, ' ');
                line += rows[r][c];
            }
        }
        if (r > 0) {
            const ProbabilityRecord& record = records[r - 1];
            if (record.Error) {
                line += "  failed: " + OneLine(*record.Error);
            } else if (!record.Consistent) {
                line += "  no consistent placement: " + OneLine(record.Reason);
            }
        }
        out += line;
        out += '\n';
    }
    return out;
}

int RunProbabilitiesCommand(const ProbabilitiesOptions& options, const std::stop_token& stop) {
    if (options.Batch()) return RunBatch(options, stop);
    try {
        return ReportProbabilities(options, stop);
    } catch (const std::bad_alloc&) {
        brenlow3::MemoryError error("out of memory while reporting the probabilities");
        error.SetFile(BoardLabel(options.Board));
        throw error;
    }
}

}  // namespace brenlow3_cli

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
#include "probability_batch.hpp"
#include "probability_json.hpp"
#include "text_util.hpp"
#include "brenlow3/board_file.hpp"
#include "brenlow3/errors.hpp"
#include "brenlow3/output_file.hpp"
#include "brenlow3/probability.hpp"

namespace brenlow3_cli {
namespace {

constexpr int kScreenDigits = 3;  // the printed board

using brenlow3::BoardTexts;
using brenlow3::CellPosition;
using brenlow3::MineProbabilities;

// ---- The printed board ---------------------------------------------------------

void WriteProbabilities(std::ostream& out, const BoardTexts& board, const MineProbabilities& result,
                        bool colour) {
    const bool shown = result.Consistent();
    const CellText text = [&](std::int32_t y, std::int32_t x, std::string& scratch) -> std::string_view {
        if (shown && result.IsUnknown(y, x)) {
            // The returned view does not own its text, so the number is put in the caller's
            // scratch string. The view holds only until scratch changes.
            scratch = result.Decimal(y, x, kScreenDigits);
            return scratch;
        }
        return board.Text(y, x);
    };
    // Certain cells bold, the rest from green (unlikely) to red (likely).
    const CellStyle style = [&](std::int32_t y, std::int32_t x, std::string_view cell) -> std::string {
        if (!shown || !result.IsUnknown(y, x)) return BoardCellStyle(cell);
        const double p = result.Probability(y, x);
        // Certainty is an exact comparison, not one of printed digits: 0.9999 is not bold even
        // where three digits show it as 1.000. At the borders, 0.25 already gets "33" and 0.5 gets
        // "31".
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
    MineProbabilities result;
    try {
        result = CountNamedBoard(options.Board, board, EngineOptions(options, stop));
    } catch (const brenlow3::ArgumentError& error) {
        // A total no board of this size holds: the engine refuses it before
        // any work, and it is the option that is wrong, not the board.
        throw UsageError("probabilities", MinesOptionMistake(error));
    }

    if (options.Out) WriteProbabilityFile(OutputFileOf(*options.Out), board, result, stop);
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
    // A bad output folder throws here, before any board is counted.
    const std::vector<ProbabilityJob> jobs = ProbabilityBatchJobs(options.Paths, *options.OutputDir);

    // Given its full size at once, so the vector never moves while workers fill it, and each index
    // has an element of its own.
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
        // Declared after the progress counts it is built from, so it is destroyed first. Without a
        // terminal it stays empty, and redirected error output gets no progress text.
        std::optional<ProgressLine> line;
        if (::isatty(STDERR_FILENO) == 1) line.emplace(progress, STDERR_FILENO);
        ForEachInBatch(jobs.size(), options.Jobs, stop, &progress, [&](std::size_t i) {
            records[i] = CountBatchBoard(jobs[i], options, stop);
            // Tells the batch whether this board failed; the failure's text stays in the record
            // for the report.
            return records[i].Error.has_value();
        });
    }
    // After a stop some records may still be unfilled, so no report is made. When a signal caused
    // the stop, main replaces this 1 with the signal's exit code.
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
    // The report is flushed before the failures go to standard error, so the two keep this order
    // on a shared terminal.
    std::cout.write(report.data(), static_cast<std::streamsize>(report.size()));
    std::cout.flush();

    bool anyFailed = false;
    for (const auto& record : records) {
        // Only a record with an error makes the exit code 1; a board without a placement does not.
        if (record.Error) {
            std::cerr << "brenlow3: " << OneLine(*record.Error) << '\n';
            anyFailed = true;
        }
    }
    return anyFailed ? 1 : 0;
}

}  // namespace

int RunProbabilitiesCommand(const ProbabilitiesOptions& options, const std::stop_token& stop) {
    if (options.Batch()) return RunBatch(options, stop);
    // The count names the board when memory runs out, but reading and formatting do not, so such a
    // failure is renamed here. Batches need no such step, as their records take it up board by
    // board.
    try {
        return ReportProbabilities(options, stop);
    } catch (const std::bad_alloc&) {
        brenlow3::MemoryError error("out of memory while reporting the probabilities");
        error.SetFile(BoardLabel(options.Board));
        throw error;
    }
}

}  // namespace brenlow3_cli

#include "solve_command.hpp"

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <iostream>
#include <optional>

#include "brenlow3/run_progress.hpp"
#include "batch.hpp"
#include "file_names.hpp"
#include "batch_progress.hpp"
#include "json_output.hpp"
#include "run_record.hpp"
#include "stats_table.hpp"
#include "text_util.hpp"

namespace brenlow3_cli {
namespace {

// A single run this short shows no progress line at all.
constexpr auto kSingleRunQuietFor = std::chrono::seconds(1);

void ReportFailure(const std::string& text) { std::cerr << "brenlow3: " << OneLine(text) << '\n'; }

// Single run: the table row and the messages, or one JSON object. A failure
// is reported on stderr; with --json the object carries it as well. With an
// output on standard output the report goes to stderr.
int RunSingle(const SolveCommandOptions& options, const std::stop_token& stop) {
    RunRecord record;
    {
        // On a terminal, a run that goes on for a while shows on stderr how
        // far its search has come; the line is cleared before the report.
        brenlow3::RunProgress progress;
        std::optional<ProgressLine> line;
        if (::isatty(STDERR_FILENO) == 1) {
            line.emplace(
                [&progress](std::chrono::duration<double> elapsed) {
                    return FormatRunProgress(progress.Validating(), progress.Combinations(),
                                             progress.KeyPoints(), progress.Cycles(),
                                             progress.Validated(), progress.Failed(),
                                             progress.Depth(), elapsed);
                },
                STDERR_FILENO, kSingleRunQuietFor);
        }
        const SolveJob job{options.Paths.front(), options.BoardOut, options.CountsOut,
                           options.MarksOut, &progress};
        brenlow3::SolveOptions settings;
        settings.Validate = options.Validate;
        settings.TimeLimit = options.TimeLimit;
        settings.Cancellation = stop;
        record = SolveOne(job, settings);
    }
    if (stop.stop_requested()) return 1;

    const bool outputOnStandardStream =
        IsStandardStream(options.BoardOut) || IsStandardStream(options.CountsOut) ||
        (options.MarksOut && IsStandardStream(*options.MarksOut));
    std::ostream& report = outputOnStandardStream ? std::cerr : std::cout;
    if (options.Json) {
        report << ToJsonLine(record) << '\n';
    } else if (!record.Failed()) {
        report << FormatStatsTable({record});
        for (const auto& message : record.Messages) report << message << '\n';
    }
    report.flush();

    if (record.Failed()) {
        ReportFailure(*record.Error);
        return 1;
    }
    return 0;
}

// Batch: every file is solved, failed or not; the report is in the batch's
// sorted order, whatever the number of threads.
int RunBatch(const SolveCommandOptions& options, const std::stop_token& stop) {
    const std::filesystem::path outputDir(*options.OutputDir);
    std::error_code ec;
    if (std::filesystem::exists(outputDir, ec) && !std::filesystem::is_directory(outputDir, ec)) {
        ReportFailure(*options.OutputDir + ": the output folder is a file, not a folder");
        return 1;
    }
    std::vector<BatchFile> files = CollectBatchFiles(options.Paths, outputDir);
    MakeOutputFolder(outputDir);
    AssignOutputs(files, outputDir);

    std::vector<RunRecord> records;
    {
        // On a terminal, how far the batch has come, on stderr; cleared
        // before the report.
        BatchProgress progress(files.size());
        std::optional<ProgressLine> line;
        if (::isatty(STDERR_FILENO) == 1) line.emplace(progress, STDERR_FILENO);
        records = SolveBatch(files, options.Validate, options.Jobs, options.TimeLimit, stop,
                             &progress);
    }
    if (stop.stop_requested()) return 1;

    if (options.Json) {
        for (const auto& record : records) std::cout << ToJsonLine(record) << '\n';
    } else {
        std::cout << FormatStatsTable(records);
    }
    std::cout.flush();

    bool anyFailed = false;
    for (const auto& record : records) {
        if (record.Failed()) {
            ReportFailure(*record.Error);
            anyFailed = true;
        }
    }
    return anyFailed ? 1 : 0;
}

}  // namespace

int RunSolveCommand(const SolveCommandOptions& options, const std::stop_token& stop) {
    return options.Batch() ? RunBatch(options, stop) : RunSingle(options, stop);
}

}  // namespace brenlow3_cli

#include "solve_command.hpp"

#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <optional>

#include "batch.hpp"
#include "batch_progress.hpp"
#include "json_output.hpp"
#include "run_record.hpp"
#include "stats_table.hpp"
#include "text_util.hpp"

namespace brenlow3_cli {
namespace {

void ReportFailure(const std::string& text) { std::cerr << "brenlow3: " << OneLine(text) << '\n'; }

// Single run: the table row and the messages, or one JSON object. A failure
// is reported on stderr; with --json the object carries it as well.
int RunSingle(const SolveOptions& options) {
    const RunRecord record =
        SolveOne(options.Paths.front(), options.BoardOut, options.CountsOut, options.Validate,
                 options.TimeLimit);

    if (options.Json) {
        std::cout << ToJsonLine(record) << '\n';
    } else if (!record.Failed()) {
        std::cout << FormatStatsTable({record});
        for (const auto& message : record.Messages) std::cout << message << '\n';
    }
    std::cout.flush();

    if (record.Failed()) {
        ReportFailure(*record.Error);
        return 1;
    }
    return 0;
}

// Batch: every file is solved, failed or not; the report is in the batch's
// sorted order, whatever the number of threads.
int RunBatch(const SolveOptions& options) {
    std::vector<BatchFile> files = CollectBatchFiles(options.Paths);
    const std::filesystem::path outputDir(*options.OutputDir);
    std::filesystem::create_directories(outputDir);
    AssignOutputs(files, outputDir);

    std::vector<RunRecord> records;
    {
        // On a terminal, how far the batch has come, on stderr; cleared
        // before the report.
        BatchProgress progress(files.size());
        std::optional<ProgressLine> line;
        if (::isatty(STDERR_FILENO) == 1) line.emplace(progress, STDERR_FILENO);
        records = SolveBatch(files, options.Validate, options.Jobs, options.TimeLimit, &progress);
    }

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

int RunSolveCommand(const SolveOptions& options) {
    return options.Batch() ? RunBatch(options) : RunSingle(options);
}

}  // namespace brenlow3_cli

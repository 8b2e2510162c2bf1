// A probabilities batch, `probabilities PATHS... --output-dir D`: the boards
// and their outputs, one board's count and its board of probabilities, and
// the report of the records. The command line and the Python cluster (which
// runs the counts on its workers and the report where it was started) both
// run these, so that both write the same files and print the same rows,
// lines and failures.
#pragma once

#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "brenlow3/board_file.hpp"
#include "brenlow3/errors.hpp"
#include "brenlow3/output_file.hpp"
#include "brenlow3/probability.hpp"

namespace brenlow3_cli {

// What a count may take: the mine total, the time and the memory.
struct ProbabilityCountOptions {
    std::optional<std::int64_t> Mines;  // the mine total, "M" cells included
    std::optional<double> TimeLimit;    // seconds the count may take; none: no limit
    std::uint64_t MaxMemory = 0;        // bytes the count may hold; 0: no budget
};

// The engine's options for a count of `options`, cancelled by `stop`.
brenlow3::ProbabilityOptions EngineOptions(const ProbabilityCountOptions& options,
                                           const std::stop_token& stop);

// Counts the board `name` (read as `board`); every failure names the board
// (out of memory as a brenlow3::MemoryError).
brenlow3::MineProbabilities CountNamedBoard(const std::string& name, const brenlow3::BoardTexts& board,
                                            const brenlow3::ProbabilityOptions& engine);

// The board file --out writes: `board` with every "?" of a consistent board
// as its probability (six decimals), written whole through `target`.
void WriteProbabilityFile(const brenlow3::OutputFile& target, const brenlow3::BoardTexts& board,
                          const brenlow3::MineProbabilities& result,
                          const std::stop_token& cancel = {});

// What the command line says of a mine total that no board of its size
// holds (the engine's ArgumentError `error`): "--mines: " and the engine's
// text, without the board's name.
std::string MinesOptionMistake(const brenlow3::Error& error);

// One board of a batch and where its board of probabilities goes.
struct ProbabilityJob {
    std::string Input;   // the path as given, or folder-as-given / name
    std::string Output;  // "<name>.probabilities.csv" inside the output folder
};

// The files of a batch over `paths` in the batch's order, each with its
// output, chosen as a solve batch chooses them (CollectBatchFiles and
// OutputNames with kProbabilityOutputSuffixes: earlier boards of
// probabilities in the output folder are not boards, shared names take .2,
// .3, ...). Makes the output folder. Throws std::runtime_error when
// `outputDir` names a file, std::filesystem::filesystem_error when a folder
// cannot be read or the output folder cannot be made.
std::vector<ProbabilityJob> ProbabilityBatchJobs(const std::vector<std::string>& paths,
                                                 const std::string& outputDir);

// What one board of a batch left: its summary, or the failure.
struct ProbabilityRecord {
    std::string File;    // the path as given, or folder-as-given / name
    std::string Output;  // its board of probabilities
    std::optional<std::string> Error;
    bool Consistent = false;
    std::string Placements;  // the exact count, in decimal
    std::string Reason;      // a board without a placement: why
    std::vector<brenlow3::CellPosition> Conflict;
    std::vector<brenlow3::CellPosition> Safe;
    std::vector<brenlow3::CellPosition> Mines;
};

// Counts the board `job.Input` with the mine total, time limit and memory
// budget of `options` and writes its board of probabilities whole to
// `job.Output`. Never throws for the board's own failure: its text goes into
// the record (a mine total above the board's cells as MinesOptionMistake
// says it, after the board's name).
ProbabilityRecord CountBatchBoard(const ProbabilityJob& job, const ProbabilityCountOptions& options,
                                  const std::stop_token& stop = {});

// The line a batch prints with --json for `record`, without the line end:
// file, output, consistent, [conflict, reason,] placements, safe, mines; or
// file, output, error.
std::string ProbabilityJsonLine(const ProbabilityRecord& record);

// The table a batch prints without --json: "Board Safe Mines Placements",
// one row a board; each line ends with "\n".
std::string FormatProbabilityTable(const std::vector<ProbabilityRecord>& records);

}  // namespace brenlow3_cli

// The "probabilities" command: the exact mine probability of every unknown
// cell of a board file.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <stop_token>
#include <string>
#include <vector>

#include "brenlow3/board_file.hpp"
#include "brenlow3/output_file.hpp"
#include "brenlow3/probability.hpp"
#include "command_line.hpp"
#include "probability_json.hpp"  // WriteProbabilityJson

namespace brenlow3_cli {

// Computes the probabilities and reports them: with --out as a board file in
// which every "?" holds its probability (six decimals), with --json as one
// JSON object on stdout, and without either as the board printed with the
// probabilities (coloured on a terminal). A board without any counted
// placement is a result, reported as such (exit 0), not a failure; a board
// that cannot be read throws its brenlow3::Error. "-" as the board reads
// standard input; "--out -" writes the board file to standard output, and
// what would be printed goes to standard error. A stop asked of `stop`
// cancels the counting (a CancelledError).
int RunProbabilitiesCommand(const ProbabilitiesOptions& options, const std::stop_token& stop = {});

// The board file --out writes: `board` with every "?" of a consistent board
// as its probability (six decimals), written whole through `target`.
void WriteProbabilityFile(const brenlow3::OutputFile& target, const brenlow3::BoardTexts& board,
                          const brenlow3::MineProbabilities& result,
                          const std::stop_token& cancel = {});

// ---- A batch: `probabilities PATHS... --output-dir D` ------------------------
// The parts of the batch other front ends run too (the Python cluster runs
// the counts on its workers and the report where it was started), so that
// both write the same files and print the same rows, lines and failures.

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
// budget of `options` (Mines, TimeLimit, MaxMemory; a MaxMemory of 0 is no
// budget) and writes its board of probabilities whole to `job.Output`.
// Never throws for the board's own failure: its text goes into the record
// (a mine total above the board's cells included).
ProbabilityRecord CountBatchBoard(const ProbabilityJob& job, const ProbabilitiesOptions& options,
                                  const std::stop_token& stop = {});

// The line a batch prints with --json for `record`, without the line end:
// file, output, consistent, [conflict, reason,] placements, safe, mines; or
// file, output, error.
std::string ProbabilityJsonLine(const ProbabilityRecord& record);

// The table a batch prints without --json: "Board Safe Mines Placements",
// one row a board; each line ends with "\n".
std::string FormatProbabilityTable(const std::vector<ProbabilityRecord>& records);

}  // namespace brenlow3_cli

// Batch solving: the files of a batch, where their outputs go, and solving
// them on several threads.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "batch_progress.hpp"
#include "run_record.hpp"

namespace brenlow3_cli {

struct BatchFile {
    std::string Input;      // the path as given, or folder-as-given / name
    std::string BoardOut;   // solved board, inside the output folder
    std::string CountsOut;  // combination counts, inside the output folder
};

// The names a solve batch gives each file's outputs, after the file's name:
// the solved board and the combination counts.
inline const std::vector<std::string> kSolveOutputSuffixes = {".outboard.csv", ".outprob.csv"};
// The name a probabilities batch gives each file's board of probabilities.
inline const std::vector<std::string> kProbabilityOutputSuffixes = {".probabilities.csv"};
// The names of both batches' outputs: a batch into a folder it reads takes
// neither its own earlier outputs nor the other command's as boards.
inline const std::vector<std::string> kBatchOutputSuffixes = {".outboard.csv", ".outprob.csv",
                                                              ".probabilities.csv"};

// The files named by `paths`: a folder stands for every regular file directly
// in it (any extension, not recursive), anything else for itself (a missing
// file fails when it is solved, like any other file). The result is sorted by
// lower-cased file name, ties by full path, so that it never depends on the
// order a folder lists its entries in. Throws std::filesystem::filesystem_error
// when a folder cannot be read.
// A folder that is the output folder (`outputDir`, compared as canonical
// paths) or lies inside it does not give the outputs of an earlier batch
// (names ending in one of `outputSuffixes`, in any case: "*.outboard.csv",
// "*.outprob.csv" and "*.probabilities.csv", the outputs of either batch)
// as boards; such a file named by itself does.
std::vector<BatchFile> CollectBatchFiles(const std::vector<std::string>& paths,
                                         const std::filesystem::path& outputDir = {},
                                         const std::vector<std::string>& outputSuffixes =
                                             kBatchOutputSuffixes);

// Makes the output folder and the folders above it that are missing; a
// brenlow3::FileError naming the folder when they cannot be made ("out:
// cannot make the output folder: Read-only file system").
void MakeOutputFolder(const std::filesystem::path& outputDir);

// The output paths in `outputDir` of every file, one for each of `suffixes`:
// "<name><suffix>", where <name> is the file's name. Files sharing a name
// (compared without case, so that a case-insensitive file system is safe
// too) take "<name>.2", "<name>.3", ... in the batch's order, which makes the
// choice independent of the number of threads. A name that would overwrite
// one of the batch's own input files in the output folder is skipped the
// same way.
std::vector<std::vector<std::string>> OutputNames(const std::vector<BatchFile>& files,
                                                  const std::filesystem::path& outputDir,
                                                  const std::vector<std::string>& suffixes);

// Gives every file its two output paths in `outputDir` (OutputNames with
// kSolveOutputSuffixes).
void AssignOutputs(std::vector<BatchFile>& files, const std::filesystem::path& outputDir);

// Looks every output name up once, from one thread, before the jobs start.
// A name the system has not looked up yet is looked up under its folder's
// lock, which every job creating a name in that folder holds in turn; once
// looked up (found missing, for a fresh output folder), the name is answered
// from the system's cache without the lock, and the jobs wait for one
// another only where they change the folder.
void LookUpOnce(const std::vector<std::string>& outputs);

// Runs `one(i)` for every i below `count` on `jobs` threads (at least one,
// at most one per item), each item once; `one` says whether the item failed.
// Once `stop` is asked to stop no further item starts. Each item done is
// counted in `progress`, when given.
void ForEachInBatch(std::size_t count, unsigned jobs, const std::stop_token& stop,
                    BatchProgress* progress, const std::function<bool(std::size_t)>& one);

// Solves every file with a Solver of its own on `jobs` threads (at least one,
// at most one per file). The records come back in the order of `files`.
// Once `stop` is asked to stop, the runs in flight are cancelled and no
// further file starts (its record stays empty). Each file done is counted in
// `progress`, when given.
std::vector<RunRecord> SolveBatch(const std::vector<BatchFile>& files, bool validate,
                                  unsigned jobs, std::optional<double> timeLimit = std::nullopt,
                                  const std::stop_token& stop = {},
                                  BatchProgress* progress = nullptr);

}  // namespace brenlow3_cli

/*
 * Counts the mine probabilities of a batch of boards and reports on them. ProbabilityBatchJobs
 * pairs the input files with output paths and makes the folder, so it runs before CountBatchBoard,
 * which reads a board, counts it, writes its file and fills a record. A failure in that step
 * becomes text in the record, so one bad board does not end the batch. The two formatters work
 * from finished records alone and do not read the boards again.
 */
#include "probability_batch.hpp"

#include <algorithm>
#include <array>
#include <filesystem>
#include <map>
#include <new>
#include <stdexcept>

#include "batch.hpp"
#include "brenlow3/errors.hpp"
#include "file_names.hpp"
#include "probability_json.hpp"
#include "text_util.hpp"

namespace brenlow3_cli {
namespace {

constexpr int kFileDigits = 6;

using brenlow3::BoardTexts;
using brenlow3::MineProbabilities;

// Line `y` of the board file of probabilities: every "?" of a consistent
// board becomes its probability; every other cell keeps its text.
void ProbabilityLine(std::string& line, std::int32_t y, const BoardTexts& board,
                     const MineProbabilities& result) {
    // The caller passes the same string for each row, so clearing it here is what keeps the
    // previous row out of this one.
    line.clear();
    for (std::int32_t x = 0; x < result.Columns(); ++x) {
        if (x > 0) line += ',';
        // Consistent() comes first, so on a board without a placement the cells are copied as they
        // were read and no probability is asked for.
        if (result.Consistent() && result.IsUnknown(y, x)) {
            line += result.Decimal(y, x, kFileDigits);
        } else {
            line += board.Text(y, x);
        }
    }
    line += "\r\n";
}

}  // namespace

brenlow3::ProbabilityOptions EngineOptions(const ProbabilityCountOptions& options,
                                           const std::stop_token& stop) {
    brenlow3::ProbabilityOptions engine;
    engine.MineTotal = options.Mines;
    engine.Cancellation = stop;
    engine.TimeLimit = options.TimeLimit;
    // With 0 the field is not touched, and the engine's own default for the budget stays in force.
    if (options.MaxMemory > 0) engine.MemoryBudget = options.MaxMemory;
    return engine;
}

MineProbabilities CountNamedBoard(const std::string& name, const BoardTexts& board,
                                  const brenlow3::ProbabilityOptions& engine) {
    try {
        return brenlow3::ComputeMineProbabilities(board, engine);
    } catch (brenlow3::Error& error) {
        // The name is set on the caught object itself, and the bare throw passes that object on
        // with its full type. CountBatchBoard depends on this to tell an ArgumentError from other
        // errors.
        error.SetFile(BoardLabel(name));
        throw;
    } catch (const std::bad_alloc&) {
        // bad_alloc has no room for a board's name, so the failure is changed into an error that
        // can carry one.
        brenlow3::MemoryError error("out of memory while counting the placements");
        error.SetFile(BoardLabel(name));
        throw error;
    } catch (const std::runtime_error& error) {
        // Reached by runtime errors that the handler for brenlow3::Error did not take; the name
        // goes into the text, since the type has no field for it.
        throw std::runtime_error(BoardLabel(name) + ": " + error.what());
    }
}

// The whole file formatted first, then written by the one output writer, as
// the solver writes its files, so a failure leaves no truncated file.
void WriteProbabilityFile(const brenlow3::OutputFile& target, const brenlow3::BoardTexts& board,
                          const brenlow3::MineProbabilities& result, const std::stop_token& cancel) {
    std::string bytes;
    std::string line;
    for (std::int32_t y = 0; y < result.Rows(); ++y) {
        ProbabilityLine(line, y, board, result);
        bytes += line;
    }
    target.Write(bytes, cancel);
}

// Uses Detail() rather than what(), so the text comes without the board's name and a caller with a
// batch adds it in front.
std::string MinesOptionMistake(const brenlow3::Error& error) { return "--mines: " + error.Detail(); }

std::vector<ProbabilityJob> ProbabilityBatchJobs(const std::vector<std::string>& paths,
                                                 const std::string& outputDir) {
    const std::filesystem::path folder(outputDir);
    std::error_code ec;
    // With an error code, exists() answers false instead of throwing when the path cannot be
    // queried, so this check refuses a path only when something was found there.
    if (std::filesystem::exists(folder, ec) && !std::filesystem::is_directory(folder, ec)) {
        throw std::runtime_error(outputDir + ": the output folder is a file, not a folder");
    }
    // The boards are collected before the folder is made, so a failure while collecting does not
    // leave a new empty folder behind.
    const std::vector<BatchFile> files = CollectBatchFiles(paths, folder, kBatchOutputSuffixes);
    MakeOutputFolder(folder);
    const auto outputs = OutputNames(files, folder, kProbabilityOutputSuffixes);
    std::vector<ProbabilityJob> jobs;
    jobs.reserve(files.size());
    // The names in outputs run parallel to files, so index i must mean the same board in both;
    // front() takes the first name given to it.
    for (std::size_t i = 0; i < files.size(); ++i) jobs.push_back({files[i].Input, outputs[i].front()});
    return jobs;
}

ProbabilityRecord CountBatchBoard(const ProbabilityJob& job, const ProbabilityCountOptions& options,
                                  const std::stop_token& stop) {
    ProbabilityRecord record;
    record.File = job.Input;
    record.Output = job.Output;
    try {
        const BoardTexts board = ReadNamedBoardTexts(job.Input);
        const MineProbabilities result = CountNamedBoard(job.Input, board, EngineOptions(options, stop));
        WriteProbabilityFile(OutputFileOf(job.Output), board, result, stop);
        // The summary is filled in after the write has succeeded. If the write throws, the record
        // keeps its defaults, Consistent false and empty lists, beside the Error, so readers must
        // test Error before Consistent.
        record.Consistent = result.Consistent();
        record.Placements = result.Placements().get_str();
        if (record.Consistent) {
            record.Safe = result.SafeCells();
            record.Mines = result.MineCells();
        } else {
            record.Reason = result.Reason();
            record.Conflict = result.Conflict();
        }
    } catch (const brenlow3::ArgumentError& error) {
        // This handler stands before the one for std::exception, which would otherwise take the
        // error and lose the "--mines: " wording. Detail() has no board name, so the label is
        // added here.
        record.Error = BoardLabel(job.Input) + ": " + MinesOptionMistake(error);
    } catch (const std::bad_alloc&) {
        record.Error = BoardLabel(job.Input) + ": out of memory";
    } catch (const std::exception& error) {
        // No label is added, because the errors that CountNamedBoard passes on already name the
        // board.
        record.Error = error.what();
    } catch (...) {
        record.Error = BoardLabel(job.Input) + ": unknown failure";
    }
    return record;
}

std::string ProbabilityJsonLine(const ProbabilityRecord& record) {
    std::string out = "{\"file\":" + JsonString(record.File);
    out += ",\"output\":" + JsonString(record.Output);
    // A failed record ends here, because its other fields hold defaults that would read as a real
    // result.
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
    // The count is a quoted string, as it can have more digits than a JSON reader's number type
    // keeps.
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
    // Names are counted over all records before any row is built, so that the first of two boards
    // sharing a name is shown by its path as well: a/x.csv and b/x.csv both keep their folders.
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
    // The header is the first of the rows, so it takes part in the widths; the failure texts are
    // added later and do not widen a column.
    std::array<std::size_t, kColumns> widths{};
    for (const auto& row : rows) {
        for (std::size_t c = 0; c < kColumns; ++c) widths[c] = std::max(widths[c], DisplayWidth(row[c]));
    }
    std::string out;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        std::string line;
        for (std::size_t c = 0; c < kColumns; ++c) {
            // Cannot wrap below zero, since the width is the largest DisplayWidth in this column,
            // measured by the same function.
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
            // Row 0 is the header, so row r belongs to record r - 1; this holds because the loop
            // above adds exactly one row for each record.
            const ProbabilityRecord& record = records[r - 1];
            if (record.Error) {
                // OneLine escapes line breaks in the message, which would otherwise split the row.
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

}  // namespace brenlow3_cli

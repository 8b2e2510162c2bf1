// The batch helpers the cluster runs: the command line's own choice of the
// files and their output names, one chunk of runs on a worker, and the
// report (the statistics table, the JSON lines) of the records gathered.
#include <pybind11/stl.h>

#include <filesystem>
#include <new>
#include <sstream>

#include "batch.hpp"
#include "brenlow3/board_file.hpp"
#include "brenlow3/errors.hpp"
#include "brenlow3/output_file.hpp"
#include "common.hpp"
#include "file_names.hpp"
#include "json_output.hpp"
#include "probabilities_command.hpp"
#include "run_record.hpp"
#include "stats_table.hpp"
#include "text_util.hpp"

namespace brenlow3_python {
namespace {

using brenlow3_cli::RunRecord;

// A record as a dict of plain values, so that it travels between processes;
// the keys are those of the command line's JSON lines.
py::dict ToDict(const RunRecord& r) {
    py::dict out;
    out["file"] = ToPython(r.File);
    out["CCounter"] = r.CCounter;
    out["KPCounter"] = r.KPCounter;
    out["KPCycles"] = r.KPCycles;
    out["RunTime"] = r.RunTime;
    out["MaxNPCombos"] = r.MaxNPCombos;
    out["MaxPCombos"] = r.MaxPCombos;
    out["MyMaxCombos"] = r.MyMaxCombos;
    out["ComboPercent"] = r.ComboPercent;
    out["TotNumCount"] = r.TotNumCount;
    out["TotMineCount"] = r.TotMineCount;
    out["TotQCount"] = r.TotQCount;
    out["KPCombosValidated"] = r.KPCombosValidated;
    out["KpCombosFailed"] = r.KpCombosFailed;
    py::list messages;
    for (const auto& message : r.Messages) messages.append(ToPython(message));
    out["Messages"] = messages;
    out["error"] = r.Error ? py::object(ToPython(*r.Error)) : py::object(py::none());
    return out;
}

RunRecord FromDict(const py::dict& d) {
    RunRecord r;
    r.File = FromPython(d["file"]);
    r.CCounter = d["CCounter"].cast<std::int32_t>();
    r.KPCounter = d["KPCounter"].cast<std::int32_t>();
    r.KPCycles = d["KPCycles"].cast<std::int32_t>();
    r.RunTime = d["RunTime"].cast<std::int32_t>();
    r.MaxNPCombos = d["MaxNPCombos"].cast<double>();
    r.MaxPCombos = d["MaxPCombos"].cast<double>();
    r.MyMaxCombos = d["MyMaxCombos"].cast<double>();
    r.ComboPercent = d["ComboPercent"].cast<double>();
    r.TotNumCount = d["TotNumCount"].cast<std::int32_t>();
    r.TotMineCount = d["TotMineCount"].cast<std::int32_t>();
    r.TotQCount = d["TotQCount"].cast<std::int32_t>();
    r.KPCombosValidated = d["KPCombosValidated"].cast<std::int32_t>();
    r.KpCombosFailed = d["KpCombosFailed"].cast<std::int32_t>();
    for (const py::handle message : d["Messages"]) r.Messages.push_back(FromPython(message));
    if (d.contains("error") && !d["error"].is_none()) r.Error = FromPython(d["error"]);
    return r;
}

std::vector<RunRecord> FromDicts(const py::iterable& records) {
    std::vector<RunRecord> out;
    for (const py::handle record : records) out.push_back(FromDict(record.cast<py::dict>()));
    return out;
}

std::vector<std::string> Texts(const py::iterable& items) {
    std::vector<std::string> out;
    for (const py::handle item : items) out.push_back(FromPython(item));
    return out;
}

using Job = std::tuple<std::string, std::string, std::string>;

// One probability board: its file of probabilities written, its JSON line
// (with the line end) returned; a failure's text instead of the line.
std::pair<std::string, std::optional<std::string>> ProbabilityOne(const std::string& input, const std::string& out,
                                                                    std::optional<std::int64_t> mines,
                                                                    std::optional<double> timeLimit) {
    try {
        const brenlow3::BoardTexts board = brenlow3_cli::ReadNamedBoardTexts(input);
        if (mines) {
            const std::int64_t cells = std::int64_t{board.Rows()} * board.Columns();
            if (*mines > cells) {
                return {{}, input + ": the mine total " + std::to_string(*mines) + " is more than the " +
                                std::to_string(cells) + " cells of the board"};
            }
        }
        brenlow3::ProbabilityOptions options;
        options.MineTotal = mines;
        options.TimeLimit = timeLimit;
        brenlow3::MineProbabilities result;
        try {
            result = brenlow3::ComputeMineProbabilities(board, options);
        } catch (brenlow3::Error& error) {
            error.SetFile(brenlow3_cli::BoardLabel(input));
            throw;
        }
        brenlow3_cli::WriteProbabilityFile(brenlow3::OutputFile(out), board, result);
        std::ostringstream line;
        brenlow3_cli::WriteProbabilityJson(line, input, result);
        return {line.str(), std::nullopt};
    } catch (const std::bad_alloc&) {
        return {{}, input + ": out of memory"};
    } catch (const std::exception& error) {
        return {{}, error.what()};
    }
}

}  // namespace

void BindBatch(py::module_& m) {
    m.def(
        "batch_files",
        [](const py::iterable& paths, const py::object& outputDir) {
            const std::vector<std::string> names = Texts(paths);
            const std::filesystem::path folder(FromPython(py::module_::import("os").attr("fsdecode")(outputDir)));
            std::vector<brenlow3_cli::BatchFile> files;
            {
                py::gil_scoped_release release;
                files = brenlow3_cli::CollectBatchFiles(names, folder);
                std::filesystem::create_directories(folder);
                brenlow3_cli::AssignOutputs(files, folder);
            }
            py::list out;
            for (const auto& file : files) {
                out.append(py::make_tuple(ToPython(file.Input), ToPython(file.BoardOut), ToPython(file.CountsOut)));
            }
            return out;
        },
        py::arg("paths"), py::arg("output_dir"),
        "The files of a batch in the batch's order, each as (input, solved board output, counts "
        "output), exactly as `brenlow3 solve PATHS --output-dir D` chooses them; makes the output "
        "folder.");

    m.def(
        "solve_chunk",
        [](const py::iterable& jobs, bool validate, std::optional<double> timeLimit) {
            std::vector<Job> work;
            for (const py::handle job : jobs) {
                const py::tuple t = job.cast<py::tuple>();
                work.emplace_back(FromPython(t[0]), FromPython(t[1]), FromPython(t[2]));
            }
            std::vector<RunRecord> records;
            records.reserve(work.size());
            {
                py::gil_scoped_release release;
                for (const auto& [input, boardOut, countsOut] : work) {
                    records.push_back(brenlow3_cli::SolveOne(input, boardOut, countsOut, validate, timeLimit));
                }
            }
            py::list out;
            for (const auto& record : records) out.append(ToDict(record));
            return out;
        },
        py::arg("jobs"), py::arg("validate") = false, py::arg("time_limit") = py::none(),
        "Solves each (input, solved board output, counts output) as the command line's batch "
        "does, the outputs written whole through a temporary file; returns one record (a dict "
        "with the keys of the JSON lines, and \"error\" None or the failure) per job. A failed "
        "run is a record with its error, never an exception.");

    m.def(
        "probability_chunk",
        [](const py::iterable& jobs, std::optional<std::int64_t> mines, std::optional<double> timeLimit) {
            std::vector<std::pair<std::string, std::string>> work;
            for (const py::handle job : jobs) {
                const py::tuple t = job.cast<py::tuple>();
                work.emplace_back(FromPython(t[0]), FromPython(t[1]));
            }
            std::vector<std::pair<std::string, std::optional<std::string>>> results;
            {
                py::gil_scoped_release release;
                for (const auto& [input, out] : work) results.push_back(ProbabilityOne(input, out, mines, timeLimit));
            }
            py::list out;
            for (std::size_t i = 0; i < results.size(); ++i) {
                py::dict record;
                record["file"] = ToPython(work[i].first);
                record["json"] = ToPython(results[i].first);
                record["error"] =
                    results[i].second ? py::object(ToPython(*results[i].second)) : py::object(py::none());
                out.append(record);
            }
            return out;
        },
        py::arg("jobs"), py::arg("mines") = py::none(), py::arg("time_limit") = py::none(),
        "Computes the probabilities of each (input, output) board, writes the board of "
        "probabilities (as `brenlow3 probabilities --out` does) and returns per job a dict: "
        "file, json (the --json line) and error (None or the failure).");

    m.def(
        "stats_table",
        [](const py::iterable& records) { return ToPython(brenlow3_cli::FormatStatsTable(FromDicts(records))); },
        py::arg("records"), "The statistics table the command line prints for these records.");
    m.def(
        "json_line",
        [](const py::dict& record) { return ToPython(brenlow3_cli::ToJsonLine(FromDict(record))); },
        py::arg("record"), "The JSON line (without its line end) the command line prints for a record.");
    m.def(
        "one_line", [](const py::object& text) { return ToPython(brenlow3_cli::OneLine(FromPython(text))); },
        py::arg("text"), "The text on one line, control bytes as \\xNN, as failures are printed.");
}

}  // namespace brenlow3_python

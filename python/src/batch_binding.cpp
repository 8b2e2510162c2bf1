// The batch helpers the cluster runs, in three phases: the command line's own
// choice of the files and their output names (the listing), one chunk of runs
// or counts on a worker with its records packed (the chunks), and what the
// gathered records become: the table, the JSON lines, the failure lines, or
// rows for Python (the reports); for solve runs and for probabilities alike.
#include <pybind11/stl.h>

#include <algorithm>
#include <filesystem>
#include <thread>

#include "batch.hpp"
#include "common.hpp"
#include "json_output.hpp"
#include "memory_budget.hpp"
#include "packed_records.hpp"
#include "probability_batch.hpp"
#include "run_record.hpp"
#include "stats_table.hpp"
#include "statistics_fields.hpp"
#include "text_util.hpp"

namespace brenlow3_python {
namespace {

using brenlow3_cli::RunRecord;

// A record as a dict of plain values, so that it travels between processes;
// the keys are those of the command line's JSON lines.
py::dict ToDict(const RunRecord& r) {
    py::dict out;
    out["file"] = ToPython(r.File);
    for (const auto& field : kStatisticsFields) {
        if (field.Whole) out[field.Name] = r.Stats.*field.Whole;
        else out[field.Name] = r.Stats.*field.Real;
    }
    py::list messages;
    for (const auto& message : r.Messages) messages.append(ToPython(message));
    out["Messages"] = messages;
    out["error"] = r.Error ? py::object(ToPython(*r.Error)) : py::object(py::none());
    return out;
}

RunRecord FromDict(const py::dict& d) {
    RunRecord r;
    r.File = FromPython(d["file"]);
    for (const auto& field : kStatisticsFields) {
        if (field.Whole) r.Stats.*field.Whole = d[field.Name].cast<std::int32_t>();
        else r.Stats.*field.Real = d[field.Name].cast<double>();
    }
    for (const py::handle message : d["Messages"]) r.Messages.push_back(FromPython(message));
    if (d.contains("error") && !d["error"].is_none()) r.Error = FromPython(d["error"]);
    return r;
}

std::vector<RunRecord> FromDicts(const py::iterable& records) {
    std::vector<RunRecord> out;
    for (const py::handle record : records) out.push_back(FromDict(record.cast<py::dict>()));
    return out;
}

std::vector<std::string> Paths(const py::iterable& items) {
    std::vector<std::string> out;
    for (const py::handle item : items) out.push_back(PathFromPython(item));
    return out;
}

using brenlow3_cli::ProbabilityRecord;

py::list CellList(const std::vector<brenlow3::CellPosition>& cells) {
    py::list out;
    for (const auto& cell : cells) {
        py::list pair;
        pair.append(cell.Row);
        pair.append(cell.Column);
        out.append(pair);
    }
    return out;
}

std::vector<brenlow3::CellPosition> CellsFrom(const py::handle cells) {
    std::vector<brenlow3::CellPosition> out;
    for (const py::handle cell : cells) {
        const py::sequence pair = cell.cast<py::sequence>();
        if (pair.size() != 2) throw py::value_error("a cell is a pair of row and column");
        out.push_back({pair[0].cast<std::int32_t>(), pair[1].cast<std::int32_t>()});
    }
    return out;
}

// A board of a probabilities batch as a dict of plain values, so that it
// travels between processes: the keys and values of its JSON line (the
// cells as [row, column] lists, the count as a decimal text), and "error"
// (None for a board that was counted).
py::dict ToDict(const ProbabilityRecord& r) {
    py::dict out;
    out["file"] = ToPython(r.File);
    out["output"] = ToPython(r.Output);
    if (r.Error) {
        out["error"] = ToPython(*r.Error);
        return out;
    }
    out["consistent"] = r.Consistent;
    if (!r.Consistent) {
        out["conflict"] = CellList(r.Conflict);
        out["reason"] = ToPython(r.Reason);
    }
    out["placements"] = ToPython(r.Placements);
    out["safe"] = CellList(r.Safe);
    out["mines"] = CellList(r.Mines);
    out["error"] = py::none();
    return out;
}

ProbabilityRecord ProbabilityFromDict(const py::dict& d) {
    ProbabilityRecord r;
    r.File = FromPython(d["file"]);
    r.Output = FromPython(d["output"]);
    if (d.contains("error") && !d["error"].is_none()) {
        r.Error = FromPython(d["error"]);
        return r;
    }
    r.Consistent = d["consistent"].cast<bool>();
    if (!r.Consistent) {
        r.Conflict = CellsFrom(d["conflict"]);
        r.Reason = FromPython(d["reason"]);
    }
    r.Placements = FromPython(d["placements"]);
    r.Safe = CellsFrom(d["safe"]);
    r.Mines = CellsFrom(d["mines"]);
    return r;
}

// A stop that a chunk observes: asked from any thread (the worker that runs
// the chunk closing, say), it cancels the chunk's board in flight, whose
// outputs are then not written, and no further board of the chunk starts.
class ChunkStop {
public:
    void Request() noexcept { source_.request_stop(); }
    bool Requested() const noexcept { return source_.stop_requested(); }
    std::stop_token Token() const noexcept { return source_.get_token(); }

private:
    std::stop_source source_;
};

std::stop_token TokenOf(const ChunkStop* stop) { return stop != nullptr ? stop->Token() : std::stop_token(); }

// Ends a chunk that was stopped: its records are not the whole chunk's.
void ThrowIfStopped(const ChunkStop* stop) {
    if (stop != nullptr && stop->Requested()) throw brenlow3::CancelledError("the chunk was stopped before its end");
}

std::vector<brenlow3_cli::SolveJob> SolveJobs(const py::iterable& jobs) {
    std::vector<brenlow3_cli::SolveJob> work;
    for (const py::handle job : jobs) {
        const py::tuple t = job.cast<py::tuple>();
        brenlow3_cli::SolveJob one;
        one.File = FromPython(t[0]);
        one.BoardOut = FromPython(t[1]);
        one.CountsOut = FromPython(t[2]);
        work.push_back(std::move(one));
    }
    return work;
}

std::vector<brenlow3_cli::ProbabilityJob> ProbabilityJobs(const py::iterable& jobs) {
    std::vector<brenlow3_cli::ProbabilityJob> work;
    for (const py::handle job : jobs) {
        const py::tuple t = job.cast<py::tuple>();
        work.push_back({FromPython(t[0]), FromPython(t[1])});
    }
    return work;
}

py::bytes SolveChunk(const py::iterable& jobs, bool validate, std::optional<double> timeLimit,
                     const ChunkStop* stop) {
    const std::vector<brenlow3_cli::SolveJob> work = SolveJobs(jobs);
    std::string packed;
    {
        py::gil_scoped_release release;
        brenlow3::SolveOptions options;
        options.Validate = validate;
        options.TimeLimit = timeLimit;
        options.Cancellation = TokenOf(stop);
        std::vector<RunRecord> records;
        records.reserve(work.size());
        for (const auto& job : work) {
            if (options.Cancellation.stop_requested()) break;
            records.push_back(brenlow3_cli::SolveOne(job, options));
        }
        ThrowIfStopped(stop);
        packed = PackRecords(records);
    }
    return py::bytes(packed);
}

py::bytes ProbabilityChunk(const py::iterable& jobs, std::optional<std::int64_t> mines,
                           std::optional<double> timeLimit, std::optional<std::uint64_t> maxMemory,
                           const ChunkStop* stop) {
    if (mines && *mines < 0) throw py::value_error("the mine total cannot be negative");
    if (maxMemory && *maxMemory == 0) throw py::value_error("the memory budget is above 0 bytes");
    const std::vector<brenlow3_cli::ProbabilityJob> work = ProbabilityJobs(jobs);
    brenlow3_cli::ProbabilityCountOptions options;
    options.Mines = mines;
    options.TimeLimit = timeLimit;
    // By default each count has the share of this machine's memory that the
    // command line's batch gives it with one job a core.
    const unsigned cores = std::thread::hardware_concurrency();
    options.MaxMemory = maxMemory ? *maxMemory : brenlow3_cli::DefaultCountBudget(cores > 0 ? cores : 1);
    std::string packed;
    {
        py::gil_scoped_release release;
        const std::stop_token token = TokenOf(stop);
        std::vector<ProbabilityRecord> records;
        records.reserve(work.size());
        for (const auto& job : work) {
            if (token.stop_requested()) break;
            records.push_back(brenlow3_cli::CountBatchBoard(job, options, token));
        }
        ThrowIfStopped(stop);
        packed = PackRecords(records);
    }
    return py::bytes(packed);
}

// The records of the chunks, in their order. The bytes are read with the GIL
// released (the objects kept alive by `chunks`' items meanwhile).
template <typename Record>
std::vector<Record> Unpacked(const py::iterable& chunks) {
    std::vector<py::bytes> held;
    for (const py::handle chunk : chunks) held.push_back(chunk.cast<py::bytes>());
    std::vector<std::string_view> views;
    for (const auto& chunk : held) views.push_back(std::string_view(chunk));
    std::vector<Record> records;
    py::gil_scoped_release release;
    for (const auto view : views) UnpackRecords(view, records);
    return records;
}

// The lines on standard error of a batch's failed boards, as the command line
// prints them.
template <typename Record>
std::string FailureLines(const std::vector<Record>& records) {
    std::string lines;
    for (const auto& record : records) {
        if (record.Error) lines += "brenlow3: " + brenlow3_cli::OneLine(*record.Error) + "\n";
    }
    return lines;
}

// ---- The phases of the bindings ------------------------------------------

// The files of a batch and their output names, as the command line chooses
// them, and the look-up of those names.
void BindListing(py::module_& m) {
    m.def(
        "batch_files",
        [](const py::iterable& paths, const py::object& outputDir) {
            const std::vector<std::string> names = Paths(paths);
            const std::filesystem::path folder(PathFromPython(outputDir));
            std::vector<brenlow3_cli::BatchFile> files;
            {
                py::gil_scoped_release release;
                files = brenlow3_cli::CollectBatchFiles(names, folder);
                brenlow3_cli::MakeOutputFolder(folder);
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
        "probability_batch_files",
        [](const py::iterable& paths, const py::object& outputDir) {
            const std::vector<std::string> names = Paths(paths);
            const std::string folder = PathFromPython(outputDir);
            std::vector<brenlow3_cli::ProbabilityJob> jobs;
            {
                py::gil_scoped_release release;
                jobs = brenlow3_cli::ProbabilityBatchJobs(names, folder);
            }
            py::list out;
            for (const auto& job : jobs) out.append(py::make_tuple(ToPython(job.Input), ToPython(job.Output)));
            return out;
        },
        py::arg("paths"), py::arg("output_dir"),
        "The boards of a probabilities batch in the batch's order, each as (input, output), exactly "
        "as `brenlow3 probabilities PATHS --output-dir D` chooses them; makes the output folder.");

    m.def(
        "look_up_once",
        [](const py::iterable& names, unsigned jobs) {
            const std::vector<std::string> outputs = Paths(names);
            py::gil_scoped_release release;
            // Looking a name up takes its folder's lock shared: several
            // threads look the names up side by side.
            const std::size_t threads = std::clamp<std::size_t>(jobs, 1, std::max<std::size_t>(outputs.size(), 1));
            const std::size_t share = (outputs.size() + threads - 1) / threads;
            std::vector<std::jthread> pool;
            for (std::size_t begin = 0; begin < outputs.size(); begin += share) {
                pool.emplace_back([&outputs, begin, share]() {
                    const auto first = outputs.begin() + static_cast<std::ptrdiff_t>(begin);
                    const auto last = outputs.begin() + static_cast<std::ptrdiff_t>(std::min(begin + share, outputs.size()));
                    brenlow3_cli::LookUpOnce(std::vector<std::string>(first, last));
                });
            }
        },
        py::arg("names"), py::arg("jobs") = 1,
        "Looks every name up once, on `jobs` threads, as the command line's batch does with its "
        "outputs before its threads start: the processes of this machine that then make these "
        "files find them (missing) in the system's cache instead of waiting for one another's "
        "folder locks.");
}

// The work of one task: a chunk of runs or counts, its outputs written, its
// records packed.
void BindChunks(py::module_& m) {
    py::class_<ChunkStop>(m, "ChunkStop",
                          "A stop for the chunks run with it: request() (from any thread) cancels the board "
                          "in flight, whose outputs are then not written, starts no further one, and the "
                          "chunk raises CancelledError.")
        .def(py::init<>())
        .def("request", &ChunkStop::Request, "Asks the chunks run with this stop to stop.")
        .def_property_readonly("requested", &ChunkStop::Requested, "Whether a stop was asked for.");

    m.def("solve_chunk", &SolveChunk, py::arg("jobs"), py::arg("validate") = false,
          py::arg("time_limit") = py::none(), py::arg("stop") = py::none(),
          "Solves each (input, solved board output, counts output) as the command line's batch "
          "does, the outputs written whole through a temporary file; returns the jobs' records "
          "packed in bytes (solve_rows and solve_report read them). A failed run is a record with "
          "its error, never an exception; a `stop` (ChunkStop) asked to stop ends the chunk with "
          "CancelledError.");

    m.def("probability_chunk", &ProbabilityChunk, py::arg("jobs"), py::arg("mines") = py::none(),
          py::arg("time_limit") = py::none(), py::arg("max_memory") = py::none(), py::arg("stop") = py::none(),
          "Counts each (input, output) board as the command line's probabilities batch does and "
          "writes its board of probabilities whole; returns the jobs' records packed in bytes "
          "(probability_rows and probability_report read them). max_memory: the bytes each count "
          "may hold (default: the command line's default budget on this machine). A failed board "
          "is a record with its error, never an exception; a `stop` (ChunkStop) asked to stop "
          "ends the chunk with CancelledError.");
}

// What the gathered records become: the command line's report and failure
// lines, or rows for a Python caller.
void BindReports(py::module_& m) {
    m.def(
        "solve_rows",
        [](const py::iterable& chunks) {
            py::list out;
            for (const auto& record : Unpacked<RunRecord>(chunks)) out.append(ToDict(record));
            return out;
        },
        py::arg("chunks"),
        "The records packed by solve_chunk, chunk after chunk, as dicts with the keys of the "
        "command line's JSON lines and \"error\" (None, or the failure's text).");
    m.def(
        "probability_rows",
        [](const py::iterable& chunks) {
            py::list out;
            for (const auto& record : Unpacked<ProbabilityRecord>(chunks)) out.append(ToDict(record));
            return out;
        },
        py::arg("chunks"),
        "The records packed by probability_chunk, chunk after chunk, as dicts with the keys and "
        "values of the batch's JSON lines and \"error\" (None, or the failure's text).");
    m.def(
        "solve_report",
        [](const py::iterable& chunks, bool json) {
            const std::vector<RunRecord> records = Unpacked<RunRecord>(chunks);
            std::string report;
            std::string failures;
            {
                py::gil_scoped_release release;
                if (json) {
                    for (const auto& record : records) report += brenlow3_cli::ToJsonLine(record) + "\n";
                } else {
                    report = brenlow3_cli::FormatStatsTable(records);
                }
                failures = FailureLines(records);
            }
            return py::make_tuple(ToPython(report), ToPython(failures));
        },
        py::arg("chunks"), py::arg("json") = false,
        "What `brenlow3 solve --output-dir` prints for the records packed by solve_chunk: (the "
        "table, or with `json` the JSON lines; the failure lines).");
    m.def(
        "probability_report",
        [](const py::iterable& chunks, bool json) {
            const std::vector<ProbabilityRecord> records = Unpacked<ProbabilityRecord>(chunks);
            std::string report;
            std::string failures;
            {
                py::gil_scoped_release release;
                if (json) {
                    for (const auto& record : records) report += brenlow3_cli::ProbabilityJsonLine(record) + "\n";
                } else {
                    report = brenlow3_cli::FormatProbabilityTable(records);
                }
                failures = FailureLines(records);
            }
            return py::make_tuple(ToPython(report), ToPython(failures));
        },
        py::arg("chunks"), py::arg("json") = false,
        "What `brenlow3 probabilities --output-dir` prints for the records packed by "
        "probability_chunk: (the table, or with `json` the JSON lines; the failure lines).");

    m.def(
        "stats_table",
        [](const py::iterable& records) { return ToPython(brenlow3_cli::FormatStatsTable(FromDicts(records))); },
        py::arg("records"), "The statistics table the command line prints for these records.");
    m.def(
        "json_line",
        [](const py::dict& record) { return ToPython(brenlow3_cli::ToJsonLine(FromDict(record))); },
        py::arg("record"), "The JSON line (without its line end) the command line prints for a record.");
    m.def(
        "probability_table",
        [](const py::iterable& rows) {
            std::vector<ProbabilityRecord> records;
            for (const py::handle row : rows) records.push_back(ProbabilityFromDict(row.cast<py::dict>()));
            return ToPython(brenlow3_cli::FormatProbabilityTable(records));
        },
        py::arg("rows"), "The table `brenlow3 probabilities --output-dir` prints for these rows.");
    m.def(
        "probability_json_line",
        [](const py::dict& row) {
            return ToPython(brenlow3_cli::ProbabilityJsonLine(ProbabilityFromDict(row)));
        },
        py::arg("row"),
        "The JSON line (without its line end) `brenlow3 probabilities --output-dir --json` prints "
        "for a row.");
}

// The command line's texts: its numbers of bytes, its failure lines.
void BindCommandTexts(py::module_& m) {
    m.def(
        "parse_bytes",
        [](const py::object& text) -> std::optional<std::uint64_t> {
            return brenlow3_cli::ParseBytes(FromPython(text));
        },
        py::arg("text"),
        "A number of bytes as --max-memory takes it (digits, then K, M or G for 1024, 1024^2, "
        "1024^3), or None when the text is not one above 0.");
    m.def(
        "one_line", [](const py::object& text) { return ToPython(brenlow3_cli::OneLine(FromPython(text))); },
        py::arg("text"), "The text on one line, control bytes as \\xNN, as failures are printed.");
}

}  // namespace

void BindBatch(py::module_& m) {
    BindListing(m);
    BindChunks(m);
    BindReports(m);
    BindCommandTexts(m);
}

}  // namespace brenlow3_python

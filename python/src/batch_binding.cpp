// The batch helpers the cluster runs: the command line's own choice of the
// files and their output names, one chunk of runs (or counts) on a worker,
// and the report (the table, the JSON lines) of the records gathered; for
// solve runs and for probabilities alike.
#include <pybind11/stl.h>

#include <algorithm>
#include <filesystem>
#include <thread>

#include "batch.hpp"
#include "common.hpp"
#include "json_output.hpp"
#include "memory_budget.hpp"
#include "probability_batch.hpp"
#include "run_record.hpp"
#include "stats_table.hpp"
#include "text_util.hpp"

namespace brenlow3_python {
namespace {

using brenlow3_cli::RunRecord;

// A record as a dict of plain values, so that it travels between processes;
// the keys are those of the command line's JSON lines.
py::dict ToDict(const RunRecord& r) {
    // FromDict reads these same keys back by name, so a key added, renamed or removed here has to
    // change there too, or a record coming back from a worker fails to load. Python dicts keep
    // insertion order, so the keys also appear in this order when printed.
    py::dict out;
    out["file"] = ToPython(r.File);
    out["CCounter"] = r.Stats.CCounter;
    out["KPCounter"] = r.Stats.KPCounter;
    out["KPCycles"] = r.Stats.KPCycles;
    out["RunTime"] = r.Stats.RunTime;
    out["MaxNPCombos"] = r.Stats.MaxNPCombos;
    out["MaxPCombos"] = r.Stats.MaxPCombos;
    out["MyMaxCombos"] = r.Stats.MyMaxCombos;
    out["ComboPercent"] = r.Stats.ComboPercent;
    out["TotNumCount"] = r.Stats.TotNumCount;
    out["TotMineCount"] = r.Stats.TotMineCount;
    out["TotQCount"] = r.Stats.TotQCount;
    out["KPCombosValidated"] = r.Stats.KPCombosValidated;
    out["KpCombosFailed"] = r.Stats.KpCombosFailed;
    py::list messages;
    for (const auto& message : r.Messages) messages.append(ToPython(message));
    out["Messages"] = messages;
    // Both arms are wrapped as py::object because the conditional operator needs one common type.
    // The key is present in every record, None standing for a run without a failure.
    out["error"] = r.Error ? py::object(ToPython(*r.Error)) : py::object(py::none());
    return out;
}

// The inverse of ToDict, run where the gathered records are reported. The statistics, file and
// Messages are required, and a missing key raises. A counter that does not fit 32 bits fails its
// cast instead of wrapping round.
RunRecord FromDict(const py::dict& d) {
    RunRecord r;
    r.File = FromPython(d["file"]);
    r.Stats.CCounter = d["CCounter"].cast<std::int32_t>();
    r.Stats.KPCounter = d["KPCounter"].cast<std::int32_t>();
    r.Stats.KPCycles = d["KPCycles"].cast<std::int32_t>();
    r.Stats.RunTime = d["RunTime"].cast<std::int32_t>();
    r.Stats.MaxNPCombos = d["MaxNPCombos"].cast<double>();
    r.Stats.MaxPCombos = d["MaxPCombos"].cast<double>();
    r.Stats.MyMaxCombos = d["MyMaxCombos"].cast<double>();
    r.Stats.ComboPercent = d["ComboPercent"].cast<double>();
    r.Stats.TotNumCount = d["TotNumCount"].cast<std::int32_t>();
    r.Stats.TotMineCount = d["TotMineCount"].cast<std::int32_t>();
    r.Stats.TotQCount = d["TotQCount"].cast<std::int32_t>();
    r.Stats.KPCombosValidated = d["KPCombosValidated"].cast<std::int32_t>();
    r.Stats.KpCombosFailed = d["KpCombosFailed"].cast<std::int32_t>();
    for (const py::handle message : d["Messages"]) r.Messages.push_back(FromPython(message));
    // This key alone may be absent: a record without it is read like one whose error is None, that
    // is, as a run that did not fail.
    if (d.contains("error") && !d["error"].is_none()) r.Error = FromPython(d["error"]);
    return r;
}

// Every record is converted before a caller formats anything, so one malformed record stops the
// whole report instead of leaving it half made. The order of the records is kept.
std::vector<RunRecord> FromDicts(const py::iterable& records) {
    std::vector<RunRecord> out;
    for (const py::handle record : records) out.push_back(FromDict(record.cast<py::dict>()));
    return out;
}

// Takes any iterable, reads it once and keeps its order. A str is itself an iterable of
// characters, so even a single path has to be passed inside a list.
std::vector<std::string> Paths(const py::iterable& items) {
    std::vector<std::string> out;
    for (const py::handle item : items) out.push_back(PathFromPython(item));
    return out;
}

using Job = std::tuple<std::string, std::string, std::string>;

using brenlow3_cli::ProbabilityRecord;

// Cells are lists here, not tuples as in an Advice: a JSON array is read back in Python as a list,
// and [0, 1] does not compare equal to (0, 1).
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

// The reverse of CellList. Each cell may be any sequence of two, so tuples made by a caller are
// accepted as well as the lists that CellList writes.
std::vector<brenlow3::CellPosition> CellsFrom(const py::handle cells) {
    std::vector<brenlow3::CellPosition> out;
    for (const py::handle cell : cells) {
        const py::sequence pair = cell.cast<py::sequence>();
        // Checked before indexing, so that a longer entry is refused rather than silently cut to
        // its first two values.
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
    // The dict has one of three shapes. A failed board has file, output and error only; an
    // inconsistent one adds conflict and reason to the counted fields; a consistent one has the
    // counted fields without those two. A reader should look at error first, then at consistent.
    py::dict out;
    out["file"] = ToPython(r.File);
    out["output"] = ToPython(r.Output);
    // Leaves before the counted fields, so a failed board carries no empty cell lists or default
    // count that could be taken for a result.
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
    // Set explicitly, so that row["error"] can be read from every row without asking first whether
    // the key exists.
    out["error"] = py::none();
    return out;
}

// Follows the three shapes ToDict writes, in the same order of decisions. The returned record
// keeps its default values for the fields its shape does not carry.
ProbabilityRecord ProbabilityFromDict(const py::dict& d) {
    ProbabilityRecord r;
    r.File = FromPython(d["file"]);
    r.Output = FromPython(d["output"]);
    // The error has to be tested before anything else is read: a failed row has no "consistent" or
    // "placements", and looking them up would raise.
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

}  // namespace

// The helpers that touch files or count share one pattern. Python arguments are first copied into
// C++ values, the GIL is released for the work, and Python results are built only once it is held
// again. Code inside a released section must not touch a py:: object, not even to copy or destroy
// one.
void BindBatch(py::module_& m) {
    m.def(
        "batch_files",
        [](const py::iterable& paths, const py::object& outputDir) {
            const std::vector<std::string> names = Paths(paths);
            const std::filesystem::path folder(PathFromPython(outputDir));
            std::vector<brenlow3_cli::BatchFile> files;
            {
                // The inner block ends the release before the list below is built. Without it, the
                // tuples would be created with the GIL still released.
                py::gil_scoped_release release;
                // The order matters: the files are collected first, so if that throws, the output
                // folder has not been made for nothing. AssignOutputs comes last and fills in the
                // output names of the files collected.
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
        "look_up_once",
        [](const py::iterable& names, unsigned jobs) {
            // Copied to C++ strings while the GIL is held. The release that follows lasts to the
            // end of the lambda, as nothing after it uses Python.
            const std::vector<std::string> outputs = Paths(names);
            py::gil_scoped_release release;
            // Looking a name up takes its folder's lock shared: several
            // threads look the names up side by side.
            const std::size_t threads = std::clamp<std::size_t>(jobs, 1, std::max<std::size_t>(outputs.size(), 1));
            // Rounded up, so the shares cover every name: 10 names on 4 threads give (10 + 3) / 4
            // = 3, with shares starting at 0, 3, 6 and 9, the last holding one name. Rounding can
            // also need fewer threads: 5 names on 4 give shares of 2 and three threads. With no
            // names the share is 0, but the loop below does not run, so the zero step does no
            // harm. A jobs of 0 counts as 1.
            const std::size_t share = (outputs.size() + threads - 1) / threads;
            // Declared after the names and the GIL release, so it is destroyed first: each jthread
            // joins in its destructor, while the names still exist and the GIL is still released.
            // Moving it above either would break that order.
            std::vector<std::jthread> pool;
            for (std::size_t begin = 0; begin < outputs.size(); begin += share) {
                // begin is captured by value because the loop changes it while the threads run.
                // The names are shared by reference and only read.
                pool.emplace_back([&outputs, begin, share]() {
                    const auto first = outputs.begin() + static_cast<std::ptrdiff_t>(begin);
                    // The minimum cuts the last share at the end of the list: with 10 names and
                    // shares of 3, the share that begins at 9 ends at 10, not at 12.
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

    m.def(
        "solve_chunk",
        [](const py::iterable& jobs, bool validate, std::optional<double> timeLimit) {
            // Holds plain strings, so the solving loop can run without the GIL. All jobs are
            // unpacked before the first one is solved, so a malformed job raises before any output
            // is written.
            std::vector<Job> work;
            for (const py::handle job : jobs) {
                // The cast applies Python's own tuple conversion, so a job given as a list works
                // too. The positions are the order batch_files returns: input, board output,
                // counts output.
                const py::tuple t = job.cast<py::tuple>();
                work.emplace_back(FromPython(t[0]), FromPython(t[1]), FromPython(t[2]));
            }
            std::vector<RunRecord> records;
            records.reserve(work.size());
            {
                py::gil_scoped_release release;
                // One set of options serves all runs of the chunk. The time limit is passed
                // unchanged to each of them; nothing here deducts the time that earlier runs have
                // used.
                brenlow3::SolveOptions options;
                options.Validate = validate;
                options.TimeLimit = timeLimit;
                for (const auto& [input, boardOut, countsOut] : work) {
                    brenlow3_cli::SolveJob one;
                    one.File = input;
                    one.BoardOut = boardOut;
                    one.CountsOut = countsOut;
                    // The jobs run one after another on this thread, and the record at position i
                    // belongs to job i. Spreading work over cores is left to the caller, who
                    // starts several chunks.
                    records.push_back(brenlow3_cli::SolveOne(one, options));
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
        "probability_batch_files",
        [](const py::iterable& paths, const py::object& outputDir) {
            const std::vector<std::string> names = Paths(paths);
            const std::string folder = PathFromPython(outputDir);
            std::vector<brenlow3_cli::ProbabilityJob> jobs;
            {
                py::gil_scoped_release release;
                // One call does what batch_files does in three steps, and each board has a single
                // output here instead of two.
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
        "probability_chunk",
        [](const py::iterable& jobs, std::optional<std::int64_t> mines, std::optional<double> timeLimit,
           std::optional<std::uint64_t> maxMemory) {
            // Both limits are checked before any job is unpacked or counted, so a wrong argument
            // raises once for the whole call instead of turning up as an error in every row.
            if (mines && *mines < 0) throw py::value_error("the mine total cannot be negative");
            // The default budget is asked for with None, never with 0, so a 0 is refused rather
            // than read as "no limit".
            if (maxMemory && *maxMemory == 0) throw py::value_error("the memory budget is above 0 bytes");
            std::vector<brenlow3_cli::ProbabilityJob> work;
            for (const py::handle job : jobs) {
                const py::tuple t = job.cast<py::tuple>();
                // Input first, then output, as probability_batch_files returns them.
                work.push_back({FromPython(t[0]), FromPython(t[1])});
            }
            brenlow3_cli::ProbabilityCountOptions options;
            options.Mines = mines;
            options.TimeLimit = timeLimit;
            // By default each count has the share of this machine's memory
            // that the command line's batch gives it with one job a core.
            const unsigned cores = std::thread::hardware_concurrency();
            // hardware_concurrency may return 0 when the number of cores cannot be determined. It
            // is then taken as 1, which gives the budget of a single job and keeps 0 out of the
            // calculation. A max_memory from the caller replaces the default entirely.
            options.MaxMemory = maxMemory ? *maxMemory : brenlow3_cli::DefaultCountBudget(cores > 0 ? cores : 1);
            std::vector<ProbabilityRecord> records;
            records.reserve(work.size());
            {
                py::gil_scoped_release release;
                // The boards are counted in turn, never side by side within a chunk, so the budget
                // applies to one count at a time. Rows keep the order of the jobs.
                for (const auto& job : work) records.push_back(brenlow3_cli::CountBatchBoard(job, options));
            }
            py::list out;
            for (const auto& record : records) out.append(ToDict(record));
            return out;
        },
        py::arg("jobs"), py::arg("mines") = py::none(), py::arg("time_limit") = py::none(),
        py::arg("max_memory") = py::none(),
        "Counts each (input, output) board as the command line's probabilities batch does and "
        "writes its board of probabilities whole; returns one row per job: a dict with the keys "
        "and values of the batch's JSON line and \"error\" (None, or the failure's text). "
        "max_memory: the bytes each count may hold (default: the command line's default budget "
        "on this machine). A failed board is a row with its error, never an exception.");

    m.def(
        "probability_table",
        [](const py::iterable& rows) {
            std::vector<ProbabilityRecord> records;
            // Rows are turned back into records so that the command line's own formatter can print
            // them. Failed rows go through as well, carrying only their names and error.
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
    m.def(
        "parse_bytes",
        [](const py::object& text) -> std::optional<std::uint64_t> {
            // An unreadable text comes back as None and raises nothing, so the caller words the
            // refusal. "2K" gives 2048.
            return brenlow3_cli::ParseBytes(FromPython(text));
        },
        py::arg("text"),
        "A number of bytes as --max-memory takes it (digits, then K, M or G for 1024, 1024^2, "
        "1024^3), or None when the text is not one above 0.");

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

// brenlow3.solve: one solve run of a board in memory, the GIL released while
// it runs; Ctrl+C or the time limit cancels it.
#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <cmath>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "brenlow3/errors.hpp"
#include "brenlow3/solve.hpp"
#include "common.hpp"

namespace brenlow3_python {
namespace {

// Hands the solver to Python: a call checks its arguments, runs the solver inside
// RunInterruptible, and turns each SolveResult into the pair below, which Python sees as a
// SolveResult. The pair holds the solved board apart from the rest, because Outcome moves it out
// of the result to wrap it under the input board's name. Properties convert the remaining grids,
// key points, statistics and messages on each read. Pickling takes the same pair apart into a
// tuple of ten entries and rebuilds it, so both directions have to keep one order.
struct SolveOutcome {
    PyBoard board;
    brenlow3::SolveResult result;
};

// Infinity and NaN become None, so a reader of the dict meets either a finite float or None.
py::object Number(double value) {
    if (!std::isfinite(value)) return py::none();
    return py::float_(value);
}

// The statistics under the names the command line's --json gives them.
py::dict Statistics(const brenlow3::Statistics& s) {
    // These keys are part of the Python interface. The four real-valued fields go through Number
    // and can be None; the others are whole numbers and are passed as they are.
    py::dict out;
    out["CCounter"] = s.CCounter;
    out["KPCounter"] = s.KPCounter;
    out["KPCycles"] = s.KPCycles;
    out["RunTime"] = s.RunTime;
    out["MaxNPCombos"] = Number(s.MaxNPCombos);
    out["MaxPCombos"] = Number(s.MaxPCombos);
    out["MyMaxCombos"] = Number(s.MyMaxCombos);
    out["ComboPercent"] = Number(s.ComboPercent);
    out["TotNumCount"] = s.TotNumCount;
    out["TotMineCount"] = s.TotMineCount;
    out["TotQCount"] = s.TotQCount;
    out["KPCombosValidated"] = s.KPCombosValidated;
    out["KpCombosFailed"] = s.KpCombosFailed;
    return out;
}

// Copies the grid into a fresh numpy array, so changes made to the array in Python never reach the
// result. Out is the element type numpy sees, which lets an enum grid such as the marks come out
// as plain integers.
template <typename Out, typename In>
py::array_t<Out> ToArray(const brenlow3::Grid<In>& grid) {
    py::array_t<Out> out({static_cast<py::ssize_t>(grid.Rows()), static_cast<py::ssize_t>(grid.Columns())});
    Out* data = out.mutable_data();
    const auto& values = grid.Values();
    // The flat copy relies on both sides being laid out row by row, as a new numpy array is. In a
    // 2x3 grid, value 4 lands at row 1, column 1.
    for (std::size_t i = 0; i < values.size(); ++i) data[i] = static_cast<Out>(values[i]);
    return out;
}

// Builds the options shared by the single and the many-board run. The time limit is checked here,
// so a bad one raises before any solving starts. The token belongs to the caller's `stop`, which
// must be the source given to RunInterruptible for a stop to reach the solver.
brenlow3::SolveOptions Options(bool validate, std::optional<double> timeLimit, const std::stop_source& stop) {
    brenlow3::SolveOptions options;
    options.Validate = validate;
    options.TimeLimit = CheckedTimeLimit(timeLimit);
    options.Cancellation = stop.get_token();
    return options;
}

// Takes the result by value and empties it in two steps: the solved board is moved out first, then
// the rest. After that the board is found only in the outcome's `board`, and `result.SolvedBoard`
// is no longer to be read.
SolveOutcome Outcome(const PyBoard& board, brenlow3::SolveResult result) {
    PyBoard solved = WrapBoard(std::move(result.SolvedBoard), board.name);
    return SolveOutcome{std::move(solved), std::move(result)};
}

SolveOutcome Solve(const PyBoard& board, bool validate, std::optional<double> timeLimit) {
    std::stop_source stop;
    brenlow3::SolveOptions options = Options(validate, timeLimit, stop);
    options.BoardName = board.name;
    brenlow3::SolveResult result;
    // The lambda fills `result` by reference, so it and `options` have to outlive the run;
    // `result` is read only once RunInterruptible has returned. An exception from it leaves this
    // function before an outcome is made.
    RunInterruptible([&] { result = brenlow3::Solve(*board.board, options); }, stop);
    return Outcome(board, std::move(result));
}

// Many boards in one call: one look for signals for all of them, and on
// `threads` threads at once. The first failure ends the call, or with
// `keepFailures` each board's failure takes its place in `failures`.
std::vector<SolveOutcome> SolveMany(const std::vector<PyBoard>& boards, bool validate,
                                    std::optional<double> timeLimit, std::size_t threads, bool keepFailures,
                                    std::vector<std::exception_ptr>& failures) {
    std::stop_source stop;
    // Checked once, before the first board and even for an empty list. Workers only read this
    // object and copy it for each board.
    const brenlow3::SolveOptions checked = Options(validate, timeLimit, stop);
    // Both vectors get their full size up front. A worker then writes only to the slot of the
    // board it took, which needs no lock and never moves another worker's slot.
    std::vector<brenlow3::SolveResult> results(boards.size());
    failures.assign(boards.size(), nullptr);
    std::mutex failureMutex;
    std::exception_ptr firstFailure;  // the failure that stopped the others
    RunInterruptible(
        [&] {
            std::atomic<std::size_t> next{0};
            auto work = [&] {
                // The atomic counter gives each index to exactly one worker, and a worker that
                // finishes early simply takes the next board. The stop test comes after an index
                // is taken, so on a stop that board is left unsolved with its default result.
                for (std::size_t i = next++; i < boards.size() && !stop.stop_requested(); i = next++) {
                    // A copy per board, since the name differs between boards being solved at the
                    // same time. The copied token still watches the one shared `stop`.
                    brenlow3::SolveOptions options = checked;
                    options.BoardName = boards[i].name;
                    try {
                        results[i] = brenlow3::Solve(*boards[i].board, options);
                    } catch (...) {
                        // With `keepFailures` the exception is stored under its board's index and
                        // the worker goes on; no stop is requested, so the other boards still run.
                        if (keepFailures) {
                            failures[i] = std::current_exception();
                            continue;
                        }
                        // Several workers can fail at once, so the lock lets one of them record
                        // its exception. It is recorded before the stop is requested, so the
                        // cancellations that the stop causes in other boards find it set and are
                        // dropped. First means first in time: board 5 may fail before board 2.
                        std::lock_guard lock(failureMutex);
                        if (!firstFailure) {
                            firstFailure = std::current_exception();
                            stop.request_stop();  // the first failure ends the call
                        }
                    }
                }
            };
            // No more threads than boards, and at least one: 8 threads for 3 boards gives 3, and
            // for no boards gives 1, whose loop ends at once. The inner max keeps the upper bound
            // from falling below the lower one, which std::clamp requires.
            const std::size_t count = std::clamp<std::size_t>(threads, 1, std::max<std::size_t>(boards.size(), 1));
            if (count == 1) {
                work();
                return;
            }
            // A jthread joins when destroyed. The pool is declared after `next` and `work`, so it
            // is destroyed first and every worker has ended before the things they use go away.
            std::vector<std::jthread> pool;
            for (std::size_t t = 0; t < count; ++t) pool.emplace_back(work);
        },
        stop);
    // Rethrown on the calling thread after the workers have been joined, since an exception that
    // left a worker thread would end the process.
    if (firstFailure) std::rethrow_exception(firstFailure);
    std::vector<SolveOutcome> out;
    out.reserve(boards.size());
    // One outcome per board, in input order. A board whose failure was kept also gets one, made
    // from its default result, so that the indexes match those of `failures`; the caller puts the
    // exception in its place.
    for (std::size_t i = 0; i < boards.size(); ++i) out.push_back(Outcome(boards[i], std::move(results[i])));
    return out;
}

// The boards of solve_many's argument: an iterable of Board, or a 3-D
// array of codes.
std::vector<PyBoard> BoardsOf(const py::object& boards) {
    // Tested first because a numpy array is iterable too, and its slices would be turned down
    // below as not being Boards.
    if (py::isinstance<py::array>(boards)) return BoardsFromArrays(boards.cast<py::array>());
    std::vector<PyBoard> list;
    std::size_t index = 0;
    for (const py::handle board : boards) {
        // Checked by hand to name the position and the type: a str in second place gives
        // "boards[1] is a str, not a brenlow3.Board".
        if (!py::isinstance<PyBoard>(board)) {
            throw py::type_error("boards[" + std::to_string(index) + "] is a " +
                                 std::string(Py_TYPE(board.ptr())->tp_name) + ", not a brenlow3.Board");
        }
        list.push_back(board.cast<PyBoard>());
        ++index;
    }
    return list;
}

// A grid's values as bytes and back, for pickling.
template <typename T>
py::bytes GridBytes(const brenlow3::Grid<T>& grid) {
    // The raw memory of the values, in the machine's own byte order and without the shape, which
    // the state carries beside it. A 2x3 grid of 64-bit counts gives 48 bytes.
    const auto& values = grid.Values();
    return py::bytes(reinterpret_cast<const char*>(values.data()), values.size() * sizeof(T));
}

// The reverse of GridBytes. T has to be the element type the bytes were written from.
template <typename T>
brenlow3::Grid<T> GridOf(std::int32_t rows, std::int32_t columns, const std::string& bytes) {
    brenlow3::Grid<T> grid(rows, columns);
    // The length must match the shape exactly before the copy, otherwise memcpy would read past
    // the bytes or leave cells unfilled.
    if (bytes.size() != grid.Values().size() * sizeof(T)) throw py::value_error("a SolveResult's state is damaged");
    std::memcpy(grid.Values().data(), bytes.data(), bytes.size());
    return grid;
}

// What a SolveResult is made of, as plain values: its board, the shapes and
// bytes of its grids, its key points, statistics and messages.
py::tuple PickleState(const SolveOutcome& self) {
    const auto& r = self.result;
    py::list keyPoints;
    for (const auto& point : r.KeyPoints) keyPoints.append(py::make_tuple(point.Row, point.Column, point.Count));
    const auto& s = r.Stats;
    // FromPickleState reads these by position, 0 to 12, so a field added or moved here has to
    // change there too. The real values go in raw, not through Number, so an infinite count
    // survives pickling.
    const py::tuple stats = py::make_tuple(s.CCounter, s.KPCounter, s.KPCycles, s.RunTime, s.MaxNPCombos,
                                           s.MaxPCombos, s.MyMaxCombos, s.ComboPercent, s.TotNumCount,
                                           s.TotMineCount, s.TotQCount, s.KPCombosValidated, s.KpCombosFailed);
    py::list messages;
    // Stored as bytes because a std::string passed as str has to be valid UTF-8; bytes keep
    // whatever the message holds.
    for (const auto& entry : r.Messages) messages.append(py::make_tuple(py::bytes(entry.Key), py::bytes(entry.Text)));
    // Entry 0 is the board, 1 to 3 the counts' rows, columns and bytes, 4 to 6 the same for the
    // marks, 7 the key points, 8 the statistics and 9 the messages.
    return py::make_tuple(self.board, r.Counts.Rows(), r.Counts.Columns(), GridBytes(r.Counts), r.Marks.Rows(),
                          r.Marks.Columns(), GridBytes(r.Marks), keyPoints, stats, messages);
}

// Rebuilds the outcome from the entries by their position in PickleState's tuple; any other number
// of entries is refused before one is read.
SolveOutcome FromPickleState(const py::tuple& state) {
    if (state.size() != 10) throw py::value_error("a SolveResult's state is damaged");
    SolveOutcome out{state[0].cast<PyBoard>(), {}};
    auto& r = out.result;
    r.Counts = GridOf<std::int64_t>(state[1].cast<std::int32_t>(), state[2].cast<std::int32_t>(),
                                    state[3].cast<std::string>());
    r.Marks = GridOf<brenlow3::CellMark>(state[4].cast<std::int32_t>(), state[5].cast<std::int32_t>(),
                                         state[6].cast<std::string>());
    for (const py::handle point : state[7]) {
        const auto t = point.cast<py::tuple>();
        r.KeyPoints.push_back({t[0].cast<std::int32_t>(), t[1].cast<std::int32_t>(), t[2].cast<std::int32_t>()});
    }
    const auto stats = state[8].cast<py::tuple>();
    auto& s = r.Stats;
    s.CCounter = stats[0].cast<std::int32_t>();
    s.KPCounter = stats[1].cast<std::int32_t>();
    s.KPCycles = stats[2].cast<std::int32_t>();
    s.RunTime = stats[3].cast<std::int32_t>();
    s.MaxNPCombos = stats[4].cast<double>();
    s.MaxPCombos = stats[5].cast<double>();
    s.MyMaxCombos = stats[6].cast<double>();
    s.ComboPercent = stats[7].cast<double>();
    s.TotNumCount = stats[8].cast<std::int32_t>();
    s.TotMineCount = stats[9].cast<std::int32_t>();
    s.TotQCount = stats[10].cast<std::int32_t>();
    s.KPCombosValidated = stats[11].cast<std::int32_t>();
    s.KpCombosFailed = stats[12].cast<std::int32_t>();
    for (const py::handle message : state[9]) {
        const auto t = message.cast<py::tuple>();
        r.Messages.Add(t[0].cast<std::string>(), t[1].cast<std::string>());
    }
    return out;
}

// The key figures of a run: its board, key points, messages and tries.
std::string Repr(const SolveOutcome& self) {
    const auto& r = self.result;
    std::string out = "<brenlow3.SolveResult of " + std::to_string(self.board.Rows()) + "x" +
                      std::to_string(self.board.Columns()) + " " +
                      py::repr(ToPython(self.board.name)).cast<std::string>() + ": CCounter " +
                      std::to_string(r.Stats.CCounter) + ", KPCycles " + std::to_string(r.Stats.KPCycles) + ", " +
                      std::to_string(r.KeyPoints.size()) + " key points, " +
                      std::to_string(r.Messages.Count()) + " messages";
    // Messages are counted from 1, so Item(1) is the first, and it is asked for only when there is
    // one.
    if (r.Messages.Count() > 0) out += " (first: " + py::repr(ToPython(r.Messages.Item(1))).cast<std::string>() + ")";
    return out + ">";
}

}  // namespace

// The class is registered before the functions, so that pybind11 can show its Python name in the
// signature of `solve`.
void BindSolve(py::module_& m) {
    py::class_<SolveOutcome>(m, "SolveResult", R"doc(
What a solve run gives: the solved board, the combination counts, the key
points of the last listing, the statistics, the messages and a mark for
every cell. The solved board is the command line's output board, byte for
byte; the counts are its counts file's numbers.

A key-point run can commit to a guess: at each key point it keeps the first
placement that the deduction pass does not contradict, which need not be the
board's true one. The marks tell the cells the first deduction pass decided
(MARK_MINE, MARK_SAFE) from those decided by or after such a guess
(MARK_GUESS_MINE, MARK_GUESS_SAFE).
)doc")
        .def_property_readonly("board", [](const SolveOutcome& self) { return self.board; },
                               "The solved board (a Board): blank and safe cells \"N\", mines \"M\".")
        .def_property_readonly("counts",
                               [](const SolveOutcome& self) { return ToArray<std::int64_t>(self.result.Counts); },
                               "The combination counts of the first listing as an int64 array of the "
                               "board's shape (0 for every cell that is not numbered).")
        .def_property_readonly(
            "marks", [](const SolveOutcome& self) { return ToArray<std::uint8_t>(self.result.Marks); },
            "How each cell came to its state, as a uint8 array of mark codes: 0 given, 1 unknown, 2 "
            "mine, 3 safe (both by the first deduction pass), 4 guess-mine, 5 guess-safe (by or after "
            "a placement of the search), 6 conflict (a cell of the first contradiction).")
        .def(
            "marks_board",
            [](const SolveOutcome& self) {
                return WrapBoard(brenlow3::MarksBoard(self.result.Marks), self.board.name);
            },
            "The marks as a Board of their words: \"given\", \"unknown\", \"mine\", \"safe\", "
            "\"guess-mine\", \"guess-safe\", \"conflict\".")
        .def_property_readonly(
            "key_points",
            [](const SolveOutcome& self) {
                py::list out;
                for (const auto& point : self.result.KeyPoints) {
                    out.append(py::make_tuple(point.Row, point.Column, point.Count));
                }
                return out;
            },
            "The key points of the run's last listing as (row, column, count) tuples, in reading "
            "order; empty when that listing found none.")
        .def_property_readonly("statistics", [](const SolveOutcome& self) { return Statistics(self.result.Stats); },
                               "The statistics as a dict with the keys the command line's --json "
                               "gives (CCounter, KPCounter, ..., KpCombosFailed); an unbounded "
                               "combination count is None.")
        .def_property_readonly(
            "messages",
            [](const SolveOutcome& self) {
                py::list out;
                // Only the text is shown here; the key stays inside the result and is kept by
                // pickling.
                for (const auto& entry : self.result.Messages) out.append(ToPython(entry.Text));
                return out;
            },
            "The contradiction messages of the run, in order.")
        .def("__repr__", [](const SolveOutcome& self) { return ToPythonShown(Repr(self)); })
        .def(py::pickle(&PickleState, &FromPickleState));

    m.def(
        "solve",
        [](const PyBoard& board, bool validate, std::optional<double> timeLimit) {
            return Solve(board, validate, timeLimit);
        },
        py::arg("board"), py::arg("validate") = false, py::arg("time_limit") = py::none(),
        R"doc(One solve run of `board`: the deduction pass, the combination counts and the
key-point search (the validation search when `validate` is true), as the
command line runs it on the board's file. Runs with the GIL released, so
threads solve in parallel. Ctrl+C stops the run (the KeyboardInterrupt is
raised); a run still going after `time_limit` seconds ends with a
CancelledError that says so (zero, a negative time_limit or NaN is a
ValueError; infinity is no limit). Failures are brenlow3.Error exceptions
naming the board by its name.
)doc");

    m.def(
        "solve_many",
        [](const py::object& boards, bool validate, std::optional<double> timeLimit, std::int64_t threads,
           const std::string& onError) {
            // Taken as a signed number so that a negative count gets this message; cast to size_t
            // unchecked, -1 would become a huge count.
            if (threads < 1) throw py::value_error("threads is at least 1, not " + std::to_string(threads));
            if (onError != "raise" && onError != "return") {
                throw py::value_error("on_error is \"raise\" or \"return\", not " +
                                      py::repr(py::str(onError)).cast<std::string>());
            }
            // The value is dropped, as SolveMany checks it again. Checking here raises for a bad
            // limit before BoardsOf walks the iterable, which may be a generator that can be read
            // only once.
            CheckedTimeLimit(timeLimit);
            const std::vector<PyBoard> list = BoardsOf(boards);
            std::vector<std::exception_ptr> failures;
            std::vector<SolveOutcome> outcomes = SolveMany(list, validate, timeLimit, static_cast<std::size_t>(threads),
                                                           onError == "return", failures);
            py::list out;
            for (std::size_t i = 0; i < outcomes.size(); ++i) {
                // With "raise" all entries of `failures` are null here, because SolveMany has
                // thrown if a board failed. With "return" the list can mix results and exception
                // objects, each at its board's index.
                out.append(failures[i] ? ErrorObject(failures[i]) : py::cast(std::move(outcomes[i])));
            }
            return out;
        },
        py::arg("boards"), py::arg("validate") = false, py::arg("time_limit") = py::none(),
        py::arg("threads") = 1, py::arg("on_error") = "raise",
        R"doc(Solves many boards in one call, as solve solves each: `boards` is an iterable
of Board or a 3-D integer array of cell codes (boards, rows, columns), whose
boards are named "array[i]" in failures. Runs on `threads` threads at once,
the GIL released; `time_limit` holds for each board. Returns the
SolveResults in the order of the boards. The first board that fails ends
the call with its failure; Ctrl+C stops it with a KeyboardInterrupt.
)doc");
}

}  // namespace brenlow3_python

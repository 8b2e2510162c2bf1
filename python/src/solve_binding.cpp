// brenlow3.solve: one solve run of a board in memory, the GIL released while
// it runs; Ctrl+C or the time limit cancels it.
#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <atomic>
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

// What a finished run hands to Python. The board here is the solved one, taken out of the result
// by Outcome; read it from this member, because the result's own SolvedBoard has been moved away.
struct SolveOutcome {
    PyBoard board;
    brenlow3::SolveResult result;
};

// Infinity and NaN become None, as JSON has no notation for them and a caller can then test for
// None alone.
py::object Number(double value) {
    if (!std::isfinite(value)) return py::none();
    return py::float_(value);
}

// The statistics under the names the command line's --json gives them.
py::dict Statistics(const brenlow3::Statistics& s) {
    py::dict out;
    out["CCounter"] = s.CCounter;
    out["KPCounter"] = s.KPCounter;
    out["KPCycles"] = s.KPCycles;
    out["RunTime"] = s.RunTime;
    // These four counts are doubles that may have no finite value, so they go through Number; the
    // other entries are stored directly.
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

// Copies the grid as one flat run of values. The new array is laid out row by row, so Values() has
// to be in that order too. The cast to Out turns each element into the array's number type, such
// as uint8 for the marks.
template <typename Out, typename In>
py::array_t<Out> ToArray(const brenlow3::Grid<In>& grid) {
    py::array_t<Out> out({static_cast<py::ssize_t>(grid.Rows()), static_cast<py::ssize_t>(grid.Columns())});
    Out* data = out.mutable_data();
    const auto& values = grid.Values();
    for (std::size_t i = 0; i < values.size(); ++i) data[i] = static_cast<Out>(values[i]);
    return out;
}

// The token shares its state with the caller's source, so one source can stop several runs:
// SolveMany builds options for each board from the same one. The board's name is not set here;
// both callers add it.
brenlow3::SolveOptions Options(bool validate, std::optional<double> timeLimit, const std::stop_source& stop) {
    brenlow3::SolveOptions options;
    options.Validate = validate;
    options.TimeLimit = timeLimit;
    options.Cancellation = stop.get_token();
    return options;
}

SolveOutcome Outcome(const PyBoard& board, brenlow3::SolveResult result) {
    // The order matters: the solved board is moved out first and wrapped under the input board's
    // name, then the remaining result is moved into the outcome.
    PyBoard solved = WrapBoard(std::move(result.SolvedBoard), board.name);
    return SolveOutcome{std::move(solved), std::move(result)};
}

// Solves one board: the options and the empty result are made before the run, the run fills the
// result with the GIL released, and the wrapping for Python waits until it is over.
SolveOutcome Solve(const PyBoard& board, bool validate, std::optional<double> timeLimit) {
    std::stop_source stop;
    brenlow3::SolveOptions options = Options(validate, timeLimit, stop);
    options.BoardName = board.name;
    brenlow3::SolveResult result;
    RunInterruptible([&] { result = brenlow3::Solve(*board.board, options); }, stop);
    return Outcome(board, std::move(result));
}

// Many boards in one call: one look for signals for all of them, and on
// `threads` threads at once.
std::vector<SolveOutcome> SolveMany(const std::vector<PyBoard>& boards, bool validate,
                                    std::optional<double> timeLimit, unsigned threads) {
    std::stop_source stop;
    // Sized in advance so that each board has its own slot. Threads write to different elements
    // and need no lock for it, and the results keep the order of the boards whichever finishes
    // first.
    std::vector<brenlow3::SolveResult> results(boards.size());
    // Guards firstFailure, which several workers may want to set at once.
    std::mutex failureMutex;
    std::exception_ptr firstFailure;  // the failure that stopped the others
    RunInterruptible(
        [&] {
            // Hands out the boards: every increment gives a different index, so no board is solved
            // twice and a thread that finishes early takes the next one. Counting past the end is
            // harmless, as the loop then stops.
            std::atomic<std::size_t> next{0};
            auto work = [&] {
                for (std::size_t i = next++; i < boards.size() && !stop.stop_requested(); i = next++) {
                    brenlow3::SolveOptions options = Options(validate, timeLimit, stop);
                    options.BoardName = boards[i].name;
                    // An exception that left the function of a std::jthread would end the whole
                    // process, so it is caught here and kept for the calling thread.
                    try {
                        results[i] = brenlow3::Solve(*boards[i].board, options);
                    } catch (...) {
                        std::lock_guard lock(failureMutex);
                        // Stopping the others can make them fail as cancelled. The real failure is
                        // stored before the stop is requested, and later ones are dropped, so that
                        // such a cancellation does not take its place.
                        if (!firstFailure) {
                            firstFailure = std::current_exception();
                            stop.request_stop();  // the first failure ends the call
                        }
                    }
                }
            };
            // At least one thread and no more than there are boards: 0 threads become 1, and 8
            // threads for 3 boards become 3. The inner max keeps the upper bound at 1 for an empty
            // list, since std::clamp needs a lower bound that is not above the upper one.
            const std::size_t count = std::clamp<std::size_t>(threads, 1, std::max<std::size_t>(boards.size(), 1));
            // A single worker needs no extra thread, so it runs right here.
            if (count == 1) {
                work();
                return;
            }
            // The pool's destructor joins the threads, so the lambda does not return while one
            // still works. It is declared after next and work, which the threads use, and is
            // therefore destroyed before them.
            std::vector<std::jthread> pool;
            for (std::size_t t = 0; t < count; ++t) pool.emplace_back(work);
        },
        stop);
    // Must come before the wrapping below: after a failure some slots may still hold an empty
    // result, and none of them is handed out.
    if (firstFailure) std::rethrow_exception(firstFailure);
    std::vector<SolveOutcome> out;
    out.reserve(boards.size());
    for (std::size_t i = 0; i < boards.size(); ++i) out.push_back(Outcome(boards[i], std::move(results[i])));
    return out;
}

}  // namespace

// Registers the result class first and then the two functions that return it, so that their
// signatures can name it.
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
                // Builds a new Board on each call, under the name of the solved board.
                return WrapBoard(brenlow3::MarksBoard(self.result.Marks), self.board.name);
            },
            "The marks as a Board of their words: \"given\", \"unknown\", \"mine\", \"safe\", "
            "\"guess-mine\", \"guess-safe\", \"conflict\".")
        .def_property_readonly(
            "key_points",
            [](const SolveOutcome& self) {
                py::list out;
                for (const auto& point : self.result.KeyPoints) {
                    // Row and column are passed on as the library holds them, with the count as
                    // the third value.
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
                for (const auto& entry : self.result.Messages) out.append(ToPython(entry.Text));
                return out;
            },
            "The contradiction messages of the run, in order.");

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
CancelledError that says so. Failures are brenlow3.Error exceptions naming
the board by its name.
)doc");

    // A negative number of threads cannot be converted to unsigned, so pybind11 answers it with a
    // TypeError before the lambda runs.
    m.def(
        "solve_many",
        [](const py::object& boards, bool validate, std::optional<double> timeLimit, unsigned threads) {
            std::vector<PyBoard> list;
            // Asked first because a NumPy array is iterable as well: the loop below would get its
            // 2-D slices, which are no Board objects.
            if (py::isinstance<py::array>(boards)) {
                list = BoardsFromArrays(boards.cast<py::array>());
            } else {
                // The conversion is finished before solving starts, so an element that is no Board
                // ends the call without a single solve. It also needs the GIL, which is still held
                // here.
                for (const py::handle board : boards) list.push_back(board.cast<PyBoard>());
            }
            return SolveMany(list, validate, timeLimit, threads);
        },
        py::arg("boards"), py::arg("validate") = false, py::arg("time_limit") = py::none(),
        py::arg("threads") = 1,
        R"doc(Solves many boards in one call, as solve solves each: `boards` is an iterable
of Board or a 3-D integer array of cell codes (boards, rows, columns), whose
boards are named "array[i]" in failures. Runs on `threads` threads at once,
the GIL released; `time_limit` holds for each board. Returns the
SolveResults in the order of the boards. The first board that fails ends
the call with its failure; Ctrl+C stops it with a KeyboardInterrupt.
)doc");
}

}  // namespace brenlow3_python

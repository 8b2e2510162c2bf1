// brenlow3.advise: the player's advice on a position, the GIL released while
// it is worked out; Ctrl+C stops it. The result is typed (Advice, with its
// moves as AdvisedMove); its json() is the text `brenlow3 advise --json`
// prints.
#include <pybind11/stl.h>

#include <cstdint>
#include <limits>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "brenlow3/advice.hpp"
#include "brenlow3/errors.hpp"
#include "common.hpp"

namespace brenlow3_python {
namespace {

// What Python receives as Advice. The board is kept beside the result so that the board property
// and the default file name in json() can be answered after the call has returned.
struct AdviceOutcome {
    PyBoard board;
    brenlow3::Advice advice;
};

// Row and Column pass through unshifted, so a cell in the result can be used directly as an index
// into the Board.
py::tuple Cell(const brenlow3::CellPosition& cell) { return py::make_tuple(cell.Row, cell.Column); }

py::list Cells(const std::vector<brenlow3::CellPosition>& cells) {
    py::list out;
    for (const auto& cell : cells) out.append(Cell(cell));
    return out;
}

// Python's repr, so an error text shows the type as well as the value: the str '5' is printed with
// its quotes and cannot be mistaken for the int 5. It calls into Python, so the GIL must be held.
std::string Quoted(const py::handle value) { return py::repr(value).cast<std::string>(); }

// A Python int (not a bool) in [low, high]: a TypeError when it is no int,
// a ValueError outside.
std::int64_t WholeNumber(const py::handle value, const char* what, std::int64_t low, std::int64_t high) {
    // bool is a subclass of int in Python, so True would pass the int test and be taken as 1. It
    // is therefore ruled out first.
    if (py::isinstance<py::bool_>(value) || !py::isinstance<py::int_>(value)) {
        throw py::type_error(std::string(what) + " is a whole number, not " + Quoted(value));
    }
    const py::int_ number = py::reinterpret_borrow<py::int_>(value);
    // The comparison is made between Python ints, before the cast. A value such as 2**80 fits no
    // 64-bit integer, and casting it first would fail with a conversion error instead of the
    // ValueError that names the range.
    if (number < py::int_(low) || number > py::int_(high)) {
        throw py::value_error(std::string(what) + " " + Quoted(number) + " is not between " + std::to_string(low) +
                              " and " + std::to_string(high));
    }
    return number.cast<std::int64_t>();
}

// The optional arguments arrive as plain objects, so their checks and error texts are the ones
// written here. All of them are checked with the GIL held, before RunInterruptible starts the
// work, so a wrong argument costs no search.
AdviceOutcome Advise(const PyBoard& board, const py::object& mines, const py::object& top,
                     const py::object& timeLimit) {
    brenlow3::AdviceOptions options;
    // Any 64-bit total: the advice itself refuses one the board cannot hold
    // (an ArgumentError).
    if (!mines.is_none()) {
        options.MineTotal = WholeNumber(mines, "mines", std::numeric_limits<std::int64_t>::min(),
                                        std::numeric_limits<std::int64_t>::max());
    }
    // The upper bound of 1000000 lies well inside 32 bits, so the narrowing cast cannot change the
    // value. A top of 0 gives "top 0 is not between 1 and 1000000".
    options.Top = static_cast<std::int32_t>(WholeNumber(top, "top", 1, 1000000));
    if (!timeLimit.is_none()) {
        // Both floats and ints count as seconds, so 2 and 2.5 are accepted alike. True is an int
        // to Python and has to be excluded separately in the next test.
        const bool number = py::isinstance<py::float_>(timeLimit) || py::isinstance<py::int_>(timeLimit);
        if (!number || py::isinstance<py::bool_>(timeLimit)) {
            throw py::type_error("time_limit is a number of seconds, or None, not " + Quoted(timeLimit));
        }
        const double seconds = timeLimit.cast<double>();
        // Written as a negated comparison because every comparison with NaN is false: NaN is
        // refused here along with 0 and negative values, whereas a test for seconds <= 0 would let
        // it through.
        if (!(seconds > 0)) throw py::value_error("time_limit is a number of seconds above 0, or None");
        options.TimeLimit = seconds;
    }
    // One stop state with two ends: the advice watches the token in its options, and
    // RunInterruptible holds the source through which the stop is requested.
    std::stop_source stop;
    options.Cancellation = stop.get_token();
    // The lambda fills this local by reference, as it does with board and options, so it must have
    // ended before RunInterruptible returns or throws.
    AdviceOutcome outcome{board, {}};
    RunInterruptible(
        [&] {
            try {
                outcome.advice = brenlow3::Advise(*board.board, options);
            } catch (brenlow3::Error& error) {
                // The error is caught by reference, given the board's name and thrown on with a
                // bare throw, which keeps its dynamic type. An ArgumentError thus reaches Python
                // as one; throwing the caught reference by name would cut it down to the base
                // class.
                error.SetFile(board.name);
                throw;
            } catch (const std::bad_alloc&) {
                // std::bad_alloc carries no board name, so it is replaced by the library's own
                // error, which does. Python then sees both kinds of failure in the same form.
                brenlow3::MemoryError error("out of memory while advising on the position");
                error.SetFile(board.name);
                throw error;
            }
        },
        stop);
    return outcome;
}

}  // namespace

// Advice hands out AdvisedMove objects in best and moves, which pybind11 can convert only for a
// registered class, so both are bound here. The list properties build a new list on each read, so
// changing one in Python leaves the advice as it was.
void BindAdvice(py::module_& m) {
    py::class_<brenlow3::AdvisedMove>(m, "AdvisedMove", "One move of an advice: a covered cell to open.")
        .def_property_readonly("cell", [](const brenlow3::AdvisedMove& s) { return Cell(s.Cell); },
                               "The cell (row, column), from 0.")
        .def_readonly("safety", &brenlow3::AdvisedMove::Safety, "The chance the cell is safe.")
        .def_readonly("progress", &brenlow3::AdvisedMove::Progress,
                      "The chance it is safe and its number proves another cell safe.")
        .def_readonly("win_chance", &brenlow3::AdvisedMove::WinChance,
                      "The chance of winning by opening it and then playing best; None when not known.")
        .def_readonly("exact", &brenlow3::AdvisedMove::Exact, "Whether win_chance comes from a complete search.")
        .def("__repr__", [](const brenlow3::AdvisedMove& s) {
            // Chances are printed through Python's float repr, the shortest text that reads back
            // as the same value: 0.25 stays 0.25, where std::to_string would give 0.250000. An
            // unknown win chance is printed as None and never dereferenced.
            return "AdvisedMove(cell=(" + std::to_string(s.Cell.Row) + ", " + std::to_string(s.Cell.Column) +
                   "), safety=" + py::repr(py::float_(s.Safety)).cast<std::string>() +
                   ", win_chance=" + (s.WinChance ? py::repr(py::float_(*s.WinChance)).cast<std::string>() : "None") +
                   ")";
        });

    py::class_<AdviceOutcome>(m, "Advice", R"doc(
The player's advice on a position: the best move and the next best, the
cells certainly safe and certainly mines, the dead cells (covered cells whose
number is already determined) and the forced 50/50 pairs. Cells are
(row, column) from 0.
)doc")
        .def_property_readonly("consistent", [](const AdviceOutcome& s) { return s.advice.Consistent; },
                               "Whether any placement agrees with the position.")
        .def_property_readonly("reason", [](const AdviceOutcome& s) { return ToPython(s.advice.Reason); },
                               "The first contradiction, as probabilities reports it; empty when consistent.")
        .def_property_readonly("conflict", [](const AdviceOutcome& s) { return Cells(s.advice.Conflict); },
                               "The numbered cells the contradiction names.")
        .def_property_readonly("mines", [](const AdviceOutcome& s) { return s.advice.MineTotal; },
                               "The mine total given, or None.")
        .def_property_readonly("best", [](const AdviceOutcome& s) { return s.advice.Best; },
                               "The best move (moves[0]), or None when inconsistent or nothing is covered.")
        .def_property_readonly("moves", [](const AdviceOutcome& s) { return s.advice.Moves; },
                               "The top moves, best first.")
        .def_property_readonly("safe", [](const AdviceOutcome& s) { return Cells(s.advice.Safe); },
                               "The covered cells certainly safe, in reading order.")
        .def_property_readonly("mines_certain", [](const AdviceOutcome& s) { return Cells(s.advice.MinesCertain); },
                               "The covered cells certainly mines, in reading order.")
        .def_property_readonly("dead", [](const AdviceOutcome& s) { return Cells(s.advice.Dead); },
                               "The covered cells whose number is already determined, in reading order.")
        .def_property_readonly("fifty_fifty",
                               [](const AdviceOutcome& s) {
                                   // Each pair becomes two nested cell tuples, such as ((0, 1),
                                   // (0, 2)), so each half has the same form as a cell in safe or
                                   // dead.
                                   py::list out;
                                   for (const auto& [a, b] : s.advice.FiftyFifty) out.append(py::make_tuple(Cell(a), Cell(b)));
                                   return out;
                               },
                               "The forced 50/50 pairs, each two cells.")
        .def_property_readonly("board", [](const AdviceOutcome& s) { return s.board; }, "The board advised on.")
        .def(
            "json",
            [](const AdviceOutcome& s, const py::object& file) {
                // Only None falls back to the board's name. An empty text is a name like any other
                // and is passed on as given.
                const std::string name = file.is_none() ? s.board.name : FromPython(file);
                return ToPython(brenlow3::AdviceJson(s.advice, name));
            },
            py::arg("file") = py::none(),
            "The advice as `brenlow3 advise --json` prints it (without the line end); \"file\" is `file`, "
            "or the board's name.");

    // No GIL guard is attached to the binding, since Advise needs the GIL for its argument checks
    // and only hands the search itself to RunInterruptible. The defaults run through the same
    // checks as values given by the caller.
    m.def("advise", &Advise, py::arg("board"), py::arg("mines") = py::none(), py::arg("top") = 5,
          py::arg("time_limit") = py::none(),
          R"doc(The player's advice on the board: what to open, and the chances. `mines` is
the number of mines on the whole board, "M" cells included (None: the
probabilities without a total, and a win chance only where the position
fixes the total). `top` moves are listed. Runs with the GIL released;
Ctrl+C stops it with a KeyboardInterrupt, and an advice still going after
`time_limit` seconds ends with a CancelledError. Wrong arguments are a
ValueError (a TypeError for a value of the wrong type); `mines` below 0 or
above the board's cells is an ArgumentError, also a ValueError.
)doc");
}

}  // namespace brenlow3_python

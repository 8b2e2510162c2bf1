// brenlow3.probabilities: the exact mine probability of every unknown cell.
#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <limits>
#include <new>
#include <sstream>

#include "brenlow3/errors.hpp"
#include "brenlow3/probability.hpp"
#include "common.hpp"

namespace brenlow3_python {
namespace {

// Pairs a board with the probabilities computed for it. The Python properties and methods read
// from this stored result, so asking for cells, fractions or the array does not run the count
// again.
struct ProbabilityOutcome {
    PyBoard board;
    brenlow3::MineProbabilities result;
};

// Goes through hexadecimal text because the value may be larger than any C++ integer: 255 becomes
// "ff" and is read back as 255. Python's limit on the digits of a decimal text does not apply to
// base 16. PyLong_FromString returns a new reference, so it is stolen, not borrowed; borrowing
// would leak it.
py::int_ ToInt(const mpz_class& value) {
    return py::int_(py::reinterpret_steal<py::object>(
        PyLong_FromString(value.get_str(16).c_str(), nullptr, 16)));
}

// The tuples are 0-based, so they can be passed straight back to fraction and probability or used
// as indexes into the array. The error messages of CheckCell count from 1 instead.
py::list Cells(const std::vector<brenlow3::CellPosition>& cells) {
    py::list out;
    for (const auto& cell : cells) out.append(py::make_tuple(cell.Row, cell.Column));
    return out;
}

// A cell of the board that has a probability: a "?" of a consistent board.
void CheckCell(const ProbabilityOutcome& self, py::ssize_t row, py::ssize_t column) {
    const auto& r = self.result;
    // Comes first because the lookup below narrows both numbers to 32 bits and needs a cell on the
    // board. Negative indexes are refused and do not count from the end as they do in a Python
    // list.
    if (row < 0 || column < 0 || row >= r.Rows() || column >= r.Columns()) {
        // Shown 1-based: row 0 and column 30 on a board of 16 rows and 30 columns are reported as
        // cell 1,31.
        brenlow3::SubscriptError error("cell " + std::to_string(row + 1) + "," + std::to_string(column + 1) +
                                       " is outside the board of " + std::to_string(r.Rows()) + " rows and " +
                                       std::to_string(r.Columns()) + " columns");
        throw error;
    }
    // Asked before consistency, so a numbered cell is reported as such even when the board has no
    // placement.
    if (!r.IsUnknown(static_cast<std::int32_t>(row), static_cast<std::int32_t>(column))) {
        throw py::value_error("cell " + std::to_string(row + 1) + "," + std::to_string(column + 1) +
                              " is not an unknown cell (\"?\"): it has no probability");
    }
    // Without a placement there is nothing to take a share of, so even an unknown cell has no
    // probability; the message passes on the result's own reason.
    if (!r.Consistent()) {
        throw py::value_error("the board has no consistent placement: " + r.Reason());
    }
}

py::object Fraction(const ProbabilityOutcome& self, py::ssize_t row, py::ssize_t column) {
    CheckCell(self, row, column);
    // Asked for after CheckCell has shown that the cell is on the board, unknown and part of a
    // consistent board. The value stays a rational number throughout, with no rounding through a
    // double.
    const mpq_class exact = self.result.Exact(static_cast<std::int32_t>(row), static_cast<std::int32_t>(column));
    py::object fraction = py::module_::import("fractions").attr("Fraction");
    return fraction(ToInt(exact.get_num()), ToInt(exact.get_den()));
}

py::array_t<double> Array(const ProbabilityOutcome& self) {
    const auto& r = self.result;
    py::array_t<double> out({static_cast<py::ssize_t>(r.Rows()), static_cast<py::ssize_t>(r.Columns())});
    // This view checks the number of dimensions once and the single accesses not at all, so the
    // loops have to stay within the shape given above.
    auto view = out.mutable_unchecked<2>();
    for (std::int32_t y = 0; y < r.Rows(); ++y) {
        for (std::int32_t x = 0; x < r.Columns(); ++x) {
            // The conditions are tested from left to right, so Probability is not called for a
            // cell that has none. NaN marks those cells because 0 is a real answer here: a cell
            // that is certainly free.
            view(y, x) = r.Consistent() && r.IsUnknown(y, x) ? r.Probability(y, x)
                                                              : std::numeric_limits<double>::quiet_NaN();
        }
    }
    return out;
}

}  // namespace

// Checks the mine total, runs the count so that it can be interrupted, and puts the board's name
// on a library error. It stands outside the unnamed namespace, so other source files can call it
// as well.
brenlow3::MineProbabilities ComputeProbabilities(const PyBoard& board, std::optional<std::int64_t> mines,
                                                 std::optional<double> timeLimit) {
    if (mines) {
        // 64 bits, so that the product of two 32-bit sides cannot overflow.
        const std::int64_t cells = std::int64_t{board.Rows()} * board.Columns();
        if (*mines < 0 || *mines > cells) {
            throw py::value_error("the mine total " + std::to_string(*mines) + " is not between 0 and the " +
                                  std::to_string(cells) + " cells of the board");
        }
    }
    // The options get this source's token and RunInterruptible gets the source itself; a stop
    // requested on one side is seen on the other.
    std::stop_source stop;
    brenlow3::ProbabilityOptions options;
    options.MineTotal = mines;
    options.TimeLimit = timeLimit;
    options.Cancellation = stop.get_token();
    brenlow3::MineProbabilities result;
    RunInterruptible(
        [&] {
            // The errors are caught inside the work, where the board is at hand, so they already
            // carry its name when they leave it.
            try {
                result = brenlow3::ComputeMineProbabilities(*board.board, options);
            } catch (brenlow3::Error& error) {
                // Caught by non-const reference, so the name goes into the exception in flight.
                // The bare throw then passes on that same object with its full type; throwing the
                // variable would cut a derived error down to the base class.
                error.SetFile(board.name);
                throw;
            } catch (const std::bad_alloc&) {
                // std::bad_alloc has no place for a board's name, so it is replaced by the
                // library's error, which has one.
                brenlow3::MemoryError error("out of memory while counting the placements");
                error.SetFile(board.name);
                throw error;
            }
        },
        stop);
    return result;
}

// The class is registered before the function that returns it, so that pybind11 can show its
// Python name in the function's signature.
void BindProbabilities(py::module_& m) {
    py::class_<ProbabilityOutcome>(m, "ProbabilityResult", R"doc(
The exact mine probabilities of a board's unknown ("?") cells: every
placement of mines on them that the numbers allow (and, with a mine total,
that has that many mines on the whole board) counts once.
)doc")
        .def_property_readonly("consistent", [](const ProbabilityOutcome& s) { return s.result.Consistent(); },
                               "Whether any placement counts.")
        .def_property_readonly("reason", [](const ProbabilityOutcome& s) { return ToPython(s.result.Reason()); },
                               "Why nothing counts; empty when consistent.")
        .def_property_readonly("conflict", [](const ProbabilityOutcome& s) { return Cells(s.result.Conflict()); },
                               "The numbered cells (row, column) that admit no placement, when that is why.")
        .def_property_readonly("placements", [](const ProbabilityOutcome& s) { return ToInt(s.result.Placements()); },
                               "The exact number of counted placements (a Python int).")
        .def("fraction", &Fraction, py::arg("row"), py::arg("column"),
             "The exact probability of the unknown cell (row, column) as a fractions.Fraction.")
        .def(
            "probability",
            [](const ProbabilityOutcome& s, py::ssize_t row, py::ssize_t column) {
                // Has to come before the casts below, which could otherwise turn a huge index into
                // one that lies on the board.
                CheckCell(s, row, column);
                return s.result.Probability(static_cast<std::int32_t>(row), static_cast<std::int32_t>(column));
            },
            py::arg("row"), py::arg("column"), "The probability of the unknown cell as the nearest float.")
        .def("array", &Array,
             "The probabilities as a float64 array of the board's shape; NaN where the cell is not "
             "unknown, and everywhere on an inconsistent board.")
        .def_property_readonly("safe", [](const ProbabilityOutcome& s) { return Cells(s.result.SafeCells()); },
                               "The unknown cells (row, column) that are certainly free, in reading order.")
        .def_property_readonly("mines", [](const ProbabilityOutcome& s) { return Cells(s.result.MineCells()); },
                               "The unknown cells (row, column) that certainly hold a mine, in reading order.")
        .def_property_readonly("board", [](const ProbabilityOutcome& s) { return s.board; },
                               "The board the probabilities are of.");

    m.def(
        "probabilities",
        [](const PyBoard& board, std::optional<std::int64_t> mines, std::optional<double> timeLimit) {
            // The board is kept beside the result so that the board property can give it back
            // later.
            return ProbabilityOutcome{board, ComputeProbabilities(board, mines, timeLimit)};
        },
        py::arg("board"), py::arg("mines") = py::none(), py::arg("time_limit") = py::none(),
        R"doc(The exact mine probabilities of the board's unknown cells. `mines` is the
number of mines on the whole board, "M" cells included (None: any number).
Runs with the GIL released; Ctrl+C stops it, and a count still going after
`time_limit` seconds ends with a CancelledError. A board without any
consistent placement is a result (consistent is False), not a failure.
)doc");
}

}  // namespace brenlow3_python

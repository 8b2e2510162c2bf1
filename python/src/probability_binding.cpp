// brenlow3.probabilities: the exact mine probability of every unknown cell.
#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <variant>
#include <new>
#include <sstream>

#include "brenlow3/errors.hpp"
#include "brenlow3/probability.hpp"
#include "common.hpp"
#include "probability_snapshot.hpp"

namespace brenlow3_python {
namespace {

// The result of a count, or (once unpickled) its snapshot; both answer
// the same reads.
struct ProbabilityOutcome {
    // Kept next to the result for the `board` property, the repr and the pickled state.
    PyBoard board;
    // A fresh count fills the first alternative, FromPickleState the second. A read added to the
    // bindings has to exist under the same name in both types.
    std::variant<brenlow3::MineProbabilities, ProbabilitySnapshot> result;

    template <typename Read>
    decltype(auto) With(Read read) const {
        // The callable is compiled once for each alternative and must return the same type for
        // both, as std::visit demands. If it returns a reference, that reference is passed on and
        // lives no longer than this object.
        return std::visit([&](const auto& r) -> decltype(auto) { return read(r); }, result);
    }
};

// A GMP integer as a Python int, through its bytes (most significant
// first): no decimal or hexadecimal text, whose length Python limits.
py::int_ ToInt(const mpz_class& value) {
    // Rounds the bit count up to whole bytes: 300 has 9 bits, so (9 + 7) / 8 = 2 bytes. GMP
    // reports 1 bit for zero, so the buffer is never empty.
    const std::size_t size = (mpz_sizeinbase(value.get_mpz_t(), 2) + 7) / 8;
    std::string bytes(size, '\0');
    std::size_t written = 0;
    // Writes the magnitude only, as single bytes, and reports how many. For zero it reports none.
    mpz_export(bytes.data(), &written, 1, 1, 1, 0, value.get_mpz_t());
    // Cuts the buffer to what was written. For zero that leaves no bytes at all, which from_bytes
    // reads as 0.
    bytes.resize(written);
    py::object magnitude = py::reinterpret_borrow<py::object>(reinterpret_cast<PyObject*>(&PyLong_Type))
                               .attr("from_bytes")(py::bytes(bytes), "big");
    // The export dropped the sign, so it is put back here.
    if (sgn(value) < 0) magnitude = -magnitude;
    return py::int_(magnitude);
}

// A Python int as a GMP integer, through its bytes.
mpz_class FromInt(const py::handle value) {
    const py::int_ number = py::reinterpret_borrow<py::int_>(value);
    const bool negative = number < py::int_(0);
    // to_bytes raises an OverflowError for negative numbers unless told otherwise, so the sign is
    // remembered and the magnitude converted.
    const py::int_ magnitude = negative ? py::int_(-number) : number;
    const auto bits = magnitude.attr("bit_length")().cast<std::size_t>();
    // The same rounding as in ToInt, and the same byte order. Zero has a bit length of 0 and gives
    // no bytes, which the import turns back into 0.
    const auto bytes = magnitude.attr("to_bytes")((bits + 7) / 8, "big").cast<std::string>();
    mpz_class out;
    mpz_import(out.get_mpz_t(), bytes.size(), 1, 1, 1, 0, bytes.data());
    if (negative) out = -out;
    return out;
}

std::vector<brenlow3::CellPosition> CellsFrom(const py::handle cells) {
    std::vector<brenlow3::CellPosition> out;
    for (const py::handle cell : cells) {
        const auto pair = cell.cast<py::tuple>();
        out.push_back({pair[0].cast<std::int32_t>(), pair[1].cast<std::int32_t>()});
    }
    return out;
}

// Positions go out as they are stored, counted from 0, unlike the 1-based first click of play.
py::list Cells(const std::vector<brenlow3::CellPosition>& cells) {
    py::list out;
    for (const auto& cell : cells) out.append(py::make_tuple(cell.Row, cell.Column));
    return out;
}

// The cell (row, column) of the board, counted from 0, that has a
// probability: a "?" of a consistent board.
template <typename Result>
std::pair<std::int32_t, std::int32_t> CheckCellOf(const Result& r, py::handle row, py::handle column) {
    const auto [y, x] = CellIndex(row, column, r.Rows(), r.Columns(), false);
    // This test comes before the one for consistency, so a numbered cell is reported as not
    // unknown even on a board without any placement.
    if (!r.IsUnknown(y, x)) {
        // The arguments count from 0 but the message counts from 1: the cell (0, 0) is named
        // "1,1".
        throw py::value_error("cell " + std::to_string(y + 1) + "," + std::to_string(x + 1) +
                              " is not an unknown cell (\"?\"): it has no probability");
    }
    if (!r.Consistent()) {
        throw py::value_error("the board has no consistent placement: " + r.Reason());
    }
    return {y, x};
}

py::object Fraction(const ProbabilityOutcome& self, const py::object& row, const py::object& column) {
    // The exact value is copied out of the visit, so numerator and denominator can be converted
    // afterwards without going back to the result.
    const mpq_class exact = self.With([&](const auto& r) {
        const auto [y, x] = CheckCellOf(r, row, column);
        return r.Exact(y, x);
    });
    py::object fraction = py::module_::import("fractions").attr("Fraction");
    return fraction(ToInt(exact.get_num()), ToInt(exact.get_den()));
}

template <typename Result>
py::array_t<double> ArrayOf(const Result& r) {
    py::array_t<double> out({static_cast<py::ssize_t>(r.Rows()), static_cast<py::ssize_t>(r.Columns())});
    // This view does no bounds checks. The loops stay inside because they run to the same Rows and
    // Columns that gave the array its shape.
    auto view = out.mutable_unchecked<2>();
    for (std::int32_t y = 0; y < r.Rows(); ++y) {
        for (std::int32_t x = 0; x < r.Columns(); ++x) {
            // Probability is asked only for an unknown cell of a consistent board; all other cells
            // get NaN without the call.
            view(y, x) = r.Consistent() && r.IsUnknown(y, x) ? r.Probability(y, x)
                                                              : std::numeric_limits<double>::quiet_NaN();
        }
    }
    return out;
}

py::array_t<double> Array(const ProbabilityOutcome& self) {
    return self.With([](const auto& r) { return ArrayOf(r); });
}

// What a ProbabilityResult is made of, as plain values: its board and the
// parts of its snapshot.
py::tuple PickleState(const ProbabilityOutcome& self) {
    // Both alternatives are turned into a snapshot, so a result that was itself unpickled can be
    // pickled again in the same form.
    const ProbabilitySnapshot snapshot =
        self.With([](const auto& r) { return ProbabilitySnapshot(r); });
    py::list shares;
    for (const auto& share : snapshot.Shares()) {
        // The nearest float travels with the exact fraction, so loading doesn't have to round
        // again.
        shares.append(py::make_tuple(ToInt(share.exact.get_num()), ToInt(share.exact.get_den()), share.nearest));
    }
    const auto& shareOf = snapshot.ShareOf();
    // FromPickleState reads these nine entries by position, so order and number must change in
    // both places together. The reason goes as bytes, which needs no decoding, and the share
    // indexes as raw 32-bit numbers in the machine's byte order.
    return py::make_tuple(self.board, snapshot.Rows(), snapshot.Columns(), snapshot.Consistent(),
                          py::bytes(snapshot.Reason()), Cells(snapshot.Conflict()), ToInt(snapshot.Placements()),
                          py::bytes(reinterpret_cast<const char*>(shareOf.data()), shareOf.size() * sizeof(std::int32_t)),
                          shares);
}

ProbabilityOutcome FromPickleState(const py::tuple& state) {
    if (state.size() != 9) throw py::value_error("a ProbabilityResult's state is damaged");
    const auto rows = state[1].cast<std::int32_t>();
    const auto columns = state[2].cast<std::int32_t>();
    const auto shareBytes = state[7].cast<std::string>();
    std::vector<std::int32_t> shareOf(static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns));
    // Has to hold before the copy below, which takes its length from the bytes: a 9x9 board needs
    // 81 * 4 = 324 of them.
    if (shareBytes.size() != shareOf.size() * sizeof(std::int32_t)) {
        throw py::value_error("a ProbabilityResult's state is damaged");
    }
    // Copied instead of read through a cast pointer, since the characters of a string need not be
    // aligned for 32-bit numbers.
    std::memcpy(shareOf.data(), shareBytes.data(), shareBytes.size());
    std::vector<ProbabilitySnapshot::Share> shares;
    for (const py::handle share : state[8]) {
        const auto t = share.cast<py::tuple>();
        mpq_class exact(FromInt(t[0]), FromInt(t[1]));
        shares.push_back({std::move(exact), t[2].cast<double>()});
    }
    for (const std::int32_t share : shareOf) {
        // An index must point into the list of shares: with three shares 0 to 2 pass. With an
        // empty list the maximum still admits 0. The marker for cells that are not unknown is
        // exempt.
        if (share != ProbabilitySnapshot::kNotUnknown && (share < 0 || static_cast<std::size_t>(share) >= std::max<std::size_t>(shares.size(), 1))) {
            throw py::value_error("a ProbabilityResult's state is damaged");
        }
    }
    return ProbabilityOutcome{state[0].cast<PyBoard>(),
                              ProbabilitySnapshot(rows, columns, state[3].cast<bool>(), state[4].cast<std::string>(),
                                                  CellsFrom(state[5]), FromInt(state[6]), std::move(shareOf),
                                                  std::move(shares))};
}

// The key figures: the board, whether it is consistent, the placements
// (their digits when few) and the certain cells.
std::string Repr(const ProbabilityOutcome& self) {
    return self.With([&](const auto& r) {
        std::string out = "<brenlow3.ProbabilityResult of " + std::to_string(r.Rows()) + "x" +
                          std::to_string(r.Columns()) + " " + py::repr(ToPython(self.board.name)).cast<std::string>();
        if (!r.Consistent()) return out + ": inconsistent, " + r.Reason() + ">";
        // For base 10 GMP may report one digit too many, which is why the long form says "about".
        // A count of 31 digits shows as "about 10^30"; up to 30 the number is written out in full.
        const std::size_t digits = mpz_sizeinbase(r.Placements().get_mpz_t(), 10);
        out += ": " + (digits <= 30 ? r.Placements().get_str() : "about 10^" + std::to_string(digits - 1)) +
               " placements, " + std::to_string(r.SafeCells().size()) + " safe, " +
               std::to_string(r.MineCells().size()) + " mines>";
        return out;
    });
}

}  // namespace

// Stands outside the unnamed namespace, so other sources of the module can call it for the plain
// C++ result without the Python wrapper.
brenlow3::MineProbabilities ComputeProbabilities(const PyBoard& board, std::optional<std::int64_t> mines,
                                                 std::optional<double> timeLimit) {
    std::stop_source stop;
    brenlow3::ProbabilityOptions options;
    options.MineTotal = mines;
    // Checked before the count starts, so a wrong limit raises at once.
    options.TimeLimit = CheckedTimeLimit(timeLimit);
    options.Cancellation = stop.get_token();
    brenlow3::MineProbabilities result;
    RunInterruptible(
        [&] {
            // The handlers sit inside the function that is run, so an error already carries the
            // board's name when it leaves it.
            try {
                result = brenlow3::ComputeMineProbabilities(*board.board, options);
            } catch (brenlow3::Error& error) {
                // Caught by reference and passed on with a bare throw: the same object goes on,
                // with the name set and its derived type kept.
                error.SetFile(board.name);
                throw;
            } catch (const std::bad_alloc&) {
                // Running out of memory becomes one of the library's own errors, since a bad_alloc
                // has no place for the board's name.
                brenlow3::MemoryError error("out of memory while counting the placements");
                error.SetFile(board.name);
                throw error;
            }
        },
        stop);
    return result;
}

void BindProbabilities(py::module_& m) {
    py::class_<ProbabilityOutcome>(m, "ProbabilityResult", R"doc(
The exact mine probabilities of a board's unknown ("?") cells: every
placement of mines on them that the numbers allow (and, with a mine total,
that has that many mines on the whole board) counts once.
)doc")
        .def_property_readonly("consistent", [](const ProbabilityOutcome& s) { return s.With([](const auto& r) { return r.Consistent(); }); },
                               "Whether any placement counts.")
        .def_property_readonly("reason", [](const ProbabilityOutcome& s) { return s.With([](const auto& r) { return ToPython(r.Reason()); }); },
                               "Why nothing counts; empty when consistent.")
        .def_property_readonly("conflict", [](const ProbabilityOutcome& s) { return s.With([](const auto& r) { return Cells(r.Conflict()); }); },
                               "The numbered cells (row, column) that admit no placement, when that is why.")
        .def_property_readonly("placements", [](const ProbabilityOutcome& s) { return s.With([](const auto& r) { return ToInt(r.Placements()); }); },
                               "The exact number of counted placements (a Python int).")
        .def("fraction", &Fraction, py::arg("row"), py::arg("column"),
             "The exact probability of the unknown cell (row, column) as a fractions.Fraction.")
        .def(
            "probability",
            [](const ProbabilityOutcome& s, const py::object& row, const py::object& column) {
                // Both alternatives return a plain double here, after the same check that
                // `fraction` makes.
                return s.With([&](const auto& r) {
                    const auto [y, x] = CheckCellOf(r, row, column);
                    return r.Probability(y, x);
                });
            },
            py::arg("row"), py::arg("column"), "The probability of the unknown cell as the nearest float.")
        .def("array", &Array,
             "The probabilities as a float64 array of the board's shape; NaN where the cell is not "
             "unknown, and everywhere on an inconsistent board.")
        .def_property_readonly("safe", [](const ProbabilityOutcome& s) { return s.With([](const auto& r) { return Cells(r.SafeCells()); }); },
                               "The unknown cells (row, column) that are certainly free, in reading order.")
        .def_property_readonly("mines", [](const ProbabilityOutcome& s) { return s.With([](const auto& r) { return Cells(r.MineCells()); }); },
                               "The unknown cells (row, column) that certainly hold a mine, in reading order.")
        .def_property_readonly("board", [](const ProbabilityOutcome& s) { return s.board; },
                               "The board the probabilities are of.")
        .def("__repr__", [](const ProbabilityOutcome& s) { return ToPythonShown(Repr(s)); })
        .def(py::pickle(&PickleState, &FromPickleState));

    m.def(
        "probabilities",
        [](const PyBoard& board, std::optional<std::int64_t> mines, std::optional<double> timeLimit) {
            // The board is stored together with its result; the count itself needs it only while
            // it runs.
            return ProbabilityOutcome{board, ComputeProbabilities(board, mines, timeLimit)};
        },
        py::arg("board"), py::arg("mines") = py::none(), py::arg("time_limit") = py::none(),
        R"doc(The exact mine probabilities of the board's unknown cells. `mines` is the
number of mines on the whole board, "M" cells included (None: any number);
below 0 or above the board's cells it is an ArgumentError (also a
ValueError). Runs with the GIL released; Ctrl+C stops it, and a count still going after
`time_limit` seconds ends with a CancelledError (zero, a negative time_limit
or NaN is a ValueError; infinity is no limit). A board without any
consistent placement is a result (consistent is False), not a failure.
)doc");
}

}  // namespace brenlow3_python

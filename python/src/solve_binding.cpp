// brenlow3.solve: one solve run of a board in memory, the GIL released while
// it runs; Ctrl+C or the time limit cancels it.
#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <charconv>
#include <cmath>
#include <sstream>

#include "brenlow3/board_file.hpp"
#include "brenlow3/errors.hpp"
#include "brenlow3/output_file.hpp"
#include "brenlow3/solver.hpp"
#include "common.hpp"
#include "run_record.hpp"

namespace brenlow3_python {
namespace {

struct SolveOutcome {
    PyBoard board;   // the solved board
    PyBoard counts;  // the combination-count board
    brenlow3_cli::RunRecord record;
};

py::object Number(double value) {
    if (!std::isfinite(value)) return py::none();
    return py::float_(value);
}

// The statistics under the names the command line's --json gives them.
py::dict Statistics(const brenlow3_cli::RunRecord& r) {
    py::dict out;
    out["CCounter"] = r.CCounter;
    out["KPCounter"] = r.KPCounter;
    out["KPCycles"] = r.KPCycles;
    out["RunTime"] = r.RunTime;
    out["MaxNPCombos"] = Number(r.MaxNPCombos);
    out["MaxPCombos"] = Number(r.MaxPCombos);
    out["MyMaxCombos"] = Number(r.MyMaxCombos);
    out["ComboPercent"] = Number(r.ComboPercent);
    out["TotNumCount"] = r.TotNumCount;
    out["TotMineCount"] = r.TotMineCount;
    out["TotQCount"] = r.TotQCount;
    out["KPCombosValidated"] = r.KPCombosValidated;
    out["KpCombosFailed"] = r.KpCombosFailed;
    return out;
}

py::array_t<std::int64_t> Counts(const PyBoard& counts) {
    const std::int32_t rows = counts.Rows();
    const std::int32_t columns = counts.Columns();
    py::array_t<std::int64_t> out({static_cast<py::ssize_t>(rows), static_cast<py::ssize_t>(columns)});
    auto view = out.mutable_unchecked<2>();
    for (std::int32_t y = 0; y < rows; ++y) {
        for (std::int32_t x = 0; x < columns; ++x) {
            const std::string& text = counts.board->Value(y, x);
            std::int64_t value = 0;
            const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
            if (ec != std::errc() || end != text.data() + text.size()) {
                brenlow3::ConversionError error("\"" + text + "\" is not a whole combination count");
                error.SetCell(y + 1, x + 1);
                throw error;
            }
            view(y, x) = value;
        }
    }
    return out;
}

SolveOutcome Solve(const PyBoard& board, bool validate, std::optional<double> timeLimit) {
    const std::string text = BoardText(*board.board);
    MemoryFile input("brenlow3-board");
    MemoryFile solved("brenlow3-solved");
    MemoryFile counts("brenlow3-counts");
    input.Fill(text);
    brenlow3::Solver solver;
    std::stop_source stop;
    solver.Cancellation(stop.get_token());
    const std::string name = board.name.empty() ? std::string("board") : board.name;
    std::optional<brenlow3::CancelledError> cancelled;
    bool timedOut = false;
    try {
        timedOut = RunInterruptible(
            [&] {
                solver.SolveBoard(brenlow3::BoardSource(input.Descriptor(), name),
                                  brenlow3::OutputFile(solved.Descriptor(), "the solved board"),
                                  brenlow3::OutputFile(counts.Descriptor(), "the combination counts"),
                                  validate);
            },
            stop, timeLimit);
    } catch (const brenlow3::CancelledError& error) {
        cancelled.emplace(error);
        timedOut = timeLimit.has_value();
    }
    if (cancelled) {
        if (!timedOut) throw *cancelled;
        std::ostringstream message;
        message << cancelled->what() << ": its time limit of " << *timeLimit << " s was up";
        throw brenlow3::CancelledError(message.str());
    }
    solved.Rewind();
    counts.Rewind();
    SolveOutcome outcome{
        WrapBoard(brenlow3::ReadBoardFile(solved.Descriptor(), "the solved board"), name),
        WrapBoard(brenlow3::ReadBoardFile(counts.Descriptor(), "the combination counts"), name),
        brenlow3_cli::CaptureSolver(name, solver)};
    return outcome;
}

}  // namespace

void BindSolve(py::module_& m) {
    py::class_<SolveOutcome>(m, "SolveResult", R"doc(
What a solve run gives: the solved board, the combination counts, the
statistics and the messages. The solved board and the counts are those the
command line writes for the same board, byte for byte.
)doc")
        .def_property_readonly("board", [](const SolveOutcome& self) { return self.board; },
                               "The solved board (a Board).")
        .def_property_readonly("counts_board", [](const SolveOutcome& self) { return self.counts; },
                               "The combination counts as a Board, as the counts file holds them.")
        .def_property_readonly("counts", [](const SolveOutcome& self) { return Counts(self.counts); },
                               "The combination counts as an int64 array of the board's shape.")
        .def_property_readonly("statistics", [](const SolveOutcome& self) { return Statistics(self.record); },
                               "The statistics as a dict with the keys the command line's --json "
                               "gives (CCounter, KPCounter, ..., KpCombosFailed); an unbounded "
                               "combination count is None.")
        .def_property_readonly(
            "messages",
            [](const SolveOutcome& self) {
                py::list out;
                for (const auto& message : self.record.Messages) out.append(ToPython(message));
                return out;
            },
            "The contradiction messages of the run, in order.");

    m.def(
        "solve",
        [](const PyBoard& board, bool validate, std::optional<double> timeLimit) {
            return Solve(board, validate, timeLimit);
        },
        py::arg("board"), py::arg("validate") = false, py::arg("time_limit") = py::none(),
        R"doc(
solve(board, validate=False, time_limit=None) -> SolveResult

One solve run of `board`: the deduction pass, the combination counts and the
key-point search (the validation search when `validate` is true). Runs with
the GIL released, so threads solve in parallel. Ctrl+C stops the run (the
KeyboardInterrupt is raised); a run still going after `time_limit` seconds
ends with a CancelledError that says so. Failures are brenlow3.Error
exceptions naming the board by its name.
)doc");
}

}  // namespace brenlow3_python

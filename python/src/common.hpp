// Shared by the parts of the native module: text conversion between the
// library's byte strings and Python's str, the board's Python wrapper, and
// running work with the GIL released.
#pragma once

#include <pybind11/pybind11.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include <pybind11/numpy.h>

#include "brenlow3/board.hpp"
#include "brenlow3/probability.hpp"

namespace brenlow3_python {

namespace py = pybind11;

// A cell or file text as a Python str. Bytes that are not UTF-8 (a board may
// hold any) become lone surrogates, which FromPython turns back into the
// same bytes.
py::str ToPython(std::string_view text);
// A str (encoded the same way) or bytes as the library's text.
std::string FromPython(py::handle text);

// Reads a board from CSV text as a board file is read; failures name `name`.
brenlow3::Board BoardFromText(std::string_view text, const std::string& name);
// The bytes a board file of `board` holds: each row's cells joined by
// commas, every line ending with CR LF.
std::string BoardText(const brenlow3::Board& board);

// The board as Python sees it: the library's board, shared so that a
// result's board can be handed out without a copy.
struct PyBoard {
    std::shared_ptr<brenlow3::Board> board;
    std::string name;  // what failures call the board: its file, or where it came from

    std::int32_t Rows() const { return board->SizeOfY() + 1; }
    std::int32_t Columns() const { return board->SizeOfX() + 1; }
};

PyBoard WrapBoard(brenlow3::Board board, std::string name);

// The boards of a 3-D array of cell codes (boards, rows, columns), named
// "array[i]"; the failures of Board.from_array.
std::vector<PyBoard> BoardsFromArrays(const py::array& array);

// The probabilities of a board, the GIL released while they are counted;
// failures name the board.
brenlow3::MineProbabilities ComputeProbabilities(const PyBoard& board, std::optional<std::int64_t> mines,
                                                 std::optional<double> timeLimit);

void BindErrors(py::module_& m);
void BindBoard(py::module_& m);
void BindSolve(py::module_& m);
void BindProbabilities(py::module_& m);
void BindBatch(py::module_& m);
void BindPlay(py::module_& m);
void BindAdvice(py::module_& m);

// Runs `work` with the GIL released so that Ctrl+C still stops it: on the
// main thread the work goes to the interpreter's one long-lived worker thread
// (MainThreadWorker) while this one looks for signals every few milliseconds
// with the GIL held; on a signal the stop
// source is asked to stop, the work is waited for, and the signal's
// exception (a KeyboardInterrupt) is raised. On any other thread, where
// Python handles no signal, the work runs right here. Exceptions of `work`
// are passed on.
template <typename Work>
void RunInterruptible(Work&& work, std::stop_source& stop);

}  // namespace brenlow3_python

#include "interruptible.hpp"

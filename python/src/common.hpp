// Shared by the parts of the native module: text conversion between the
// library's byte strings and Python's str, the board's Python wrapper, and
// running work with the GIL released.
#pragma once

#include <pybind11/pybind11.h>

#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <pybind11/numpy.h>

#include "brenlow3/board.hpp"
#include "brenlow3/errors.hpp"
#include "brenlow3/probability.hpp"

namespace brenlow3_python {

namespace py = pybind11;

// A cell or file text as a Python str. Bytes that are not UTF-8 (a board may
// hold any) become lone surrogates, which FromPython turns back into the
// same bytes.
py::str ToPython(std::string_view text);
// A text to show (a repr): bytes that are not UTF-8 as \xNN, so that it
// prints on any terminal.
py::str ToPythonShown(std::string_view text);
// A str (encoded the same way) or bytes as the library's text.
std::string FromPython(py::handle text);
// A path as open() takes it (str, bytes or os.PathLike) as the library's
// text; a TypeError for anything else and a ValueError for a NUL byte,
// which no file name can hold.
std::string PathFromPython(py::handle path);

// A time limit in seconds as the runs take it: None for none, infinity for
// none either, and a ValueError for zero, a negative number or NaN.
std::optional<double> CheckedTimeLimit(std::optional<double> seconds);

// The Python exception of a library failure (brenlow3.FileError, ...), with
// its attributes kind, file, row, column and detail.
py::object ErrorObject(const brenlow3::Error& error);
// The Python exception of the failure `failure` holds: a library failure
// or memory that ran out; any other is thrown again.
py::object ErrorObject(const std::exception_ptr& failure);
// The cell that a Python row and column (whole numbers of any size; with
// `fromEnd`, negative ones count from the end) name on a board of `rows`
// rows and `columns` columns, counted from 0. Anything but a whole number is
// a TypeError; a cell outside the board a brenlow3.SubscriptError whose text
// and attributes name the cell from 1, as given, whatever its size.
std::pair<std::int32_t, std::int32_t> CellIndex(py::handle row, py::handle column, std::int32_t rows,
                                                std::int32_t columns, bool fromEnd);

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

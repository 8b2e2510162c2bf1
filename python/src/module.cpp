// The native module brenlow3._native: the boards, the solve, the
// probabilities, whole games and the batch helpers the cluster runs, and
// the library's failures as Python exceptions.
#include <cmath>
#include <new>

#include "brenlow3/board_file.hpp"
#include "brenlow3/errors.hpp"
#include "brenlow3/version.hpp"
#include "common.hpp"

namespace brenlow3_python {

// The steal takes over the new reference the decoder returns. By surrogateescape the lone byte FF
// becomes U+DCFF, which FromPython encodes back to FF.
py::str ToPython(std::string_view text) {
    PyObject* object = PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()),
                                            "surrogateescape");
    if (object == nullptr) throw py::error_already_set();
    return py::reinterpret_steal<py::str>(object);
}

// For text meant to be read rather than turned back: a byte that is not UTF-8 comes out as a
// visible escape, so the lone byte FF becomes the four characters \xff. FromPython cannot tell
// those from the same four characters typed as such, so text that must survive a round trip goes
// through ToPython.
py::str ToPythonShown(std::string_view text) {
    PyObject* object = PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()),
                                            "backslashreplace");
    if (object == nullptr) throw py::error_already_set();
    return py::reinterpret_steal<py::str>(object);
}

std::string FromPython(py::handle text) {
    // Bytes are taken as they stand, with no check that they are UTF-8.
    if (PyBytes_Check(text.ptr())) {
        return std::string(PyBytes_AS_STRING(text.ptr()),
                           static_cast<std::size_t>(PyBytes_GET_SIZE(text.ptr())));
    }
    if (!PyUnicode_Check(text.ptr())) {
        throw py::type_error("expected a str or bytes, not " +
                             std::string(Py_TYPE(text.ptr())->tp_name));
    }
    // Only the surrogates U+DC80 to U+DCFF stand for raw bytes; any other lone surrogate fails
    // here with Python's UnicodeEncodeError.
    PyObject* bytes = PyUnicode_AsEncodedString(text.ptr(), "utf-8", "surrogateescape");
    if (bytes == nullptr) throw py::error_already_set();
    // Owns the encoded object until the copy below is made, and frees it even if making that copy
    // throws.
    auto owned = py::reinterpret_steal<py::bytes>(bytes);
    return std::string(PyBytes_AS_STRING(bytes), static_cast<std::size_t>(PyBytes_GET_SIZE(bytes)));
}

std::string PathFromPython(py::handle path) {
    // os.fspath takes str, bytes and os.PathLike, and refuses the rest with
    // open()'s TypeError.
    const py::object name = py::module_::import("os").attr("fspath")(path);
    std::string text = FromPython(name);
    // A C path ends at its first NUL, so "a\0b" would name the file "a"; it is refused with the
    // ValueError that open() gives.
    if (text.find('\0') != std::string::npos) throw py::value_error("embedded null byte");
    return text;
}

std::optional<double> CheckedTimeLimit(std::optional<double> seconds) {
    if (!seconds) return std::nullopt;
    // Written as a negated comparison so that NaN is refused too: a comparison with NaN is false,
    // and `*seconds <= 0` would let it pass.
    if (!(*seconds > 0)) {
        throw py::value_error("time_limit is a number of seconds above 0, or None, not " +
                              py::repr(py::float_(*seconds)).cast<std::string>());
    }
    // Infinity means the same as None, so callers see either no limit or a finite number above 0.
    if (std::isinf(*seconds)) return std::nullopt;
    return seconds;
}

brenlow3::Board BoardFromText(std::string_view text, const std::string& name) {
    return brenlow3::Board::FromCsv(text, name);
}

std::string BoardText(const brenlow3::Board& board) { return board.ToCsv(); }

// Copies of the returned PyBoard share this one board, so a change made through one of them shows
// in the others.
PyBoard WrapBoard(brenlow3::Board board, std::string name) {
    return PyBoard{std::make_shared<brenlow3::Board>(std::move(board)), std::move(name)};
}

namespace {

// The exception classes, one per kind, kept in the module; the translator
// finds them there.
const char* ClassName(brenlow3::ErrorKind kind) {
    // These names must match the ones BindErrors puts in the module, because ErrorObject looks the
    // class up by name when a failure is turned into an exception. A kind without a case here
    // falls back to the base class Error.
    switch (kind) {
    case brenlow3::ErrorKind::File: return "FileError";
    case brenlow3::ErrorKind::Overflow: return "OverflowError";
    case brenlow3::ErrorKind::Conversion: return "ConversionError";
    case brenlow3::ErrorKind::Subscript: return "SubscriptError";
    case brenlow3::ErrorKind::Cancelled: return "CancelledError";
    case brenlow3::ErrorKind::Capacity: return "CapacityError";
    case brenlow3::ErrorKind::Memory: return "MemoryError";
    case brenlow3::ErrorKind::Argument: return "ArgumentError";
    }
    return "Error";
}

}  // namespace

// Builds the Python exception without raising it, so a caller can also hand it out as a value. It
// needs the GIL, and BindErrors must have run, since the class is read from the module.
py::object ErrorObject(const brenlow3::Error& error) {
    py::module_ native = py::module_::import("brenlow3._native");
    py::object cls = native.attr(ClassName(error.Kind()));
    py::object exception = cls(ToPython(error.what()));
    exception.attr("kind") = error.KindName();
    // The casts give both arms of the choice one type. Rows and columns count from 1, so 0 means
    // the place is not known and becomes None, as an empty file name does.
    exception.attr("file") = error.File().empty() ? py::object(py::none()) : py::object(ToPython(error.File()));
    exception.attr("row") = error.Row() == 0 ? py::object(py::none()) : py::object(py::int_(error.Row()));
    exception.attr("column") =
        error.Column() == 0 ? py::object(py::none()) : py::object(py::int_(error.Column()));
    exception.attr("detail") = ToPython(error.Detail());
    return exception;
}

// Takes a failure that was kept as an exception_ptr, which must not be null. An exception of
// another type than the two caught here leaves this function as it is.
py::object ErrorObject(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const brenlow3::Error& error) {
        return ErrorObject(error);
    } catch (const std::bad_alloc&) {
        return ErrorObject(brenlow3::MemoryError("out of memory"));
    }
}

// Checks a zero-based cell and returns it as row and column. With `fromEnd`, negative numbers
// count from the end: on 9 rows, -1 becomes 8, while -10 becomes -1 and is refused.
std::pair<std::int32_t, std::int32_t> CellIndex(py::handle row, py::handle column, std::int32_t rows,
                                                std::int32_t columns, bool fromEnd) {
    // In Python's integers throughout: a row of 2^40, or 2^70, is named as
    // such, not as what a fixed width would make of it.
    auto whole = [](py::handle value) {
        // Python's bool is a kind of int, so True would otherwise pass as row 1. The index
        // protocol lets in other integer types, such as NumPy's, and keeps floats out.
        if (py::isinstance<py::bool_>(value) || !PyIndex_Check(value.ptr())) {
            throw py::type_error("a cell's row and column are whole numbers, not " + py::repr(value).cast<std::string>());
        }
        return py::reinterpret_steal<py::int_>(PyNumber_Index(value.ptr()));
    };
    const py::int_ zero(0);
    py::int_ y = whole(row);
    py::int_ x = whole(column);
    if (fromEnd && y < zero) y = py::int_(y + py::int_(rows));
    if (fromEnd && x < zero) x = py::int_(x + py::int_(columns));
    if (y < zero || x < zero || y >= py::int_(rows) || x >= py::int_(columns)) {
        // Failures name cells counted from 1: index 9 on a board of 9 rows is reported as row 10.
        const py::int_ y1(y + py::int_(1));
        const py::int_ x1(x + py::int_(1));
        py::object exception = ErrorObject(brenlow3::SubscriptError(
            "cell " + py::repr(y1).cast<std::string>() + "," + py::repr(x1).cast<std::string>() +
            " is outside the board of " + std::to_string(rows) + " rows and " + std::to_string(columns) + " columns"));
        // Set as Python integers, so that an index of 2^70 keeps its exact value in the attributes
        // as well as in the text.
        exception.attr("row") = y1;
        exception.attr("column") = x1;
        // Raises this very instance, so the attributes set on it reach the caller.
        PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(exception.ptr())), exception.ptr());
        throw py::error_already_set();
    }
    // Neither cast can overflow: both numbers are now at least 0 and below a 32-bit size.
    return {y.cast<std::int32_t>(), x.cast<std::int32_t>()};
}

// Makes the base class first, since each kind derives from it, then the kinds, and last the
// translator that raises them for C++ exceptions leaving a bound function.
void BindErrors(py::module_& m) {
    py::object base = py::reinterpret_steal<py::object>(
        PyErr_NewExceptionWithDoc("brenlow3.Error",
                                  "A failure of Brenlow3. Its text says what failed, in which file and, "
                                  "where there is one, at which cell (1-based row and column) and with "
                                  "what text. Attributes: kind, file, row, column (None when not "
                                  "known) and detail (the failure without its place).",
                                  PyExc_Exception, nullptr));
    if (!base) throw py::error_already_set();
    m.attr("Error") = base;
    struct Kind {
        const char* name;
        const char* doc;
        PyObject* builtin;  // the built-in kind it also derives from
    };
    // A name added or changed here needs the same in ClassName, or the lookup in ErrorObject
    // misses the class.
    const Kind kinds[] = {
        {"FileError", "A board file is missing, empty, unreadable or cannot be written. Also an OSError.",
         PyExc_OSError},
        {"OverflowError",
         "A fixed-width integer would go past its range (a number beyond 16 bits, more than 32767 "
         "lines). Also the built-in OverflowError.",
         PyExc_OverflowError},
        {"ConversionError", "A text that must be wholly a number, or a cell kind, is not. Also a ValueError.",
         PyExc_ValueError},
        {"SubscriptError", "A cell or array position outside its bounds. Also an IndexError.", PyExc_IndexError},
        {"CancelledError",
         "The run was cancelled: its time limit was up, or it was stopped. Also a TimeoutError.",
         PyExc_TimeoutError},
        {"CapacityError", "The board is too large for a run to hold. Also a ValueError.", PyExc_ValueError},
        {"MemoryError",
         "Memory ran out, or a memory budget was reached. Also the built-in MemoryError.", PyExc_MemoryError},
        {"ArgumentError",
         "An argument outside what it may be, such as a mine total below 0 or above the board's cells. "
         "Also a ValueError.",
         PyExc_ValueError},
    };
    for (const Kind& kind : kinds) {
        // Python takes the part before the last dot as the class's __module__, so the exceptions
        // show as belonging to the package and not to _native.
        const std::string qualified = std::string("brenlow3.") + kind.name;
        // With two bases, a FileError is caught by `except brenlow3.Error` and by `except OSError`
        // alike. Error stands first and so comes first in the method resolution order.
        const py::tuple bases = py::make_tuple(base, py::handle(kind.builtin));
        py::object cls = py::reinterpret_steal<py::object>(
            PyErr_NewExceptionWithDoc(qualified.c_str(), kind.doc, bases.ptr(), nullptr));
        if (!cls) throw py::error_already_set();
        m.attr(kind.name) = cls;
    }
    // An exception that neither handler catches leaves the translator again, and pybind11 then
    // tries the next one registered.
    py::register_exception_translator([](std::exception_ptr failure) {
        if (!failure) return;
        try {
            std::rethrow_exception(failure);
        } catch (const brenlow3::Error& error) {
            const py::object exception = ErrorObject(error);
            PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(exception.ptr())), exception.ptr());
        } catch (const std::bad_alloc&) {
            // Handled here so that running out of memory raises the package's MemoryError, which
            // is also the built-in one, and not the built-in alone as pybind11 would do by itself.
            const py::object exception = ErrorObject(brenlow3::MemoryError("out of memory"));
            PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(exception.ptr())), exception.ptr());
        }
    });
}

}  // namespace brenlow3_python

PYBIND11_MODULE(_native, m) {
    m.doc() = "The native part of brenlow3: boards, solve runs, mine probabilities, whole games and the "
              "batch helpers. Use it through the brenlow3 package.";
    m.attr("__version__") = BRENLOW3_VERSION;
    // First, so that the exception classes are in the module before the other parts are bound.
    brenlow3_python::BindErrors(m);
    brenlow3_python::BindBoard(m);
    brenlow3_python::BindSolve(m);
    brenlow3_python::BindProbabilities(m);
    brenlow3_python::BindBatch(m);
    brenlow3_python::BindPlay(m);
    brenlow3_python::BindAdvice(m);
    // The public classes belong to the package, where they are used from (and
    // where pickle finds them); its functions are its own, around these.
    for (const char* name : {"Board", "SolveResult", "ProbabilityResult", "Advice", "AdvisedMove"}) {
        // Runs after the Bind calls because each class must already be an attribute; a name
        // missing from the module makes the import fail.
        m.attr(name).attr("__module__") = "brenlow3";
    }
}

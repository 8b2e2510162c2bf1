// The native module brenlow3._native: the boards, the solve, the
// probabilities, whole games and the batch helpers the cluster runs, and
// the library's failures as Python exceptions.
#include <new>

#include "brenlow3/board_file.hpp"
#include "brenlow3/errors.hpp"
#include "brenlow3/version.hpp"
#include "common.hpp"

namespace brenlow3_python {

py::str ToPython(std::string_view text) {
    PyObject* object = PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()),
                                            "surrogateescape");
    if (object == nullptr) throw py::error_already_set();
    return py::reinterpret_steal<py::str>(object);
}

std::string FromPython(py::handle text) {
    if (PyBytes_Check(text.ptr())) {
        return std::string(PyBytes_AS_STRING(text.ptr()),
                           static_cast<std::size_t>(PyBytes_GET_SIZE(text.ptr())));
    }
    if (!PyUnicode_Check(text.ptr())) {
        throw py::type_error("expected a str or bytes, not " +
                             std::string(Py_TYPE(text.ptr())->tp_name));
    }
    PyObject* bytes = PyUnicode_AsEncodedString(text.ptr(), "utf-8", "surrogateescape");
    if (bytes == nullptr) throw py::error_already_set();
    auto owned = py::reinterpret_steal<py::bytes>(bytes);
    return std::string(PyBytes_AS_STRING(bytes), static_cast<std::size_t>(PyBytes_GET_SIZE(bytes)));
}

brenlow3::Board BoardFromText(std::string_view text, const std::string& name) {
    return brenlow3::Board::FromCsv(text, name);
}

std::string BoardText(const brenlow3::Board& board) { return board.ToCsv(); }

PyBoard WrapBoard(brenlow3::Board board, std::string name) {
    return PyBoard{std::make_shared<brenlow3::Board>(std::move(board)), std::move(name)};
}

namespace {

// The exception classes, one per kind, kept in the module; the translator
// finds them there.
const char* ClassName(brenlow3::ErrorKind kind) {
    switch (kind) {
    case brenlow3::ErrorKind::File: return "FileError";
    case brenlow3::ErrorKind::Overflow: return "OverflowError";
    case brenlow3::ErrorKind::Conversion: return "ConversionError";
    case brenlow3::ErrorKind::Subscript: return "SubscriptError";
    case brenlow3::ErrorKind::Cancelled: return "CancelledError";
    case brenlow3::ErrorKind::Capacity: return "CapacityError";
    case brenlow3::ErrorKind::Memory: return "MemoryError";
    }
    return "Error";
}

void RaiseError(const brenlow3::Error& error) {
    py::module_ native = py::module_::import("brenlow3._native");
    py::object cls = native.attr(ClassName(error.Kind()));
    py::object exception = cls(ToPython(error.what()));
    exception.attr("kind") = error.KindName();
    exception.attr("file") = error.File().empty() ? py::object(py::none()) : py::object(ToPython(error.File()));
    exception.attr("row") = error.Row() == 0 ? py::object(py::none()) : py::object(py::int_(error.Row()));
    exception.attr("column") =
        error.Column() == 0 ? py::object(py::none()) : py::object(py::int_(error.Column()));
    exception.attr("detail") = ToPython(error.Detail());
    PyErr_SetObject(cls.ptr(), exception.ptr());
}

}  // namespace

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
    };
    const Kind kinds[] = {
        {"FileError", "A board file is missing, empty, unreadable or cannot be written."},
        {"OverflowError",
         "A fixed-width integer would go past its range (a number beyond 16 bits, more than 32767 "
         "lines). Derives from brenlow3.Error only, not from the built-in OverflowError."},
        {"ConversionError", "A text that must be wholly a number, or a cell kind, is not."},
        {"SubscriptError", "A cell or array position outside its bounds."},
        {"CancelledError", "The run was cancelled: its time limit was up, or it was stopped."},
        {"CapacityError", "The board is too large for a run to hold."},
        {"MemoryError",
         "Memory ran out, or a memory budget was reached. Derives from brenlow3.Error only."},
    };
    for (const Kind& kind : kinds) {
        const std::string qualified = std::string("brenlow3.") + kind.name;
        py::object cls = py::reinterpret_steal<py::object>(
            PyErr_NewExceptionWithDoc(qualified.c_str(), kind.doc, base.ptr(), nullptr));
        if (!cls) throw py::error_already_set();
        m.attr(kind.name) = cls;
    }
    py::register_exception_translator([](std::exception_ptr failure) {
        if (!failure) return;
        try {
            std::rethrow_exception(failure);
        } catch (const brenlow3::Error& error) {
            RaiseError(error);
        } catch (const std::bad_alloc&) {
            RaiseError(brenlow3::MemoryError("out of memory"));
        }
    });
}

}  // namespace brenlow3_python

PYBIND11_MODULE(_native, m) {
    m.doc() = "The native part of brenlow3: boards, solve runs, mine probabilities, whole games and the "
              "batch helpers. Use it through the brenlow3 package.";
    m.attr("__version__") = BRENLOW3_VERSION;
    brenlow3_python::BindErrors(m);
    brenlow3_python::BindBoard(m);
    brenlow3_python::BindSolve(m);
    brenlow3_python::BindProbabilities(m);
    brenlow3_python::BindBatch(m);
    brenlow3_python::BindPlay(m);
    brenlow3_python::BindAdvice(m);
    // The public names belong to the package, where they are used from (and
    // where pickle finds them).
    for (const char* name : {"Board", "SolveResult", "ProbabilityResult", "solve", "solve_many", "probabilities", "play", "advise", "Advice", "AdvisedMove"}) {
        m.attr(name).attr("__module__") = "brenlow3";
    }
}

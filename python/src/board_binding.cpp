// brenlow3.Board: a board in memory, read from a file, a CSV text, rows of
// cell texts or a numpy array of cell codes, and written back the same ways.
#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <type_traits>
#include <optional>
#include <string>

#include "brenlow3/board_file.hpp"
#include "brenlow3/errors.hpp"
#include "brenlow3/output_file.hpp"
#include "board_limits.hpp"
#include "common.hpp"

namespace brenlow3_python {
namespace {

// The integer code of each cell kind in an array; a number 0..8 is itself.
constexpr std::int8_t kUnknown = -1;  // "?"
constexpr std::int8_t kMine = -2;     // "M"
constexpr std::int8_t kSafe = -3;     // "N"
constexpr std::int8_t kBlank = -4;    // ""

// The text with its control bytes as \xNN.
std::string Escaped(std::string_view text) {
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            static const char* const kHex = "0123456789ABCDEF";
            out += "\\x";
            out += kHex[byte >> 4];
            out += kHex[byte & 0xF];
        } else {
            out += c;
        }
    }
    return out;
}

std::string Quoted(std::string_view text) { return "\"" + Escaped(text) + "\""; }

// A cell text that a board file can hold: no comma, no line end.
void CheckCellText(const std::string& text, std::int32_t row, std::int32_t column) {
    if (text.find_first_of(",\r\n") != std::string::npos) {
        brenlow3::ConversionError error(Quoted(text) +
                                        " holds a comma or a line end, which a board cell cannot");
        error.SetCell(row + 1, column + 1);
        throw error;
    }
}

std::int8_t CodeOf(const std::string& text, std::int32_t row, std::int32_t column) {
    if (text.size() == 1) {
        const char c = text[0];
        if (c == '?') return kUnknown;
        if (c == 'M') return kMine;
        if (c == 'N') return kSafe;
        if (c >= '0' && c <= '8') return static_cast<std::int8_t>(c - '0');
    } else if (text.empty()) {
        return kBlank;
    }
    brenlow3::ConversionError error(Quoted(text) +
                                    " is not a cell kind an array holds (\"?\", \"M\", \"N\", a blank or 0-8)");
    error.SetCell(row + 1, column + 1);
    throw error;
}

// `value` (an array's code, in decimal) is no cell code.
[[noreturn]] void NotACode(const std::string& value, std::int64_t row, std::int64_t column) {
    brenlow3::ConversionError error(value + " is not a cell code (-1 \"?\", -2 \"M\", -3 \"N\", -4 blank, 0-8)");
    error.SetCell(static_cast<std::int32_t>(row + 1), static_cast<std::int32_t>(column + 1));
    throw error;
}

const char* TextOf(std::int64_t code, std::int64_t row, std::int64_t column) {
    static constexpr std::array<const char*, 9> kNumbers = {"0", "1", "2", "3", "4",
                                                            "5", "6", "7", "8"};
    if (code >= 0 && code <= 8) return kNumbers[static_cast<std::size_t>(code)];
    switch (code) {
    case kUnknown: return "?";
    case kMine: return "M";
    case kSafe: return "N";
    case kBlank: return "";
    default: break;
    }
    NotACode(std::to_string(code), row, column);
}

// A Python index (row, column; negative counts from the end) as a cell of
// the board; one outside it is a SubscriptError naming the cell as given.
std::pair<std::int32_t, std::int32_t> CellAt(const PyBoard& board, const py::handle index) {
    if (!py::isinstance<py::tuple>(index) || py::len(index) != 2) {
        throw py::type_error("a board is indexed by (row, column), not " + py::repr(index).cast<std::string>());
    }
    const py::tuple pair = py::reinterpret_borrow<py::tuple>(index);
    return CellIndex(pair[0], pair[1], board.Rows(), board.Columns(), true);
}

// The board's grid as a person reads it, for a board small enough to show.
std::string Repr(const PyBoard& board) {
    constexpr std::int32_t kShownCells = 400;
    std::string out = "<brenlow3.Board " + std::to_string(board.Rows()) + "x" + std::to_string(board.Columns());
    if (!board.name.empty()) out += " " + py::repr(ToPython(board.name)).cast<std::string>();
    if (std::int64_t{board.Rows()} * board.Columns() > kShownCells) return out + ">";
    out += "\n";
    for (std::int32_t y = 0; y < board.Rows(); ++y) {
        for (std::int32_t x = 0; x < board.Columns(); ++x) {
            if (x > 0) out += ',';
            out += Escaped(board.board->Value(y, x));
        }
        out += "\n";
    }
    return out + ">";
}

PyBoard FromRows(const py::iterable& rows) {
    std::string text;
    std::int32_t y = 0;
    for (const py::handle row : rows) {
        if (PyUnicode_Check(row.ptr()) || PyBytes_Check(row.ptr())) {
            throw py::type_error("a row is a sequence of cell texts, not one text");
        }
        std::int32_t x = 0;
        for (const py::handle cell : py::iter(row)) {
            std::string value = FromPython(cell);
            CheckCellText(value, y, x);
            if (x > 0) text += ',';
            text += value;
            ++x;
        }
        text += "\r\n";
        ++y;
    }
    return WrapBoard(BoardFromText(text, "rows"), "rows");
}

// An integer array of cell codes read where it lies, of any width, sign,
// byte order and strides (a broadcast array too), without a copy: its
// shape is checked against the board limits before anything is made.
class Codes {
public:
    Codes(const py::array& array, py::ssize_t dimensions, const char* what) : array_(array) {
        if (array_.ndim() != dimensions) {
            throw py::value_error(std::string(what) + " has " + std::to_string(dimensions) +
                                  " dimensions; this one has " + std::to_string(array_.ndim()));
        }
        const char kind = array_.dtype().kind();
        if (kind != 'i' && kind != 'u') {
            throw py::type_error("a board array holds integer cell codes, not " +
                                 std::string(py::str(array_.dtype())));
        }
        unsigned_ = kind == 'u';
        width_ = array_.itemsize();
    }

    py::ssize_t Shape(py::ssize_t dimension) const { return array_.shape(dimension); }

    // Checks that boards of `rows` x `columns` are within the limits of a
    // board file, with the failures a file of that shape gives; then makes
    // the values readable in this machine's byte order.
    void CheckBoardShape(py::ssize_t rows, py::ssize_t columns, const std::string& name) {
        if (rows > brenlow3::limits::kMaxLines) {
            brenlow3::OverflowError error = brenlow3::limits::LinesFailure();
            error.SetFile(name);
            throw error;
        }
        if (rows > 0 && brenlow3::limits::TooManyCells(rows, std::max<py::ssize_t>(columns, 2))) {
            brenlow3::CapacityError error = brenlow3::limits::CellsFailure(rows, columns);
            error.SetFile(name);
            throw error;
        }
        if (!array_.dtype().attr("isnative").cast<bool>()) {
            array_ = py::array(array_.attr("astype")(array_.dtype().attr("newbyteorder")("=")));
        }
    }

    // Calls visit(row, column, text) for each cell of the rows x columns
    // block of board `first` of a 3-D array (none: the 2-D array), in
    // reading order; a code that is no cell kind is a ConversionError
    // naming its cell.
    template <typename Visit>
    void ForEachCell(std::optional<py::ssize_t> first, py::ssize_t rows, py::ssize_t columns, Visit visit) const {
        const int d = first ? 1 : 0;
        const char* base = static_cast<const char*>(array_.data()) + (first ? *first * array_.strides(0) : 0);
        const py::ssize_t rowStride = array_.strides(d);
        const py::ssize_t columnStride = array_.strides(d + 1);
        auto each = [&]<typename T>(T) {
            for (py::ssize_t y = 0; y < rows; ++y) {
                const char* at = base + y * rowStride;
                for (py::ssize_t x = 0; x < columns; ++x, at += columnStride) {
                    T value;
                    std::memcpy(&value, at, sizeof value);
                    if constexpr (std::is_unsigned_v<T>) {
                        if (value > 8) NotACode(std::to_string(value), y, x);
                    }
                    visit(y, x, TextOf(static_cast<std::int64_t>(value), y, x));
                }
            }
        };
        switch ((unsigned_ ? 16 : 0) + width_) {
        case 1: each(std::int8_t{}); break;
        case 2: each(std::int16_t{}); break;
        case 4: each(std::int32_t{}); break;
        case 8: each(std::int64_t{}); break;
        case 17: each(std::uint8_t{}); break;
        case 18: each(std::uint16_t{}); break;
        case 20: each(std::uint32_t{}); break;
        case 24: each(std::uint64_t{}); break;
        default: throw py::type_error("a board array holds integers of 1, 2, 4 or 8 bytes");
        }
    }

private:
    py::array array_;
    bool unsigned_ = false;
    py::ssize_t width_ = 0;
};

// The board of the rows x columns block of codes at `first` (the index of
// its board in a 3-D array, or none): the board its board file would give,
// made cell by cell (at least two columns, the second blank for a single
// one). No rows is the empty file's failure; the shape has been checked.
brenlow3::Board BoardOfCodes(const Codes& codes, std::optional<py::ssize_t> first, py::ssize_t rows,
                             py::ssize_t columns, const std::string& name) {
    if (rows == 0 || columns == 0) {
        std::string text;
        for (py::ssize_t y = 0; y < rows; ++y) text += "\r\n";
        return BoardFromText(text, name);
    }
    brenlow3::Board board;
    try {
        board.Size(static_cast<std::int32_t>(rows - 1), static_cast<std::int32_t>(std::max<py::ssize_t>(columns, 2) - 1));
    } catch (brenlow3::Error& error) {
        error.SetFile(name);
        throw;
    }
    codes.ForEachCell(first, rows, columns, [&](py::ssize_t y, py::ssize_t x, const char* text) {
        if (*text != '\0') board.Value(static_cast<std::int32_t>(y), static_cast<std::int32_t>(x), text);
    });
    return board;
}

PyBoard FromArray(const py::array& array) {
    Codes codes(array, 2, "a board array (rows, columns)");
    codes.CheckBoardShape(codes.Shape(0), codes.Shape(1), "array");
    return WrapBoard(BoardOfCodes(codes, std::nullopt, codes.Shape(0), codes.Shape(1), "array"), "array");
}

}  // namespace

std::vector<PyBoard> BoardsFromArrays(const py::array& array) {
    Codes codes(array, 3, "an array of boards (boards, rows, columns)");
    const py::ssize_t rows = codes.Shape(1);
    const py::ssize_t columns = codes.Shape(2);
    codes.CheckBoardShape(rows, columns, "array[0]");
    std::vector<PyBoard> boards;
    boards.reserve(static_cast<std::size_t>(codes.Shape(0)));
    for (py::ssize_t i = 0; i < codes.Shape(0); ++i) {
        const std::string name = "array[" + std::to_string(i) + "]";
        boards.push_back(WrapBoard(BoardOfCodes(codes, i, rows, columns, name), name));
    }
    return boards;
}

namespace {

py::array_t<std::int8_t> ToArray(const PyBoard& self) {
    const std::int32_t rows = self.Rows();
    const std::int32_t columns = self.Columns();
    py::array_t<std::int8_t> out({static_cast<py::ssize_t>(rows), static_cast<py::ssize_t>(columns)});
    auto view = out.mutable_unchecked<2>();
    for (std::int32_t y = 0; y < rows; ++y) {
        for (std::int32_t x = 0; x < columns; ++x) view(y, x) = CodeOf(self.board->Value(y, x), y, x);
    }
    return out;
}

py::list Rows(const PyBoard& self) {
    py::list rows;
    for (std::int32_t y = 0; y < self.Rows(); ++y) {
        py::list row;
        for (std::int32_t x = 0; x < self.Columns(); ++x) row.append(ToPython(self.board->Value(y, x)));
        rows.append(row);
    }
    return rows;
}

bool Equal(const PyBoard& a, const PyBoard& b) {
    if (a.Rows() != b.Rows() || a.Columns() != b.Columns()) return false;
    for (std::int32_t y = 0; y < a.Rows(); ++y) {
        for (std::int32_t x = 0; x < a.Columns(); ++x) {
            if (a.board->Value(y, x) != b.board->Value(y, x)) return false;
        }
    }
    return true;
}

}  // namespace

void BindBoard(py::module_& m) {
    py::class_<PyBoard>(m, "Board", R"doc(
A board of the hidden-mine puzzle: a rectangle of cell texts, as a board file
holds them. "?" is an unknown cell, "M" a mine, "N" a cell without a mine, a
number (0-8) a revealed cell, a blank an empty cell; any other text is kept
as it is.

A board from memory has the shape the same text would have as a file: as
many rows as lines, as wide as the longest row and never narrower than two
columns (shorter rows end in blanks).

Array codes (to_array / from_array): -1 "?", -2 "M", -3 "N", -4 blank and the
numbers 0-8 as themselves.
)doc")
        .def(py::init(&FromRows), py::arg("rows"),
             "Board(rows): a board from rows of cell texts, e.g. [['1', '?'], ['M', '']].")
        .def_static(
            "read",
            [](const py::object& path) {
                const std::string name = PathFromPython(path);
                PyBoard board;
                {
                    py::gil_scoped_release release;
                    board = WrapBoard(brenlow3::ReadBoardFile(name), name);
                }
                return board;
            },
            py::arg("path"), "Reads the board file at `path` as a solve run reads it.")
        .def_static(
            "from_csv",
            [](const py::object& text, const py::object& name) {
                std::string label = FromPython(name);
                return WrapBoard(BoardFromText(FromPython(text), label), label);
            },
            py::arg("text"), py::arg("name") = "text",
            "A board from the text of a board file (str or bytes); failures name it `name`.")
        .def_static("from_array", &FromArray, py::arg("array"),
                    "A board from a 2-D integer array of cell codes (-1 \"?\", -2 \"M\", -3 \"N\", "
                    "-4 blank, 0-8 numbers), of any integer type, read where it lies; another code is a "
                    "ConversionError naming its cell and value. The shape is checked first, as a board "
                    "file's: 32768 rows or more is an OverflowError, more than 2^28 cells with a frame of "
                    "one a CapacityError.")
        .def("to_array", &ToArray,
             "The cell codes as an int8 array of the board's shape; a cell whose text is none of "
             "the kinds is a ConversionError naming the cell.")
        .def("to_csv", [](const PyBoard& self) { return ToPython(BoardText(*self.board)); },
             "The text of the board's file: cells joined by commas, every line ending with CR LF.")
        .def(
            "write",
            [](const PyBoard& self, const py::object& path) {
                const std::string name = PathFromPython(path);
                const std::string bytes = BoardText(*self.board);
                py::gil_scoped_release release;
                brenlow3::OutputFile(name).Write(bytes);
            },
            py::arg("path"),
            "Writes the board file at `path` as every output is written: whole or not at all, "
            "through a link to its target.")
        .def_property_readonly(
            "shape", [](const PyBoard& self) { return py::make_tuple(self.Rows(), self.Columns()); },
            "(rows, columns).")
        .def("rows", &Rows, "The cell texts as a list of rows.")
        .def(
            "__getitem__",
            [](const PyBoard& self, const py::object& index) {
                const auto [y, x] = CellAt(self, index);
                return ToPython(self.board->Value(y, x));
            },
            py::arg("index"), "board[row, column]: the text of a cell (from 0; negative from the end).")
        .def(
            "__setitem__",
            [](PyBoard& self, const py::object& index, const py::object& value) {
                const auto [y, x] = CellAt(self, index);
                std::string text = FromPython(value);
                CheckCellText(text, y, x);
                self.board->Value(y, x, std::move(text));
            },
            py::arg("index"), py::arg("value"), "board[row, column] = text.")
        .def("__len__", &PyBoard::Rows, "The number of rows.")
        .def("__eq__", [](const PyBoard& a, const PyBoard& b) { return Equal(a, b); }, py::is_operator())
        .def("__repr__", [](const PyBoard& self) { return ToPythonShown(Repr(self)); })
        .def(
            "__array__",
            [](const PyBoard& self, const py::object& dtype, const py::object&) {
                py::array codes = ToArray(self);
                return dtype.is_none() ? codes : py::array(codes.attr("astype")(dtype));
            },
            py::arg("dtype") = py::none(), py::arg("copy") = py::none(),
            "numpy.asarray(board): the cell codes, as to_array gives them.")
        .def(
            "__iter__",
            [](const PyBoard&) -> py::object {
                throw py::type_error("a Board is not iterable: board.rows() gives its rows of texts, "
                                     "numpy.asarray(board) its codes");
            },
            "Not iterable: rows() gives the rows, numpy.asarray(board) the codes.")
        .def_property(
            "name", [](const PyBoard& self) { return ToPython(self.name); },
            [](PyBoard& self, const py::object& name) { self.name = FromPython(name); },
            "What failures call the board: the path it was read from, \"text\", \"rows\" or "
            "\"array\".")
        .def(py::pickle(
            [](const PyBoard& self) {
                return py::make_tuple(py::bytes(BoardText(*self.board)), py::bytes(self.name));
            },
            [](const py::tuple& state) {
                std::string name = state[1].cast<std::string>();
                return WrapBoard(BoardFromText(state[0].cast<std::string>(), name), name);
            }));
}

}  // namespace brenlow3_python

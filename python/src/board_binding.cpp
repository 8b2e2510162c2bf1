// brenlow3.Board: a board in memory, read from a file, a CSV text, rows of
// cell texts or a numpy array of cell codes, and written back the same ways.
#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <array>
#include <climits>
#include <string>

#include "brenlow3/board_file.hpp"
#include "brenlow3/errors.hpp"
#include "brenlow3/output_file.hpp"
#include "common.hpp"

namespace brenlow3_python {
namespace {

// The integer code of each cell kind in an array; a number 0..8 is itself.
constexpr std::int8_t kUnknown = -1;  // "?"
// The codes for cells without a number are all negative, so they cannot collide with 0-8. Callers
// see these values in their arrays, so changing one alters the meaning of arrays they have already
// stored.
constexpr std::int8_t kMine = -2;     // "M"
constexpr std::int8_t kSafe = -3;     // "N"
// A blank has a code of its own because 0 is taken: it means a revealed cell showing 0, which is a
// different cell from an empty one.
constexpr std::int8_t kBlank = -4;    // ""

// Puts a cell text into an error message on one line. Control bytes are written as \xNN, so a
// carriage return (0x0D) appears as \x0D: high half 0, low half D. Bytes from 0x80 up are left
// alone, which keeps UTF-8 letters readable.
std::string Quoted(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        // char may be signed, in which case a UTF-8 byte such as 0xC3 would be negative, count as
        // below 0x20 and give a negative index into kHex. The unsigned copy prevents both.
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
    return out + "\"";
}

// A cell text that a board file can hold: no comma, no line end.
void CheckCellText(const std::string& text, std::int32_t row, std::int32_t column) {
    // In the board's file text a comma would split this cell in two and a line end would start a
    // new row, shifting the cells after it. Any other text is allowed, the empty one included.
    if (text.find_first_of(",\r\n") != std::string::npos) {
        brenlow3::ConversionError error(Quoted(text) +
                                        " holds a comma or a line end, which a board cell cannot");
        // Indices count from 0 in Python, while errors name cells from 1: the cell at (0, 2) is
        // reported as 1,3.
        error.SetCell(row + 1, column + 1);
        throw error;
    }
}

// The counterpart of TextOf. A Board may hold free text that has no code, and such a cell raises
// instead of being replaced by a substitute, so an array that is returned stands for the board
// exactly.
std::int8_t CodeOf(const std::string& text, std::int32_t row, std::int32_t column) {
    if (text.size() == 1) {
        const char c = text[0];
        if (c == '?') return kUnknown;
        if (c == 'M') return kMine;
        if (c == 'N') return kSafe;
        // Digits are consecutive characters, so '7' - '0' is 7. A "9" matches no test and, like
        // every text of two or more characters, ends in the error below.
        if (c >= '0' && c <= '8') return static_cast<std::int8_t>(c - '0');
    } else if (text.empty()) {
        return kBlank;
    }
    brenlow3::ConversionError error(Quoted(text) +
                                    " is not a cell kind an array holds (\"?\", \"M\", \"N\", a blank or 0-8)");
    error.SetCell(row + 1, column + 1);
    throw error;
}

// Takes the code at its full 64 bits, so that a wrong value is seen as it is: 256 is refused,
// where a cut to 8 bits would turn it into 0. The texts returned are literals, so the pointer
// stays valid after the call.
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
    brenlow3::ConversionError error(std::to_string(code) +
                                    " is not a cell code (-1 \"?\", -2 \"M\", -3 \"N\", -4 blank, 0-8)");
    // The casts lose nothing: BoardOfCodes, the caller, has already refused more than INT32_MAX
    // rows or columns, so the index plus one still fits.
    error.SetCell(static_cast<std::int32_t>(row + 1), static_cast<std::int32_t>(column + 1));
    throw error;
}

// A Python index (negative counts from the end) as a board index; one
// outside the board is left for the board to refuse with its own text.
std::int32_t Normalise(py::ssize_t index, std::int32_t size) {
    // With 9 rows, -1 becomes 8. An index of -10 becomes -1, which is still outside and is passed
    // on for the board to refuse.
    if (index < 0) index += size;
    if (index < INT32_MIN || index > INT32_MAX) return -1;
    return static_cast<std::int32_t>(index);
}

// The board's cell at the Python index (row, column). An index beyond what
// the board's indices hold (2**40) is refused here, naming the cell asked
// for, as the board names a cell outside it ("cell 1099511627777,1 is
// outside the board"); one within them is left to the board.
std::pair<std::int32_t, std::int32_t> CellAt(const PyBoard& board, const std::pair<py::ssize_t, py::ssize_t>& at) {
    // Works out the index at full width, before anything is narrowed to 32 bits. Narrowed first, a
    // huge index could wrap round and land on a real cell.
    const auto normalised = [](py::ssize_t index, std::int32_t size) {
        return index < 0 ? index + size : index;
    };
    const py::ssize_t row = normalised(at.first, board.Rows());
    const py::ssize_t column = normalised(at.second, board.Columns());
    // INT32_MAX itself is refused too, since the cell number counted from 1 would no longer fit 32
    // bits.
    if (row < INT32_MIN || row >= INT32_MAX || column < INT32_MIN || column >= INT32_MAX) {
        throw brenlow3::SubscriptError("cell " + std::to_string(static_cast<long long>(row) + 1) + "," +
                                       std::to_string(static_cast<long long>(column) + 1) +
                                       " is outside the board");
    }
    // The range has been checked above, so neither call takes the out-of-range branch of
    // Normalise, and its -1 here can only be a genuine position just before the first cell.
    return {Normalise(at.first, board.Rows()), Normalise(at.second, board.Columns())};
}

// Writes the rows as the text of a board file and has that parsed, so uneven rows, a single column
// and an empty input follow the file's rules without a second copy of them. [['1', '?'], ['M',
// '']] becomes "1,?" and "M,", each ended by CR LF.
PyBoard FromRows(const py::iterable& rows) {
    std::string text;
    std::int32_t y = 0;
    for (const py::handle row : rows) {
        // A str is iterable too, so ['1?M'] would otherwise pass as one row of three cells instead
        // of being refused.
        if (PyUnicode_Check(row.ptr()) || PyBytes_Check(row.ptr())) {
            throw py::type_error("a row is a sequence of cell texts, not one text");
        }
        std::int32_t x = 0;
        for (const py::handle cell : py::iter(row)) {
            std::string value = FromPython(cell);
            // Each cell is checked before it is joined to the text. Afterwards a comma inside a
            // cell could not be told from a separator.
            CheckCellText(value, y, x);
            // The separator goes before every cell but the first, so a row ends without a stray
            // comma, which would count as one more blank cell. An empty row leaves just its line
            // end.
            if (x > 0) text += ',';
            text += value;
            ++x;
        }
        text += "\r\n";
        ++y;
    }
    return WrapBoard(BoardFromText(text, "rows"), "rows");
}

// The codes array as int64, C order, after the checks of its kind and
// number of dimensions.
py::array_t<std::int64_t, py::array::c_style> CodesOf(const py::array& array, py::ssize_t dimensions,
                                                      const char* what) {
    if (array.ndim() != dimensions) {
        throw py::value_error(std::string(what) + " has " + std::to_string(dimensions) +
                              " dimensions; this one has " + std::to_string(array.ndim()));
    }
    // Only signed ('i') and unsigned ('u') integers pass. The conversion below is a forced one and
    // would quietly turn 1.5 into 1, so floats have to be stopped here; bool arrays are refused as
    // well.
    const char kind = array.dtype().kind();
    if (kind != 'i' && kind != 'u') {
        throw py::type_error("a board array holds integer cell codes, not " + std::string(py::str(array.dtype())));
    }
    // Gives one contiguous row-by-row block, converting or copying when the array is of another
    // width, a slice or in column order. BoardOfCodes reads through a bare pointer and depends on
    // that layout.
    auto codes = py::array_t<std::int64_t, py::array::c_style | py::array::forcecast>::ensure(array);
    if (!codes) throw py::error_already_set();
    return codes;
}

// The board of a rows x columns block of codes: the board its board file
// would give, made cell by cell (at least two columns, the second blank
// for a single one). No rows is the empty file's failure.
brenlow3::Board BoardOfCodes(const std::int64_t* codes, py::ssize_t rows, py::ssize_t columns,
                             const std::string& name) {
    // With no cells there is nothing to place one by one, so the matching text is parsed instead:
    // a 3 x 0 array becomes three empty lines, and an array without rows the empty text.
    if (rows == 0 || columns == 0) {
        std::string text;
        for (py::ssize_t y = 0; y < rows; ++y) text += "\r\n";
        return BoardFromText(text, name);
    }
    // Must come before the casts below, which would otherwise cut the sizes to 32 bits and make a
    // board of the wrong shape.
    if (rows > INT32_MAX || columns > INT32_MAX) {
        brenlow3::CapacityError error("the board of " + std::to_string(rows) + " rows and " +
                                      std::to_string(columns) + " columns is too large for a run");
        error.SetFile(name);
        throw error;
    }
    brenlow3::Board board;
    try {
        // Size is given the last index in each direction, not the count: a 9 x 9 array passes 8
        // and 8, and a single column is widened to two and passes 1.
        board.Size(static_cast<std::int32_t>(rows - 1), static_cast<std::int32_t>(std::max<py::ssize_t>(columns, 2) - 1));
    } catch (brenlow3::Error& error) {
        // The board does not know what it is being made from, so the name is added on the way out.
        // The bare throw keeps the error's own type.
        error.SetFile(name);
        throw;
    }
    for (py::ssize_t y = 0; y < rows; ++y) {
        for (py::ssize_t x = 0; x < columns; ++x) {
            const char* text = TextOf(codes[y * columns + x], y, x);
            // A blank is skipped and its cell stays as Size left it. The code has still gone
            // through TextOf, so a wrong one cannot slip by as a blank.
            if (*text != '\0') board.Value(static_cast<std::int32_t>(y), static_cast<std::int32_t>(x), text);
        }
    }
    return board;
}

PyBoard FromArray(const py::array& array) {
    // The converted array is held in a local because the call below works on its bare data
    // pointer, which is valid only as long as the array lives.
    const auto codes = CodesOf(array, 2, "a board array (rows, columns)");
    return WrapBoard(BoardOfCodes(codes.data(), codes.shape(0), codes.shape(1), "array"), "array");
}

}  // namespace

// Splits a stack of boards into separate ones. Every board has the same rows and columns, and a
// failure in any of them raises for the whole call, so the caller never gets a partial list.
std::vector<PyBoard> BoardsFromArrays(const py::array& array) {
    const auto codes = CodesOf(array, 3, "an array of boards (boards, rows, columns)");
    const py::ssize_t rows = codes.shape(1);
    const py::ssize_t columns = codes.shape(2);
    std::vector<PyBoard> boards;
    boards.reserve(static_cast<std::size_t>(codes.shape(0)));
    for (py::ssize_t i = 0; i < codes.shape(0); ++i) {
        const std::string name = "array[" + std::to_string(i) + "]";
        // Board i starts i * rows * columns codes into the block: with 9 x 9 boards, board 2
        // starts at 162. Its name, array[2], tells in later failures which one is meant.
        boards.push_back(WrapBoard(BoardOfCodes(codes.data() + i * rows * columns, rows, columns, name), name));
    }
    return boards;
}

namespace {

// The new array starts with undefined contents, and the loops write every cell of it. If CodeOf
// refuses a cell, the exception drops the array before Python can see it.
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

// Every row has the board's full width, including blanks added when it was made. The lists are
// new, so changing them does not change the board.
py::list Rows(const PyBoard& self) {
    py::list rows;
    for (std::int32_t y = 0; y < self.Rows(); ++y) {
        py::list row;
        for (std::int32_t x = 0; x < self.Columns(); ++x) row.append(ToPython(self.board->Value(y, x)));
        rows.append(row);
    }
    return rows;
}

// Compares shape and cell texts only. The name is left out, so a board read from a file equals the
// same board made from an array. Checking the shape first also keeps the reads from b inside its
// bounds.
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
                // os.fsdecode accepts str, bytes and path objects alike. It is a Python call, so
                // it has to happen before the GIL is released below.
                const std::string name = FromPython(py::module_::import("os").attr("fsdecode")(path));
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
                // The label is needed twice: by the parser, to name the text if it is refused, and
                // by the finished board, for its later failures.
                std::string label = FromPython(name);
                return WrapBoard(BoardFromText(FromPython(text), label), label);
            },
            py::arg("text"), py::arg("name") = "text",
            "A board from the text of a board file (str or bytes); failures name it `name`.")
        .def_static("from_array", &FromArray, py::arg("array"),
                    "A board from a 2-D integer array of cell codes (-1 \"?\", -2 \"M\", -3 \"N\", "
                    "-4 blank, 0-8 numbers); another code is a ConversionError naming its cell.")
        .def("to_array", &ToArray,
             "The cell codes as an int8 array of the board's shape; a cell whose text is none of "
             "the kinds is a ConversionError naming the cell.")
        .def("to_csv", [](const PyBoard& self) { return ToPython(BoardText(*self.board)); },
             "The text of the board's file: cells joined by commas, every line ending with CR LF.")
        .def(
            "write",
            [](const PyBoard& self, const py::object& path) {
                const std::string name = FromPython(py::module_::import("os").attr("fsdecode")(path));
                // The text is made while the GIL is still held, so no other Python thread can
                // change a cell halfway through. Only the finished bytes are written without it.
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
            [](const PyBoard& self, const std::pair<py::ssize_t, py::ssize_t>& at) {
                // CellAt turns negative indices into positions first, so the board itself only
                // deals with counted-up ones.
                const auto [y, x] = CellAt(self, at);
                return ToPython(self.board->Value(y, x));
            },
            py::arg("index"), "board[row, column]: the text of a cell (from 0; negative from the end).")
        .def(
            "__setitem__",
            [](PyBoard& self, const std::pair<py::ssize_t, py::ssize_t>& at, const py::object& value) {
                const auto [y, x] = CellAt(self, at);
                std::string text = FromPython(value);
                // Comes before the board is touched, so a refused text leaves the old cell in
                // place. Its error names the resolved position: with 9 rows, index -1 is reported
                // as row 9.
                CheckCellText(text, y, x);
                self.board->Value(y, x, std::move(text));
            },
            py::arg("index"), py::arg("value"), "board[row, column] = text.")
        .def("__len__", &PyBoard::Rows, "The number of rows.")
        .def("__eq__", [](const PyBoard& a, const PyBoard& b) { return Equal(a, b); }, py::is_operator())
        .def("__repr__",
             [](const PyBoard& self) {
                 return "<brenlow3.Board " + std::to_string(self.Rows()) + "x" +
                        std::to_string(self.Columns()) + ">";
             })
        .def_property(
            "name", [](const PyBoard& self) { return ToPython(self.name); },
            [](PyBoard& self, const py::object& name) { self.name = FromPython(name); },
            "What failures call the board: the path it was read from, \"text\", \"rows\" or "
            "\"array\".")
        .def(py::pickle(
            [](const PyBoard& self) {
                // Both parts are stored as bytes because a cell or a path need not be valid UTF-8,
                // which a Python str would require. The text holds every blank cell, so the shape
                // survives as well.
                return py::make_tuple(py::bytes(BoardText(*self.board)), py::bytes(self.name));
            },
            [](const py::tuple& state) {
                // Reads the pair in the order it was stored, text first and name second. The two
                // functions must change together, or existing pickles no longer load.
                std::string name = state[1].cast<std::string>();
                return WrapBoard(BoardFromText(state[0].cast<std::string>(), name), name);
            }));
}

}  // namespace brenlow3_python

// The statistics of a run as one value, and the words of the marks.
#include <ostream>
#include <sstream>

#include "brenlow3/solve.hpp"
#include "brenlow3/solver.hpp"

namespace brenlow3 {

Statistics StatisticsOf(const Solver& solver) noexcept { return solver.Stats(); }

std::ostream& operator<<(std::ostream& out, const Statistics& s) {
    // Empty only before the first field, so the fields come out as name=value pairs parted by
    // single spaces, with none at either end.
    const char* separator = "";
#define BRENLOW3_PRINT_FIELD(type, name)              \
    out << separator << #name "=" << s.name; \
    separator = " ";
    BRENLOW3_STATISTICS_FIELDS(BRENLOW3_PRINT_FIELD)
#undef BRENLOW3_PRINT_FIELD
    return out;
}

std::string ToString(const Statistics& statistics) {
    std::ostringstream text;
    // 17 significant digits are enough for a double to read back as the same value; operator<<
    // alone keeps whatever precision its stream has.
    text.precision(17);
    text << statistics;
    return text.str();
}

std::string_view CellMarkName(CellMark mark) noexcept {
    switch (mark) {
    case CellMark::Given:
        return "given";
    case CellMark::Unknown:
        return "unknown";
    case CellMark::Mine:
        return "mine";
    case CellMark::Safe:
        return "safe";
    case CellMark::GuessMine:
        return "guess-mine";
    case CellMark::GuessSafe:
        return "guess-safe";
    case CellMark::Conflict:
        return "conflict";
    }
    // Reached only by a value that matches no enumerator, since every case above returns.
    return "unknown";
}

Board MarksBoard(const Grid<CellMark>& marks) {
    Board board;
    // Without this return, an empty grid would pass -1 to Size below.
    if (marks.Rows() == 0 || marks.Columns() == 0) {
        return board;
    }
    // Size takes the last row and column index, not counts: a 3 by 4 grid gives Size(2, 3).
    board.Size(marks.Rows() - 1, marks.Columns() - 1);
    for (std::int32_t y = 0; y < marks.Rows(); ++y) {
        for (std::int32_t x = 0; x < marks.Columns(); ++x) {
            board.Value(y, x, std::string(CellMarkName(marks.At(y, x))));
        }
    }
    return board;
}

}  // namespace brenlow3

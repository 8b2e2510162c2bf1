// The statistics of a run as one value, and the words of the marks.
#include <ostream>
#include <sstream>

#include "brenlow3/solve.hpp"
#include "brenlow3/solver.hpp"

namespace brenlow3 {

// Reads each figure through the solver's getters into a separate value, so a later run of the
// solver leaves it unchanged. SolveInMemory calls this after a failed run too, and then the
// figures are as the failure left them.
Statistics StatisticsOf(const Solver& solver) noexcept {
    Statistics s;
    s.CCounter = solver.CCounter();
    s.KPCounter = solver.KPCounter();
    s.KPCycles = solver.KPCycles();
    s.RunTime = solver.RunTime();
    s.MaxNPCombos = solver.MaxNPCombos();
    s.MaxPCombos = solver.MaxPCombos();
    s.MyMaxCombos = solver.MyMaxCombos();
    s.ComboPercent = solver.ComboPercent();
    s.TotNumCount = solver.TotNumCount();
    s.TotMineCount = solver.TotMineCount();
    s.TotQCount = solver.TotQCount();
    s.KPCombosValidated = solver.KPCombosValidated();
    s.KpCombosFailed = solver.KpCombosFailed();
    return s;
}

// Writes one line without a line end. Numbers follow the precision and flags set on the stream,
// which is why ToString sets its own.
std::ostream& operator<<(std::ostream& out, const Statistics& s) {
    return out << "CCounter=" << s.CCounter << " KPCounter=" << s.KPCounter
               << " KPCycles=" << s.KPCycles << " RunTime=" << s.RunTime
               << " MaxNPCombos=" << s.MaxNPCombos << " MaxPCombos=" << s.MaxPCombos
               << " MyMaxCombos=" << s.MyMaxCombos << " ComboPercent=" << s.ComboPercent
               << " TotNumCount=" << s.TotNumCount << " TotMineCount=" << s.TotMineCount
               << " TotQCount=" << s.TotQCount << " KPCombosValidated=" << s.KPCombosValidated
               << " KpCombosFailed=" << s.KpCombosFailed;
}

std::string ToString(const Statistics& statistics) {
    std::ostringstream text;
    // 17 significant digits let any double be read back exactly; the default 6 would turn
    // 0.123456789 into 0.123457.
    text.precision(17);
    text << statistics;
    return text.str();
}

// The views point to string literals, so they stay valid for the whole program.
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
    // Reached only by a value outside the enumerators, such as a cast integer.
    return "unknown";
}

Board MarksBoard(const Grid<CellMark>& marks) {
    Board board;
    // Without this return, an empty grid would pass -1 to Size.
    if (marks.Rows() == 0 || marks.Columns() == 0) {
        return board;
    }
    // Size takes the last indices, not counts: 9 rows by 16 columns give Size(8, 15).
    board.Size(marks.Rows() - 1, marks.Columns() - 1);
    for (std::int32_t y = 0; y < marks.Rows(); ++y) {
        for (std::int32_t x = 0; x < marks.Columns(); ++x) {
            board.Value(y, x, std::string(CellMarkName(marks.At(y, x))));
        }
    }
    return board;
}

}  // namespace brenlow3

#include "run_record.hpp"

#include <exception>

#include "brenlow3/errors.hpp"
#include "brenlow3/message_list.hpp"
#include "brenlow3/solver.hpp"

namespace brenlow3_cli {

RunRecord CaptureSolver(const std::string& file, const brenlow3::Solver& solver) {
    RunRecord record;
    record.File = file;
    record.CCounter = solver.CCounter();
    record.KPCounter = solver.KPCounter();
    record.KPCycles = solver.KPCycles();
    record.RunTime = solver.RunTime();
    record.MaxNPCombos = solver.MaxNPCombos();
    record.MaxPCombos = solver.MaxPCombos();
    record.MyMaxCombos = solver.MyMaxCombos();
    record.ComboPercent = solver.ComboPercent();
    record.TotNumCount = solver.TotNumCount();
    record.TotMineCount = solver.TotMineCount();
    record.TotQCount = solver.TotQCount();
    record.KPCombosValidated = solver.KPCombosValidated();
    record.KpCombosFailed = solver.KpCombosFailed();
    if (const auto& list = solver.Messages()) {
        const std::int32_t count = list->Count();
        record.Messages.reserve(static_cast<std::size_t>(count > 0 ? count : 0));
        for (std::int32_t i = 1; i <= count; ++i) record.Messages.push_back(list->Item(i));
    }
    return record;
}

RunRecord SolveOne(const std::string& file, const std::string& boardOut,
                   const std::string& countsOut, bool validate) {
    brenlow3::Solver solver;
    std::optional<std::string> error;
    try {
        solver.SolveBoard(file, boardOut, countsOut, validate);
    } catch (const std::exception& e) {
        // brenlow3::Error derives from std::exception; its text already names
        // the file, the cell and the cell text.
        error = e.what();
    } catch (...) {
        error = "unknown failure";
    }
    RunRecord record = CaptureSolver(file, solver);
    record.Error = std::move(error);
    return record;
}

}  // namespace brenlow3_cli

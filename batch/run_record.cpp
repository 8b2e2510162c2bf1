#include "run_record.hpp"

#include <new>

#include <exception>

#include "brenlow3/errors.hpp"
#include "brenlow3/message_list.hpp"
#include "brenlow3/solve.hpp"
#include "brenlow3/solver.hpp"
#include "file_names.hpp"

namespace brenlow3_cli {

RunRecord CaptureSolver(const std::string& file, const brenlow3::Solver& solver) {
    RunRecord record;
    record.File = file;
    record.Stats = brenlow3::StatisticsOf(solver);
    if (const auto& list = solver.Messages()) {
        const std::int32_t count = list->Count();
        record.Messages.reserve(static_cast<std::size_t>(count > 0 ? count : 0));
        for (std::int32_t i = 1; i <= count; ++i) record.Messages.push_back(list->Item(i));
    }
    return record;
}

RunRecord SolveOne(const SolveJob& job, const brenlow3::SolveOptions& options) {
    brenlow3::Solver solver;
    solver.Progress(job.Progress);
    std::optional<std::string> error;
    try {
        if (job.MarksOut) {
            brenlow3::SolveBoardWithMarks(solver, BoardSourceOf(job.File), OutputFileOf(job.BoardOut),
                                          OutputFileOf(job.CountsOut), OutputFileOf(*job.MarksOut),
                                          options);
        } else {
            solver.SolveBoard(BoardSourceOf(job.File), OutputFileOf(job.BoardOut),
                              OutputFileOf(job.CountsOut), options);
        }
    } catch (const std::bad_alloc&) {
        // Memory that ran out outside the run itself (the run says so itself).
        error = job.File + ": out of memory";
    } catch (const std::exception& e) {
        // brenlow3::Error derives from std::exception; its text already names
        // the file, the cell and the cell text (and, for a run whose time
        // was up, its limit).
        error = e.what();
    } catch (...) {
        error = "unknown failure";
    }
    RunRecord record = CaptureSolver(job.File, solver);
    record.Error = std::move(error);
    return record;
}

}  // namespace brenlow3_cli

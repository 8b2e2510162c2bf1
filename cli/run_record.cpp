#include "run_record.hpp"

#include <new>

#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <sstream>
#include <stop_token>
#include <thread>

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

namespace {

// Cancels a run once its time is up, from a thread of its own that ends with
// the run, or as soon as `stop` is asked to stop.
class Deadline {
public:
    Deadline(std::optional<double> seconds, const std::stop_token& stop, brenlow3::Solver& solver)
        : onStop_(stop, [this] { source_.request_stop(); }) {
        solver.Cancellation(source_.get_token());
        // A limit beyond some thirty years is never reached; the clock's
        // arithmetic would overflow on it, so it is not armed at all.
        constexpr double kLongestArmed = 1e9;
        if (!seconds || !(*seconds <= kLongestArmed)) {
            return;
        }
        const auto limit = std::chrono::duration<double>(*seconds);
        timer_ = std::jthread([this, limit](std::stop_token runEnded) {
            std::mutex mutex;
            std::condition_variable_any wake;
            std::unique_lock lock(mutex);
            if (!wake.wait_for(lock, runEnded, limit, [] { return false; }) &&
                !runEnded.stop_requested()) {
                source_.request_stop();
            }
        });
    }
private:
    std::stop_source source_;
    std::stop_callback<std::function<void()>> onStop_;
    std::jthread timer_;  // stopped and joined first when the deadline goes
};

}  // namespace

RunRecord SolveOne(const std::string& file, const std::string& boardOut,
                   const std::string& countsOut, bool validate, std::optional<double> timeLimit,
                   const std::stop_token& stop, const std::optional<std::string>& marksOut,
                   brenlow3::RunProgress* progress) {
    brenlow3::Solver solver;
    solver.Progress(progress);
    std::optional<std::string> error;
    Deadline deadline(timeLimit, stop, solver);
    try {
        if (marksOut) {
            brenlow3::SolveBoardWithMarks(solver, BoardSourceOf(file), OutputFileOf(boardOut),
                                          OutputFileOf(countsOut), OutputFileOf(*marksOut), validate);
        } else {
            solver.SolveBoard(BoardSourceOf(file), OutputFileOf(boardOut), OutputFileOf(countsOut),
                              validate);
        }
    } catch (const brenlow3::CancelledError& e) {
        std::ostringstream text;
        text << e.what();
        if (timeLimit && !stop.stop_requested()) text << ": its time limit of " << *timeLimit << " s was up";
        error = text.str();
    } catch (const std::bad_alloc&) {
        // Memory that ran out outside the run itself (the run says so itself).
        error = file + ": out of memory";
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

// SolveBoardWithMarks: SolveBoard's run, its two files written at the same
// points, with the marks board of the run written after the solved board.
#include "board/board_file_io.hpp"
#include "brenlow3/solve.hpp"
#include "brenlow3/solver.hpp"
#include "solver/run_marks.hpp"
#include "solver/solve_run.hpp"

namespace brenlow3 {

namespace {

using detail::MarkRecorder;
using detail::SolveRun;

// SolveBoard's two files, and the marks board after the solved board.
class FileOutputsWithMarks final : public detail::RunOutputs {
public:
    // Keeps references only, so the three files and the token must outlive this object.
    FileOutputsWithMarks(const OutputFile& board, const OutputFile& counts, const OutputFile& marks,
                         bool validate, const std::stop_token& cancel)
        : board_(board), counts_(counts), marksFile_(marks), cancel_(cancel), marks_(validate) {}

    void Loaded(const SolveRun& run) override { marks_.Loaded(run); }
    void FirstPassDone(const SolveRun& run) override { marks_.FirstPassDone(run); }
    void FirstListing(const SolveRun& run) override {
        run.SaveProbBoard(counts_);
        // The flag is true when the first listing found a key point. It relies on keepLastListing
        // being set, as LastListing would otherwise stay empty.
        marks_.FirstListing(run, !run.LastListing().empty());
    }
    void Finished(const SolveRun& run) override {
        // The solved board goes first: when writing it throws, the marks file is not written. The
        // counts file was written at the first listing, so it stays even when the search fails
        // later.
        run.SaveBoard(board_);
        marksFile_.Write(MarksBoard(marks_.Marks(run.Board())).ToCsv(), cancel_);
    }

private:
    const OutputFile& board_;
    const OutputFile& counts_;
    const OutputFile& marksFile_;
    const std::stop_token& cancel_;
    MarkRecorder marks_;
};

}  // namespace

void SolveBoardWithMarks(Solver& solver, const BoardSource& in, const OutputFile& board,
                         const OutputFile& counts, const OutputFile& marks, const SolveOptions& options) {
    detail::RunSettings settings = detail::RunSettingsOf(options);
    settings.keepLastListing = true;
    // The marks are written under the token the run watches (held here, as
    // the outputs keep a reference to it).
    const std::stop_token cancel = settings.cancellation ? *settings.cancellation : solver.Cancellation();
    FileOutputsWithMarks outputs(board, counts, marks, options.Validate, cancel);
    SolveRun::Run(
        solver, in.Name(),
        [&in] {
            return in.IsDescriptor() ? BoardFileReader(in.Descriptor(), in.Name())
                                     : BoardFileReader(in.Name());
        },
        settings, outputs);
}

}  // namespace brenlow3

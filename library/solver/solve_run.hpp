// One solve run of a Solver: the board it works on and the operations of the
// run, each under the name of the rule it carries out. The statistics are the
// Solver's own, updated as the run goes, so that a failure leaves them as the
// steps before it left them.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

#include "brenlow3/solver.hpp"
#include "common/deadline.hpp"
#include "solver/compact_board.hpp"

namespace brenlow3 {
class BoardFileReader;
}

namespace brenlow3::detail {

// The mines placed around a key point: k of its unknown neighbours, chosen in
// lexicographic order of their places among the unknowns (by direction).
struct Combination {
    std::array<std::int32_t, 8> candidates{};  // the unknown neighbours' cells, by direction
    std::int32_t candidateCount = 0;
    std::array<std::int32_t, 8> positions{};   // places 0..candidateCount-1 of the chosen ones
    std::int32_t k = 0;
    bool started = false;    // the first combination has been made
    bool exhausted = false;  // the last combination has been passed
};

// A placement tried on a copy of the cells around its key point alone
// (solver/placement_trial.cpp): whether the deduction pass after it ends on
// a contradiction, and when it does not, the changes the pass makes, in the
// order made. Unknown when the pass would reach beyond the copy.
struct PlacementTrial {
    // The copy holds the cells within this many rows and columns of the key point.
    static constexpr std::int32_t kReach = 3;
    static constexpr std::size_t kMostChanges = (2 * kReach - 1) * (2 * kReach - 1);

    enum Outcome : std::uint8_t { Unknown, Contradicted, Survives };
    Outcome outcome = Unknown;
    std::int32_t changeCount = 0;
    std::array<std::pair<std::int32_t, CellCode>, kMostChanges> changes;  // cell, its new code
};

// The cells around a key point as the board holds them, for its trials:
// their codes and the numbered cells' census, local place r * side + c.
struct AroundCopy {
    static constexpr std::int32_t kSide = 2 * PlacementTrial::kReach + 1;
    std::int32_t keyPoint = 0;
    std::int32_t stride = 0;
    std::int32_t origin = 0;  // the board cell at local place 0
    std::array<CellCode, kSide * kSide> codes;
    std::array<std::uint16_t, kSide * kSide> census;  // of the numbered cells
};

class SolveRun;

// Room for the content of an output file, kept from one output of a run to
// the next so that the second reuses the first one's memory.
class OutputBuffer {
public:
    // At least `size` bytes, their content undefined.
    char* Room(std::size_t size);
    // Takes over the memory of `bytes`, whose content is no longer needed
    // (the input file's, once loaded): memory already in use, where fresh
    // memory would cost the system a page fault a page.
    void Adopt(std::string bytes) noexcept { adopted_ = std::move(bytes); }

private:
    std::string adopted_;
    std::unique_ptr<char[]> bytes_;
    std::size_t capacity_ = 0;
};

// What a run does with what it found at the points where SolveBoard reads
// and writes its files: a run from files writes them, an in-memory run
// keeps copies.
class RunOutputs {
public:
    // The board as loaded, before any deduction.
    virtual void Loaded(const SolveRun&) {}
    // The board after the first deduction pass, before the first listing.
    virtual void FirstPassDone(const SolveRun&) {}
    // Right after the first listing: the combination counts.
    virtual void FirstListing(const SolveRun& run) = 0;
    // At the end of a run that did not fail: the solved board.
    virtual void Finished(const SolveRun& run) = 0;

protected:
    ~RunOutputs() = default;
};

struct RunSettings {
    bool validate = false;
    // Seconds the run may take from its start; none: no limit.
    std::optional<double> timeLimit;
    // Keep the key points of the latest listing (LastListing).
    bool keepLastListing = false;
    // The token that cancels the run; none: the Solver's Cancellation.
    std::optional<std::stop_token> cancellation;
};

// The settings of a run on files from the options: the search, the time
// limit, and the options' token when it can stop.
RunSettings RunSettingsOf(const SolveOptions& options);

class SolveRun {
public:
    explicit SolveRun(Solver& solver);

    // One whole solve run of `solver` on the board that `open` reads (called
    // once the totals are reset), the statistics kept in the solver.
    // Failures name `name` unless they already name a file.
    static void Run(Solver& solver, const std::string& name,
                    const std::function<BoardFileReader()>& open, const RunSettings& settings,
                    RunOutputs& outputs);

    // Reads the input file into the board and counts the totals.
    void LoadBoard(const BoardSource& source);
    void LoadBoard(const std::string& path) { LoadBoard(BoardSource(path)); }
    // The same from the reader `open` gives.
    void LoadBoard(const std::function<BoardFileReader()>& open);

    // From now on the run fails with a CancelledError once `seconds` have
    // passed (at once for none or less).
    void SetTimeLimit(double seconds);
    // Keep the key points of each listing, the latest in LastListing.
    void KeepLastListing(bool on) noexcept { keepLastListing_ = on; }
    // The key points (the cells of numbered cells) of the latest listing, when kept.
    const std::vector<std::int32_t>& LastListing() const noexcept { return lastListing_; }
    // Fails when a numbered cell's number does not fit 16 bits (the first
    // such cell in reading order, as the first pass would meet it).
    void CheckNumbers() const;
    // The deduction pass on the board as it stands.
    void ProcessQueue();
    // The key points of the board as it stands (their cells), in row-major order; appends
    // a message for every contradicted numbered cell.
    std::vector<std::int32_t> FindKeyPoints();
    // Write the two output files; a cancel of the run stops them before
    // the content is complete (the output then stays as it was).
    void SaveProbBoard(const OutputFile& target) const;
    void SaveBoard(const OutputFile& target) const;

    // The key-point search from the first listing.
    void KeyPointCycles(std::vector<std::int32_t> keyPoints);
    // The validation search from the first listing.
    void ValidateCombos(std::vector<std::int32_t> keyPoints);

    bool Contradicted() const noexcept { return !board_.Messages().empty(); }
    // Fails with a CancelledError once the run's cancellation is asked for.
    void CheckCancelled() const;
    // Brings the figures of the solver's watcher (Solver::Progress), if it
    // has one, up to date; `depth` is the validation search's current path.
    void ShowProgress(std::size_t depth = 0) const noexcept {
        if (RunProgress* const progress = solver_.progress_) {
            progress->Search(solver_.stats_.CCounter, solver_.stats_.KPCounter, solver_.stats_.KPCycles);
            progress->Validation(solver_.stats_.KPCombosValidated, solver_.stats_.KpCombosFailed,
                                 static_cast<std::int32_t>(depth));
        }
    }
    const CompactBoard& Board() const noexcept { return board_; }

private:
    // The mines the key point at `cell` still lacks (its whole-text number
    // less its mine neighbours); fails when that number cannot be read.
    std::int16_t MinesToPlace(std::int32_t cell) const;
    // The census of a key point as a fresh combination of k mines.
    Combination SurveyNeighbours(std::int32_t cell, std::int16_t k) const;
    void NextCombo(Combination& combination) const;
    void ApplyCombo(const Combination& combination);
    // Copies the cells around `keyPoint` for TryAround; false when the board
    // is not at rest (a trial then tells nothing).
    bool CopyAround(std::int32_t keyPoint, AroundCopy& copy) const;
    // What the deduction pass after `combination` at the copy's key point
    // would do, found on the copy without changing the board, into `trial`.
    void TryAround(const AroundCopy& copy, const Combination& combination, PlacementTrial& trial) const;
    // Tries the combinations of one key point; keeps the first that survives
    // the pass, or the last one tried when none does.
    void SolveKeyPoint(std::int32_t cell);
    // Examines the numbered cell at `cell` with the outcome its census gives.
    void Examine(std::int32_t cell, PassOutcome outcome);

    Solver& solver_;
    std::stop_token cancellation_;  // the Solver's unless the run's settings give one
    CompactBoard board_;
    Deadline deadline_;
    bool keepLastListing_ = false;
    std::vector<std::int32_t> lastListing_;
    mutable OutputBuffer outputBuffer_;  // what SaveProbBoard and SaveBoard format
};

}  // namespace brenlow3::detail

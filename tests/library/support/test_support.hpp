// Helpers shared by the library tests: scratch folders, files, and a view of
// a Solver's statistics that can be compared as a whole.
#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "brenlow3/brenlow3.hpp"
#include "reference_solver.hpp"

namespace brenlow3::testing {

// A fresh folder under the system's temporary folder, removed at the end.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    std::string File(const std::string& name) const { return (path_ / name).string(); }
    // Writes `content` byte for byte into `name` and gives its path.
    std::string Write(const std::string& name, const std::string& content) const;

private:
    std::filesystem::path path_;
};

std::string ReadFile(const std::filesystem::path& path);
bool Exists(const std::filesystem::path& path);

// The folder of the test data.
std::filesystem::path DataDir();

// A sized board from rows of comma-separated cell texts, as a board file
// would give them ("1,?,,M"); shorter rows are padded with "".
Board BoardOf(const std::vector<std::string>& rows);
// The rows of a board, each as its cell texts joined by ",".
std::vector<std::string> RowsOf(const Board& board);
// The entries of a message list in order; empty for no list.
std::vector<std::string> TextsOf(const std::shared_ptr<MessageList>& list);
inline std::vector<std::string> MessagesOf(const Board& board) { return TextsOf(board.Messages()); }
// A queue holding every numbered cell of `board`, row by row, as a solve
// run loads it.
Queue QueueOfNumbered(const Board& board);
// The entries of a queue, head first (without placeholder and end mark).
std::vector<BoardCoord> EntriesOf(const Queue& queue);
// The names of the files in a folder, sorted.
std::vector<std::string> FilesIn(const std::filesystem::path& folder);

}  // namespace brenlow3::testing

namespace brenlow3 {

// Coordinates print as (Y, X) in test failures.
inline void PrintTo(const BoardCoord& c, std::ostream* os) { *os << "(" << c.Y << ", " << c.X << ")"; }

// Reaches the private operations of the reference model.
struct ReferenceTestAccess {
    static Board ProcessQueue(const ReferenceSolver& s, const Queue& q, const Board& b) {
        return s.ProcessQueue(q, b);
    }
    static Census SurveyNeighbours(const ReferenceSolver& s, const Board& b, std::int32_t y, std::int32_t x,
                                   NeighbourArray& labels) {
        return s.SurveyNeighbours(b, y, x, labels);
    }
    static BoardCoord NeighbourCoord(const ReferenceSolver& s, const Board& b, std::int32_t k,
                                     std::int32_t y, std::int32_t x) {
        return s.NeighbourCoord(b, k, y, x);
    }
    static void CalcCellCombos(const ReferenceSolver& s, Board& work, Board& prob, std::int32_t y,
                               std::int32_t x) {
        s.CalcCellCombos(work, prob, y, x);
    }
    static std::string FindKeyPoints(const ReferenceSolver& s, Board& work, Board& prob) {
        return s.FindKeyPoints(work, prob);
    }
    static void NextCombo(const ReferenceSolver& s, NeighbourArray& combos, std::int16_t k) {
        s.NextCombo(combos, k);
    }
    static Board ApplyCombo(const ReferenceSolver& s, const Board& b, const NeighbourArray& combos,
                            std::int32_t y, std::int32_t x) {
        return s.ApplyCombo(b, combos, y, x);
    }
    // The board loading of a run, leaving WorkBoard, ProbBoard, WorkQueue and
    // the totals on the solver.
    static void LoadBoard(ReferenceSolver& s, const std::string& path) {
        s.LoadBoard(path, s.workBoard_, s.probBoard_);
    }
    static Board& WorkBoard(ReferenceSolver& s) { return *s.workBoard_; }
    static Board& ProbBoard(ReferenceSolver& s) { return *s.probBoard_; }
    static const Queue& WorkQueue(const ReferenceSolver& s) { return *s.workQueue_; }
    static void SaveBoard(const ReferenceSolver& s, const Board& b, const std::string& path) {
        s.SaveBoard(b, path);
    }
    static void SaveProbBoard(const ReferenceSolver& s, const Board& b, const std::string& path) {
        s.SaveProbBoard(b, path);
    }
    // The two searches need a loaded solver (WorkQueue, ProbBoard).
    static Board SolveKeyPoint(ReferenceSolver& s, const Board& b, std::int32_t y, std::int32_t x) {
        return s.SolveKeyPoint(b, y, x);
    }
    static Board ValidateCombos(ReferenceSolver& s, const Board& b, std::int32_t index,
                                const std::string& list) {
        return s.ValidateCombos(b, index, list);
    }
};

}  // namespace brenlow3

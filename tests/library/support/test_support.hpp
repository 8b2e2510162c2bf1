// Helpers shared by the library tests: scratch folders, files, and a view of
// a Solver's statistics that can be compared as a whole.
#pragma once

#include <filesystem>
#include <string>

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

}  // namespace brenlow3::testing

namespace brenlow3 {

// Reaches the private operations of the reference model.
struct ReferenceTestAccess {
    static Board ProcessQueue(const ReferenceSolver& s, const Queue& q, const Board& b) {
        return s.ProcessQueue(q, b);
    }
    static Census SurveyNeighbours(const ReferenceSolver& s, const Board& b, std::int32_t y,
                                   std::int32_t x, NeighbourArray& labels) {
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
};

}  // namespace brenlow3

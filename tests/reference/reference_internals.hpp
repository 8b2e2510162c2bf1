// Reaching the private operations of the reference model, for the tests of
// each operation and for the benchmarks that time one phase of a run.
#pragma once

#include <string>

#include "reference_solver.hpp"

namespace brenlow3 {

// Reaches the private operations of the reference model.
struct ReferenceInternals {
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

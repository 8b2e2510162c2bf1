// Exact counting of the placements of one independent part of a component:
// its variables are groups (a count of mines each, weighted by the number
// of ways to spread them over the group's cells), its constraints sums.
#pragma once

#include <gmpxx.h>

#include <cstdint>
#include <stdexcept>
#include <vector>

#include "constraint_graph.hpp"

namespace brenlow3::probability {

// Counts by number of mines: coef[k] counts the placements with offset + k
// mines. Without tallies a count has one coefficient, at offset 0.
struct MinePoly {
    std::int32_t offset = 0;
    std::vector<mpz_class> coef;

    bool Empty() const noexcept { return coef.empty(); }
};

enum class Tally {
    Total,    // one number: every placement, whatever its mines
    ByMines,  // a count for every number of mines
};

struct PartCounts {
    MinePoly total;               // the placements of the part's cells; empty: none
    std::vector<MinePoly> mined;  // per variable: the placements with one given cell of it a mine
};

// How the part was counted, for benchmarks and tests.
struct CountInfo {
    bool backtracked = false;
    bool big = false;              // its counts may need more than one 64-bit limb
    std::int32_t width = 0;        // most constraints open at once in the sweep
    std::int64_t maxStates = 0;    // most states at one step of the sweep
};

// A part too entangled to sweep: more constraints open at once than a state
// key holds, or more states than memory allows.
class TooWideError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Picks the method: backtracking over small parts, the sweep otherwise.
PartCounts CountPart(const SubProblem& part, Tally tally, CountInfo* info = nullptr);

// The two methods themselves (the tests hold them against each other).
PartCounts CountBySweep(const SubProblem& part, Tally tally, CountInfo* info = nullptr);
PartCounts CountByBacktracking(const SubProblem& part, Tally tally);

// The sweep order: every variable once. Exposed for tests.
std::vector<std::int32_t> SweepOrder(const SubProblem& part);

}  // namespace brenlow3::probability

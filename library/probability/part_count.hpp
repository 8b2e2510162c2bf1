// Exact counting of the placements of one independent part of a component:
// its variables are groups (a count of mines each, weighted by the number
// of ways to spread them over the group's cells), its constraints sums.
#pragma once

#include <gmpxx.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "brenlow3/errors.hpp"
#include "constraint_graph.hpp"
#include "work_guard.hpp"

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

// A part too entangled to count exactly: in every order tried, more
// constraints are open at once than a state key holds, or the sweep would
// pass more states than it may. A CapacityError to the caller.
class TooWideError : public CapacityError {
public:
    TooWideError(std::string detail, std::int32_t width, bool tooManyStates)
        : CapacityError(std::move(detail)), width_(width), tooManyStates_(tooManyStates) {}
    // The fewest constraints open at once in any order tried.
    std::int32_t Width() const noexcept { return width_; }
    // True when an order keeps few enough open but passes too many states.
    bool TooManyStates() const noexcept { return tooManyStates_; }

private:
    std::int32_t width_;
    bool tooManyStates_;
};

// The limits of the sweep: constraints open at once (4 bits each in a
// 128-bit key), states at one step, and states passed in all.
inline constexpr std::int32_t kMaxOpenConstraints = 32;
inline constexpr std::int64_t kMaxStatesAtOnce = std::int64_t{1} << 22;
inline constexpr std::int64_t kMaxStatesInAll = std::int64_t{1} << 26;

// Picks the method: backtracking over small parts, the sweep otherwise.
// `guard` (none: no limits) is ticked all along and charged for the tables.
PartCounts CountPart(const SubProblem& part, Tally tally, CountInfo* info = nullptr, WorkGuard* guard = nullptr);

// The fewest and most mines among a part's placements, found before its
// counts by mine number: `placed` false when it has none.
struct PartRange {
    bool placed = false;
    std::int32_t fewest = 0;
    std::int32_t most = 0;
    std::vector<std::int32_t> order;   // the sweep's order, kept for the count
    std::optional<PartCounts> counts;  // a small part's, counted outright
};

// The range of CountPart(part, Tally::ByMines, ...): its counts' first and
// last mine numbers, by the same method along the same order, with the
// fewest and most mines of each state instead of its counts. `info` is
// filled as CountPart fills it; the same failures.
PartRange RangeOfPart(const SubProblem& part, CountInfo* info = nullptr, WorkGuard* guard = nullptr);

// CountPart(part, tally, ...) after RangeOfPart(part, ...) gave `range`:
// along the order it chose, without choosing again.
PartCounts CountPartAfterRange(const SubProblem& part, PartRange range, Tally tally, CountInfo* info = nullptr,
                               WorkGuard* guard = nullptr);

// The two methods themselves (the tests hold them against each other).
PartCounts CountBySweep(const SubProblem& part, Tally tally, CountInfo* info = nullptr, WorkGuard* guard = nullptr);
PartCounts CountByBacktracking(const SubProblem& part, Tally tally, WorkGuard* guard = nullptr);

// The sweep order: every variable once. Exposed for tests. Fails with a
// TooWideError when no order it tries keeps within the sweep's limits
// (`maxStatesInAll` lower than kMaxStatesInAll for the tests).
std::vector<std::int32_t> SweepOrder(const SubProblem& part, WorkGuard* guard = nullptr,
                                     std::int64_t maxStatesInAll = kMaxStatesInAll);


}  // namespace brenlow3::probability

// Exact mine probabilities for every unknown cell of a board.
//
// A placement puts a mine or no mine on every "?" cell. It is consistent when
// every numbered cell has exactly its number of mines among its neighbours
// (the number read as the deduction pass reads it: the leading number of the
// text, rounded halves to even), counting "M" cells as mines and "N", blank
// and numbered cells as free. Without a mine total every consistent placement
// counts once; with a mine total T only the consistent placements with T
// mines on the whole board, "M" cells included, count. The probability of a
// cell is the share of the counted placements that put a mine on it.
//
// The counts are exact (GMP integers) and every probability is the exact
// fraction of two of them. A board without any counted placement is not a
// failure: the result says so and names the cause.
#pragma once

#include <gmpxx.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "brenlow3/cell_position.hpp"

namespace brenlow3 {

class Board;
class BoardTexts;
namespace probability {
class ResultBuilder;
struct TotalModel;
}

struct ProbabilityOptions {
    // The number of mines on the whole board, "M" cells included; none: every
    // consistent placement counts, whatever its number of mines.
    std::optional<std::int64_t> MineTotal;
    // Seconds the count may take; none: no limit. A count still going when
    // the time is up ends with a CancelledError.
    std::optional<double> TimeLimit;
    // Bytes the count may hold at once; none: no budget. A count that would
    // need more ends with a MemoryError.
    std::optional<std::uint64_t> MemoryBudget;
    // A count whose token is asked to stop ends with a CancelledError.
    std::stop_token Cancellation;
};

// Why a board has no counted placement.
enum class Inconsistency {
    None,           // the board has counted placements
    Numbers,        // the numbered cells of Conflict() admit no placement at all
    MineTotal,      // placements exist, but none has the mine total asked for
};

// What the engine met on the way, for benchmarks and the curious.
struct ProbabilityStatistics {
    std::int64_t groups = 0;        // groups of "?" cells with the same numbered neighbours
    std::int64_t components = 0;    // independent sets of constraints
    std::int64_t settledGroups = 0; // groups whose mine count the bounds alone fix
    std::int64_t parts = 0;         // what is left to count, in independent parts
    std::int64_t backtracked = 0;   // parts counted by plain backtracking (the small ones)
    std::int64_t bigParts = 0;      // parts of 64 cells or more (counts beyond one 64-bit limb)
    std::int32_t maxWidth = 0;      // most constraints open at once in a sweep
    std::int64_t maxStates = 0;     // most states at one step of a sweep
    std::int64_t largestPart = 0;   // groups in the largest part
};

class MineProbabilities {
public:
    // No cells: Rows() and Columns() are 0, consistent, no placement counted.
    MineProbabilities() = default;
    MineProbabilities(const MineProbabilities&) = default;
    MineProbabilities& operator=(const MineProbabilities&) = default;
    // A result moved from is as a new one (0x0): every cell is outside it.
    MineProbabilities(MineProbabilities&& other) noexcept;
    MineProbabilities& operator=(MineProbabilities&& other) noexcept;
    ~MineProbabilities() = default;

    std::int32_t Rows() const noexcept { return rows_; }
    std::int32_t Columns() const noexcept { return columns_; }

    bool Consistent() const noexcept { return inconsistency_ == Inconsistency::None; }
    Inconsistency Cause() const noexcept { return inconsistency_; }
    // One line for a person: why nothing counts (empty when consistent).
    const std::string& Reason() const noexcept { return reason_; }
    // Numbers: the numbered cells of one connected group of constraints (the
    // first in reading order) that no placement satisfies; empty otherwise.
    const std::vector<CellPosition>& Conflict() const noexcept { return conflict_; }

    // The exact number of counted placements (0 when inconsistent).
    const mpz_class& Placements() const noexcept { return placements_; }

    // True for the "?" cells, the cells that have a probability.
    bool IsUnknown(std::int32_t row, std::int32_t column) const;
    // For a "?" cell of a consistent board: the exact probability as a
    // reduced fraction, the double nearest to it, and the decimal text with
    // `digits` digits after the point. The text is rounded to nearest (halves
    // to even), except that a probability that is not exactly 0 never reads
    // as 0.000... and one that is not exactly 1 never reads as 1.000...
    // On a large board with a mine total most cells' exact fraction is made
    // when Exact asks for it (the cell's part counted against every other:
    // up to seconds on a million cells); the double and the six-digit text
    // are always at hand, other digits nearly always.
    mpq_class Exact(std::int32_t row, std::int32_t column) const;
    double Probability(std::int32_t row, std::int32_t column) const;
    std::string Decimal(std::int32_t row, std::int32_t column, int digits = 6) const;

    // The cells of a class share one probability: ShareCount() classes, and
    // ShareIndex() says which one a "?" cell of a consistent board has (two
    // cells of one index have the same probability); -1 for every other
    // cell. A view of a large board keeps an index a cell and reads each
    // class's figures once.
    std::int32_t ShareCount() const noexcept { return static_cast<std::int32_t>(shares_.size()); }
    std::int32_t ShareIndex(std::int32_t row, std::int32_t column) const;
    // The exact fraction of every class (by ShareIndex), made at once; on a
    // large board with a mine total, where Exact makes a cell's fraction
    // when asked (counting its part against all the others), far cheaper
    // than asking Exact of every class. Empty when inconsistent.
    std::vector<mpq_class> ShareFractions() const;

    // The "?" cells whose probability is exactly 0 (safe) or exactly 1 (mine),
    // in reading order; both empty when inconsistent.
    std::vector<CellPosition> SafeCells() const;
    std::vector<CellPosition> MineCells() const;

    const ProbabilityStatistics& Statistics() const noexcept { return statistics_; }

private:
    friend class probability::ResultBuilder;

    // Every "?" cell refers to a share: a probability that a class of cells
    // have in common, numerator over one of the denominators. On a large
    // board with a mine total most shares are bounded instead: no fraction
    // is held, but the nearest double, the six-decimal text and two doubles
    // around the exact value, which part of the total's model (and which of
    // its variables) it is, whose exact fraction is made when asked for.
    struct Share {
        mpz_class numerator;
        std::int32_t denominator = 0;  // kBounded: a bounded share
        double nearest = 0.0;
        double low = 0.0;
        double high = 0.0;
        std::array<char, 8> text{};
        std::int32_t part = -1;
        std::int32_t variable = -1;
    };
    static constexpr std::int32_t kBounded = -1;
    static constexpr std::int32_t kNotUnknown = -1;  // shareOf_ of a cell that is not "?"
    static constexpr std::int32_t kNoShare = -2;     // shareOf_ of a "?" of an inconsistent board

    std::size_t Index(std::int32_t row, std::int32_t column) const;
    // The share of a "?" cell of a consistent board; std::out_of_range otherwise.
    const Share& ShareOf(std::int32_t row, std::int32_t column) const;
    // The exact fraction of a share (of a bounded one, made now).
    mpq_class ExactOf(const Share& share) const;
    // The "?" cells whose probability is exactly 0 (`one` false) or 1.
    std::vector<CellPosition> CertainCells(bool one) const;
    // Takes everything `other` holds and leaves it as a new result.
    void TakeFrom(MineProbabilities& other) noexcept;

    std::int32_t rows_ = 0;
    std::int32_t columns_ = 0;
    Inconsistency inconsistency_ = Inconsistency::None;
    std::string reason_;
    std::vector<CellPosition> conflict_;
    mpz_class placements_;
    std::vector<std::int32_t> shareOf_;  // per cell, row-major
    std::vector<Share> shares_;
    std::vector<mpz_class> denominators_;
    // What the exact fractions of bounded shares are made from.
    std::shared_ptr<const probability::TotalModel> model_;
    ProbabilityStatistics statistics_;
};

// The probabilities of a board. Reads every numbered cell's number; a number
// outside -32768..32767 is an OverflowError naming the cell (1-based).
// A negative number, or one above the cell's neighbours, simply admits no
// placement. A mine total below the "M" cells, or above the "M" and "?"
// cells together, admits none either (Cause() MineTotal). A total that no
// board of this size can hold, below 0 or above rows x columns, is an
// ArgumentError ("the mine total 5 is more than the board's 4 cells", "the
// mine total -1 is negative"), before any work.
// Other failures: a CapacityError for numbers that form a part too wide to
// count exactly (the text names a few of its cells and the width found), a
// CancelledError once options.Cancellation asks to stop or the time limit is
// up, a MemoryError at the memory budget or when memory runs out.
[[nodiscard]] MineProbabilities ComputeMineProbabilities(const Board& board,
                                                         const ProbabilityOptions& options = {});

// Same for the compact texts of a board file (ReadBoardTexts): the engine
// reads them in place, a few bytes a cell.
[[nodiscard]] MineProbabilities ComputeMineProbabilities(const BoardTexts& board,
                                                         const ProbabilityOptions& options = {});

// The result of Probabilities: the probabilities of every cell of a board.
using ProbabilityResult = MineProbabilities;

// The probabilities of a board in memory: ComputeMineProbabilities(board,
// options), beside the in-memory solve (Solve in brenlow3/solve.hpp). The
// options carry the mine total, the time limit, the memory budget and the
// stop token; the result and the failures are ComputeMineProbabilities's.
[[nodiscard]] ProbabilityResult Probabilities(const Board& board, const ProbabilityOptions& options = {});

// Same for a board file, read as a solve run reads it, with the limits of a
// run; failures (FileError, OverflowError, CapacityError, MemoryError for
// memory that ran out) name the file.
[[nodiscard]] MineProbabilities ComputeMineProbabilities(const std::string& path,
                                                         const ProbabilityOptions& options = {});

}  // namespace brenlow3

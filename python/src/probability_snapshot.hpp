// ProbabilitySnapshot: the answers of a MineProbabilities held as plain
// values, which a pickled ProbabilityResult carries and is made again from.
// It answers the reads the module makes of a result, with the same values.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <gmpxx.h>

#include "brenlow3/probability.hpp"

namespace brenlow3_python {

class ProbabilitySnapshot {
public:
    struct Share {
        mpq_class exact;
        double nearest = 0.0;
    };
    static constexpr std::int32_t kNotUnknown = -1;

    ProbabilitySnapshot() = default;

    // The answers of `result`: every unknown cell's share, one a probability.
    explicit ProbabilitySnapshot(const brenlow3::MineProbabilities& result)
        : rows_(result.Rows()), columns_(result.Columns()), consistent_(result.Consistent()),
          reason_(result.Reason()), conflict_(result.Conflict()), placements_(result.Placements()),
          shareOf_(static_cast<std::size_t>(rows_) * static_cast<std::size_t>(columns_), kNotUnknown) {
        std::map<mpq_class, std::int32_t> known;
        // Every class's fraction at once (a large board with a mine total
        // makes each cell's only when asked).
        const std::vector<mpq_class> fractions = result.ShareFractions();
        for (std::int32_t y = 0; y < rows_; ++y) {
            for (std::int32_t x = 0; x < columns_; ++x) {
                if (!result.IsUnknown(y, x)) continue;
                std::int32_t share = static_cast<std::int32_t>(shares_.size());
                if (consistent_) {
                    mpq_class exact = fractions[static_cast<std::size_t>(result.ShareIndex(y, x))];
                    const auto [at, added] = known.emplace(exact, share);
                    if (added) {
                        shares_.push_back({std::move(exact), result.Probability(y, x)});
                    } else {
                        share = at->second;
                    }
                } else {
                    share = 0;  // an inconsistent board's "?" cells have no share
                }
                shareOf_[Index(y, x)] = share;
            }
        }
    }

    // Made from the parts a pickle holds (see the accessors below).
    ProbabilitySnapshot(std::int32_t rows, std::int32_t columns, bool consistent, std::string reason,
                        std::vector<brenlow3::CellPosition> conflict, mpz_class placements,
                        std::vector<std::int32_t> shareOf, std::vector<Share> shares)
        : rows_(rows), columns_(columns), consistent_(consistent), reason_(std::move(reason)),
          conflict_(std::move(conflict)), placements_(std::move(placements)), shareOf_(std::move(shareOf)),
          shares_(std::move(shares)) {}

    std::int32_t Rows() const noexcept { return rows_; }
    std::int32_t Columns() const noexcept { return columns_; }
    bool Consistent() const noexcept { return consistent_; }
    const std::string& Reason() const noexcept { return reason_; }
    const std::vector<brenlow3::CellPosition>& Conflict() const noexcept { return conflict_; }
    const mpz_class& Placements() const noexcept { return placements_; }
    const std::vector<std::int32_t>& ShareOf() const noexcept { return shareOf_; }
    const std::vector<Share>& Shares() const noexcept { return shares_; }

    // The reads of MineProbabilities, for cells inside the board (the
    // module checks that first) and, for the last two, unknown cells of a
    // consistent board.
    bool IsUnknown(std::int32_t row, std::int32_t column) const { return shareOf_[Index(row, column)] != kNotUnknown; }
    mpq_class Exact(std::int32_t row, std::int32_t column) const { return shares_[ShareIndex(row, column)].exact; }
    double Probability(std::int32_t row, std::int32_t column) const { return shares_[ShareIndex(row, column)].nearest; }
    std::vector<brenlow3::CellPosition> SafeCells() const { return Certain(0); }
    std::vector<brenlow3::CellPosition> MineCells() const { return Certain(1); }

private:
    std::size_t Index(std::int32_t row, std::int32_t column) const {
        return static_cast<std::size_t>(row) * static_cast<std::size_t>(columns_) + static_cast<std::size_t>(column);
    }

    std::size_t ShareIndex(std::int32_t row, std::int32_t column) const {
        return static_cast<std::size_t>(shareOf_[Index(row, column)]);
    }

    std::vector<brenlow3::CellPosition> Certain(int value) const {
        std::vector<brenlow3::CellPosition> out;
        if (!consistent_) return out;
        for (std::int32_t y = 0; y < rows_; ++y) {
            for (std::int32_t x = 0; x < columns_; ++x) {
                if (IsUnknown(y, x) && Exact(y, x) == value) out.push_back({y, x});
            }
        }
        return out;
    }

    std::int32_t rows_ = 0;
    std::int32_t columns_ = 0;
    bool consistent_ = true;
    std::string reason_;
    std::vector<brenlow3::CellPosition> conflict_;
    mpz_class placements_;
    std::vector<std::int32_t> shareOf_;  // per cell, row-major: an index into shares_, or kNotUnknown
    std::vector<Share> shares_;
};

}  // namespace brenlow3_python

// Listing the key points: the numbered cells whose combination count is the
// largest of the board (above 0), in reading order. Every contradicted
// numbered cell adds its message, in reading order, at every listing. The
// counts are kept per cell as the board changes, so a listing only sorts the
// cells of the largest count and of the contradicted ones.
#include <algorithm>

#include "solver/combination_rules.hpp"
#include "solver/solve_run.hpp"

namespace brenlow3::detail {

std::vector<std::int32_t> SolveRun::FindKeyPoints() {
    board_.UpdateListing();
    std::vector<std::int32_t> contradicted = board_.Members(kContradicted);
    std::sort(contradicted.begin(), contradicted.end());
    for (const std::int32_t cell : contradicted) {
        board_.WriteMessage(cell, ListingReason(ClassNumber(board_.ClassOf(cell)), board_.Mines(cell),
                                                board_.Unknowns(cell), board_.Valid(cell)));
    }
    for (std::uint8_t count = 70; count >= 1; --count) {
        const std::vector<std::int32_t>& members = board_.Members(count);
        if (!members.empty()) {
            std::vector<std::int32_t> keyPoints = members;
            std::sort(keyPoints.begin(), keyPoints.end());
            if (keepLastListing_) {
                lastListing_ = keyPoints;
            }
            return keyPoints;
        }
    }
    if (keepLastListing_) {
        lastListing_.clear();
    }
    return {};
}

}  // namespace brenlow3::detail

// Which of the safest cells the look ahead takes. The candidates most likely
// to make progress (that chance times the chance of being safe) go first;
// but a cell safer than all of them and unlikely to make progress can still
// survive two moves best, so the few safest cells of all are taken too, in
// place of the last of the others.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace brenlow3::play {

// Leaves in the first `looked` places of `candidates` the `looked` best by
// `before`, best first, but with the `safest` cells of lowest probability
// among them (those within `same` of each other ordered by `before`), each
// put in place of the last of the others; `scratch` is work space. The
// elements have a `cell` and a `probability`.
template <class Candidate, class Before>
void ChooseLookedAt(std::vector<Candidate>& candidates, std::size_t looked, std::size_t safest, double same,
                    const Before& before, std::vector<Candidate>& scratch) {
    std::partial_sort(candidates.begin(), candidates.begin() + static_cast<std::ptrdiff_t>(looked), candidates.end(),
                      before);
    const std::size_t count = std::min(safest, looked);
    if (count == 0 || looked >= candidates.size()) return;
    scratch = candidates;
    std::partial_sort(scratch.begin(), scratch.begin() + static_cast<std::ptrdiff_t>(count), scratch.end(),
                      [&](const Candidate& a, const Candidate& b) {
                          if (std::abs(a.probability - b.probability) > same) return a.probability < b.probability;
                          return before(a, b);
                      });
    auto isSafest = [&](const Candidate& candidate) {
        for (std::size_t k = 0; k < count; ++k)
            if (scratch[k].cell == candidate.cell) return true;
        return false;
    };
    std::size_t slot = looked;  // the others are replaced from the last one up
    for (std::size_t i = looked; i < candidates.size(); ++i) {
        if (!isSafest(candidates[i])) continue;
        while (slot > 0 && isSafest(candidates[slot - 1])) --slot;
        if (slot == 0) break;
        std::swap(candidates[i], candidates[--slot]);
    }
}

}  // namespace brenlow3::play

/*
 * Scores opening one cell by pairing the chance of each mine count around it with whether that
 * count would prove another cell safe. Of first gathers the unknown neighbours into around_;
 * ProvingMask then turns the open numbers nearby into one bit per count, and Distribution turns
 * the frontier's probabilities into one chance per count. The score is the sum of the chances
 * whose bit is set. Both helpers depend on the gathered neighbours, so that step comes first. The
 * results stay in the object until the next call of Of, and Determined reads them from there.
 */
#include "progress_chance.hpp"

#include <algorithm>
#include <cstdlib>

#include "probability/group_ways.hpp"

namespace brenlow3::play {
namespace {

template <class T>
std::size_t At(T index) {
    // A negative index would wrap to a huge one, so callers rule out -1 before they get here.
    return static_cast<std::size_t>(index);
}

// C(n, k) for a group's sizes, as a double for the shares below.
double Ways(std::int32_t n, std::int32_t k) {
    return static_cast<double>(probability::kGroupWays[At(n)][At(k)]);
}

bool Adjacent(std::int32_t a, std::int32_t b, std::int32_t columns) {
    // Rows and columns are compared apart so that a row's end does not touch the next row's start:
    // with 9 columns, cells 8 and 9 lie in columns 8 and 0 and are not adjacent.
    return a != b && std::abs(a / columns - b / columns) <= 1 && std::abs(a % columns - b % columns) <= 1;
}

// dist (length n + 1) convolved with one cell that is a mine with chance p.
void AddCell(std::array<double, 9>& dist, std::int32_t& n, double p) {
    // Runs downwards because entry j needs the old entry j - 1. From {1} with p = 0.25 it gives
    // {0.75, 0.25}. At most eight cells fit the nine entries.
    for (std::int32_t j = n + 1; j >= 0; --j)
        dist[At(j)] = (j <= n ? dist[At(j)] * (1.0 - p) : 0.0) + (j > 0 ? dist[At(j - 1)] * p : 0.0);
    ++n;
}

}  // namespace

double ProgressChance::Of(std::int32_t cell, const PositionKnowledge& knowledge,
                          const FrontierProbabilities& probabilities) {
    aroundCount_ = 0;
    knowledge.ForEachNeighbour(cell, [&](std::int32_t other) {
        if (knowledge.State(other) == Knowledge::Unknown) around_[At(aroundCount_++)] = other;
    });
    numbers_.fill(0.0);
    proving_ = 0;
    // Returns before ProvingMask, which sets bit 0 unconditionally and would claim a proof with no
    // neighbour left to prove safe.
    if (aroundCount_ == 0) {
        numbers_[0] = 1.0;
        return 0.0;
    }
    proving_ = ProvingMask(cell, knowledge);
    Distribution(cell, probabilities);
    double chance = 0.0;
    for (std::int32_t j = 0; j <= aroundCount_; ++j)
        if (proving_ & (1u << j)) chance += numbers_[At(j)];
    return std::clamp(chance, 0.0, 1.0);
}

bool ProgressChance::Determined() const noexcept {
    int possible = 0;
    // The small threshold keeps rounding residue from counting as a second possible number.
    for (const double chance : numbers_)
        if (chance > 1e-9) ++possible;
    return possible == 1;
}

std::uint32_t ProgressChance::ProvingMask(std::int32_t cell, const PositionKnowledge& knowledge) const {
    std::uint32_t mask = 1;  // no mine around: every unknown neighbour is safe
    const std::int32_t columns = knowledge.Columns();
    const std::int32_t row = cell / columns;
    const std::int32_t column = cell % columns;
    // The open numbers within two cells, each beside the cell's own number.
    for (std::int32_t r = std::max(row - 2, 0); r <= std::min(row + 2, knowledge.Rows() - 1); ++r) {
        for (std::int32_t c = std::max(column - 2, 0); c <= std::min(column + 2, columns - 1); ++c) {
            const std::int32_t open = r * columns + c;
            if (knowledge.State(open) != Knowledge::Open || knowledge.UnknownAround(open) == 0) continue;
            std::int32_t shared = 0;
            std::int32_t outside = 0;  // the open number's unknown cells off this cell's neighbours
            knowledge.ForEachNeighbour(open, [&](std::int32_t other) {
                // The cell is taken to be safe, so it can hold none of the open number's missing
                // mines.
                if (knowledge.State(other) != Knowledge::Unknown || other == cell) return;
                if (Adjacent(other, cell, columns))
                    ++shared;
                else
                    ++outside;
            });
            if (shared == 0) continue;
            const std::int32_t missing = knowledge.MissingMines(open);
            const std::int32_t own = aroundCount_ - shared;  // this cell's unknown cells off the other's
            for (std::int32_t j = 0; j <= aroundCount_; ++j) {
                // t mines on the shared cells, j - t on own, missing - t on outside.
                const std::int32_t low = std::max({0, j - own, missing - outside});
                const std::int32_t high = std::min({shared, j, missing});
                if (low > high) continue;  // j cannot show
                // t never exceeds j or missing, so a lower limit equal to one of them fixes t
                // there and leaves no mine for own or outside. With shared 2, own 1, outside 0 and
                // missing 1, j = 1 gives low = 1 = j, so the own cell is safe; j = 2 gives low = 1
                // and proves nothing.
                if ((own > 0 && low == j) || (outside > 0 && low == missing)) mask |= 1u << j;
            }
        }
    }
    return mask;
}

void ProgressChance::Distribution(std::int32_t cell,
                                  const FrontierProbabilities& probabilities) {
    // The component whose assignments give the joint chances: the cell's own,
    // or for a cell off the frontier the one of its first frontier neighbour.
    auto usable = [&](std::int32_t g) {
        if (g < 0) return -1;
        const std::int32_t c = probabilities.Groups()[At(g)].Component;
        const FrontierComponent& record = probabilities.Components()[At(c)];
        return record.Method == CountMethod::Enumerated && record.LeavesKept && record.LeafCount > 0 ? c : -1;
    };
    const std::int32_t group = probabilities.GroupOf(cell);
    std::int32_t component = usable(group);
    // Only a cell without a group borrows a neighbour's component; one whose own component is not
    // usable falls through to independent neighbours.
    if (group < 0)
        for (std::int32_t i = 0; i < aroundCount_ && component < 0; ++i)
            component = usable(probabilities.GroupOf(around_[At(i)]));
    std::int32_t counted = 0;
    numbers_.fill(0.0);
    numbers_[0] = 1.0;
    if (component < 0) {
        for (std::int32_t i = 0; i < aroundCount_; ++i)
            AddCell(numbers_, counted, probabilities.Probability(around_[At(i)]));
        return;
    }

    // The neighbours inside the component, by group (local to the component).
    const FrontierComponent& record = probabilities.Components()[At(component)];
    std::array<std::int32_t, 8> groups{};
    std::array<std::int32_t, 8> inGroup{};
    std::int32_t groupCount = 0;
    std::int32_t inside = 0;
    std::array<double, 9> outside{};
    outside[0] = 1.0;
    std::int32_t outsideCount = 0;
    for (std::int32_t i = 0; i < aroundCount_; ++i) {
        const std::int32_t other = probabilities.GroupOf(around_[At(i)]);
        if (other < 0 || probabilities.Groups()[At(other)].Component != component) {
            AddCell(outside, outsideCount, probabilities.Probability(around_[At(i)]));
            continue;
        }
        // Leaves index groups from the start of their component, while Groups() takes the global
        // index.
        const std::int32_t local = other - record.GroupBegin;
        std::int32_t slot = 0;
        while (slot < groupCount && groups[At(slot)] != local) ++slot;
        if (slot == groupCount) {
            groups[At(groupCount)] = local;
            inGroup[At(groupCount++)] = 0;
        }
        ++inGroup[At(slot)];
        ++inside;
    }
    // The cell's own group (none off the frontier): the cell is safe in it.
    const std::int32_t ownLocal = group >= 0 ? group - record.GroupBegin : -1;
    // Off the frontier, size 1 with 0 mines makes the safety factor below exactly 1.
    const std::int32_t ownSize = group >= 0 ? probabilities.Groups()[At(group)].Size : 1;
    std::array<double, 9> total{};
    std::array<double, 9> leafDist{};
    std::array<double, 9> next{};
    for (std::int32_t leaf = record.LeafBegin; leaf < record.LeafBegin + record.LeafCount; ++leaf) {
        const std::int32_t ownMines = ownLocal >= 0 ? probabilities.LeafGroupMines(leaf, ownLocal) : 0;
        // The last factor is the chance that the cell is safe when its group's mines are spread
        // evenly: 2/3 for one mine in a group of three.
        double weight = probabilities.LeafWeight(leaf) *
                        probabilities.OutsideWeight(component, probabilities.LeafMines(leaf)) *
                        static_cast<double>(ownSize - ownMines) / static_cast<double>(ownSize);
        // This also drops leaves that fill the cell's own group with mines, whose count would
        // exceed the reduced group size used below.
        if (weight <= 0.0) continue;
        leafDist.fill(0.0);
        leafDist[0] = 1.0;
        std::int32_t span = 0;
        for (std::int32_t s = 0; s < groupCount; ++s) {
            const std::int32_t local = groups[At(s)];
            const std::int32_t size = probabilities.Groups()[At(record.GroupBegin + local)].Size - (local == ownLocal ? 1 : 0);
            const std::int32_t mines = probabilities.LeafGroupMines(leaf, local);
            const std::int32_t taken = inGroup[At(s)];
            const double all = Ways(size, mines);
            next.fill(0.0);
            for (std::int32_t i = std::max(0, mines - (size - taken)); i <= std::min(taken, mines); ++i) {
                // The chance that i of the group's mines fall on the taken cells. For size 3, one
                // mine and 2 taken, i = 0 gets 1/3 and i = 1 gets 2/3.
                const double share = Ways(taken, i) * Ways(size - taken, mines - i) / all;
                for (std::int32_t j = 0; j <= span; ++j) next[At(j + i)] += leafDist[At(j)] * share;
            }
            span += taken;
            leafDist = next;
        }
        for (std::int32_t j = 0; j <= inside; ++j) total[At(j)] += weight * leafDist[At(j)];
    }
    double mass = 0.0;
    for (std::int32_t j = 0; j <= inside; ++j) mass += total[At(j)];
    // Without positive mass there is nothing to divide by; written as a negation, the test catches
    // NaN too. numbers_ still holds its starting {1, 0, ...}, which AddCell needs.
    if (!(mass > 0.0)) {
        for (std::int32_t i = 0; i < aroundCount_; ++i)
            AddCell(numbers_, counted, probabilities.Probability(around_[At(i)]));
        return;
    }
    // Clears the starting 1 at index 0, since the loops below add to the entries.
    numbers_.fill(0.0);
    for (std::int32_t j = 0; j <= inside; ++j)
        for (std::int32_t o = 0; o <= outsideCount && j + o <= 8; ++o) numbers_[At(j + o)] += total[At(j)] / mass * outside[At(o)];
}

}  // namespace brenlow3::play

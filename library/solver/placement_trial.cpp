// Trying a placement on a copy of the key point's neighbourhood alone.
//
// Between two placements of the key-point search the board is at rest: the
// deduction pass has nothing left to do anywhere. A placement then changes
// only the cells the pass reaches from it, and whether the pass ends on a
// contradiction does not depend on the order in which it examines them:
// every change a pass makes follows from cells already decided, so a pass
// that ends without a contradiction has made exactly the changes any other
// order would make, and a contradiction met in one order is met in every
// order. So a placement that fails can be found failing on a small copy of
// the cells around the key point, without changing the board and undoing
// the changes cell by cell; and one that survives has made on the copy the
// very changes the pass would make on the board. A trial that would reach
// beyond the copy gives no answer, and the placement is tried on the board.
#include <array>
#include <cstddef>
#include <cstring>

#include "solver/compact_board.hpp"
#include "solver/deduction_rules.hpp"
#include "solver/solve_run.hpp"

namespace brenlow3::detail {

namespace {

constexpr std::int32_t kReach = PlacementTrial::kReach;
constexpr std::int32_t kSide = 2 * kReach + 1;
constexpr std::int32_t kCells = kSide * kSide;
// At most this many numbered cells waiting to be examined at once.
constexpr std::size_t kQueue = 64;

}  // namespace

bool SolveRun::CopyAround(std::int32_t keyPoint, AroundCopy& copy) const {
    // Only from a board at rest: otherwise the pass would also work on
    // cells the placement does not reach.
    if (board_.NextActive(0) != IndexSet::kNone) {
        return false;
    }
    const std::int32_t stride = board_.Stride();
    const std::int32_t row = board_.RowOf(keyPoint);
    const std::int32_t column = keyPoint - (row + 1) * stride - 1;
    const std::int32_t top = row - kReach;
    const std::int32_t left = column - kReach;
    copy.keyPoint = keyPoint;
    copy.stride = stride;
    copy.origin = keyPoint - kReach * stride - kReach;
    // The frame's outside cells and what lies beyond it alike outside.
    const CellCode* const boardCodes = board_.Codes().data();
    const bool whollyHeld = top >= -1 && top + kSide - 1 <= board_.Rows() && left >= -1 &&
                            left + kSide - 1 <= board_.Columns();
    for (std::int32_t r = 0; r < kSide; ++r) {
        const std::int32_t y = top + r;
        if (whollyHeld) {
            // A row of the copy at once from the board's codes.
            std::memcpy(&copy.codes[static_cast<std::size_t>(r * kSide)], boardCodes + copy.origin + r * stride,
                        kSide);
            continue;
        }
        for (std::int32_t c = 0; c < kSide; ++c) {
            const std::int32_t x = left + c;
            const bool held = y >= -1 && y <= board_.Rows() && x >= -1 && x <= board_.Columns();
            copy.codes[static_cast<std::size_t>(r * kSide + c)] =
                held ? boardCodes[board_.CellAt(y, x)] : CellCode::Outside;
        }
    }
    for (std::int32_t at = 0; at < kCells; ++at) {
        if (copy.codes[static_cast<std::size_t>(at)] == CellCode::Numbered) {
            copy.census[static_cast<std::size_t>(at)] = static_cast<std::uint16_t>(
                board_.State(copy.origin + (at / kSide) * stride + at % kSide) & kCensusMask);
        }
    }
    return true;
}

void SolveRun::TryAround(const AroundCopy& copy, const Combination& combination, PlacementTrial& trial) const {
    trial.outcome = PlacementTrial::Unknown;
    trial.changeCount = 0;
    const std::int32_t keyPoint = copy.keyPoint;
    const std::int32_t stride = copy.stride;
    const std::int32_t origin = copy.origin;
    std::array<CellCode, kCells> codes = copy.codes;
    const auto interior = [](std::int32_t at) {
        const std::int32_t r = at / kSide;
        const std::int32_t c = at % kSide;
        return r > 0 && r < kSide - 1 && c > 0 && c < kSide - 1;
    };
    constexpr std::array<std::int32_t, 8> kAround = {-kSide - 1, -kSide, -kSide + 1, 1,
                                                     kSide + 1,  kSide,  kSide - 1,  -1};

    // The census of the numbered cells, kept up to date as the copy
    // changes, and those waiting to be examined.
    std::array<std::uint16_t, kCells> census = copy.census;
    std::array<std::int32_t, kQueue> waiting;
    std::size_t count = 0;
    std::array<bool, kCells> queued{};
    // A cell changes: its numbered neighbours' census with it, and they
    // wait. False when the cell is on the copy's edge (its neighbours are
    // not all in the copy), or too many wait.
    const auto change = [&](std::int32_t at, CellCode code) {
        if (!interior(at)) {
            return false;
        }
        const CellCode from = codes[static_cast<std::size_t>(at)];
        codes[static_cast<std::size_t>(at)] = code;
        trial.changes[static_cast<std::size_t>(trial.changeCount++)] = {at, code};
        // One step of the census, as the board takes it: 9 a mine, 1 an unknown.
        const int delta = 9 * ((code == CellCode::Mine) - (from == CellCode::Mine)) +
                          ((code == CellCode::Unknown) - (from == CellCode::Unknown));
        for (const std::int32_t offset : kAround) {
            const auto n = static_cast<std::size_t>(at + offset);
            if (codes[n] != CellCode::Numbered) {
                continue;
            }
            census[n] = static_cast<std::uint16_t>(census[n] + delta);
            if (!queued[n]) {
                if (count == kQueue) {
                    return false;
                }
                queued[n] = true;
                waiting[count++] = at + offset;
            }
        }
        return true;
    };

    // The mines, each a neighbour of the key point: its place from the
    // offset on the board, row by the offset's sign.
    constexpr std::int32_t kCentre = kReach * kSide + kReach;
    for (std::int32_t j = 0; j < combination.k; ++j) {
        const std::int32_t offset =
            combination.candidates[static_cast<std::size_t>(combination.positions[static_cast<std::size_t>(j)])] -
            keyPoint;
        const std::int32_t dr = offset < -1 ? -1 : offset > 1 ? 1 : 0;
        if (!change(kCentre + dr * kSide + (offset - dr * stride), CellCode::Mine)) {
            return;
        }
    }
    while (count > 0) {
        const std::int32_t at = waiting[--count];
        queued[static_cast<std::size_t>(at)] = false;
        const PassOutcome outcome = kDeductionOutcomes[census[static_cast<std::size_t>(at)]];
        switch (outcome) {
        case PassOutcome::BoardPosition:
        case PassOutcome::OtherCalcs:
        case PassOutcome::Surrounded:
            trial.outcome = PlacementTrial::Contradicted;
            return;
        case PassOutcome::UnknownsSafe:
        case PassOutcome::UnknownsMines: {
            if (!interior(at)) {
                return;  // some of its unknown neighbours may lie beyond the copy
            }
            const CellCode code = outcome == PassOutcome::UnknownsSafe ? CellCode::Blank : CellCode::Mine;
            for (const std::int32_t offset : kAround) {
                if (codes[static_cast<std::size_t>(at + offset)] == CellCode::Unknown && !change(at + offset, code)) {
                    return;
                }
            }
            break;
        }
        case PassOutcome::Undecided:
        case PassOutcome::Settled:
            break;
        }
    }
    // The placement survives: its changes as board cells.
    for (std::int32_t i = 0; i < trial.changeCount; ++i) {
        auto& [at, code] = trial.changes[static_cast<std::size_t>(i)];
        at = origin + (at / kSide) * stride + at % kSide;
    }
    trial.outcome = PlacementTrial::Survives;
}

}  // namespace brenlow3::detail

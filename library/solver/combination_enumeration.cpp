// The placements of k mines around a key point: every choice of k of its
// unknown neighbours, in lexicographic order of their places among the
// unknowns taken by direction (1 up-left, clockwise to 8 left).
#include "brenlow3/errors.hpp"
#include "solver/checked.hpp"
#include "solver/number_reading.hpp"
#include "solver/key_points.hpp"
#include "solver/solve_run.hpp"

namespace brenlow3::detail {

std::int16_t SolveRun::MinesToPlace(std::int32_t cell) const {
    try {
        switch (board_.KeyStatus(cell)) {
        case KeyNumberStatus::Ok:
            break;
        case KeyNumberStatus::NotANumber:
        case KeyNumberStatus::Overflow:
            WholeNumber16(board_.Text(cell));  // fails with the reading's own error
            break;
        }
        return CheckedSub16(board_.KeyNumber(cell), board_.Mines(cell), "mines to place");
    } catch (Error& error) {
        error.SetCell(board_.RowOf(cell) + 1, board_.ColumnOf(cell) + 1);
        throw;
    }
}

Combination SolveRun::SurveyNeighbours(std::int32_t cell, std::int16_t k) const {
    Combination combination;
    combination.k = k;
    for (std::int32_t direction = 1; direction <= 8; ++direction) {
        const std::int32_t neighbour = board_.Neighbour(cell, direction);
        if (board_.Code(neighbour) == CellCode::Unknown) {
            combination.candidates[static_cast<std::size_t>(combination.candidateCount++)] =
                neighbour;
        }
    }
    return combination;
}

void SolveRun::NextCombo(Combination& c) const {
    const std::size_t k = static_cast<std::size_t>(c.k);
    if (c.k < 1 || c.k > c.candidateCount) {
        throw SubscriptError("no combination of " + std::to_string(c.k) + " mines among " +
                             std::to_string(c.candidateCount) + " unknown cells");
    }
    if (!c.started) {
        for (std::size_t j = 0; j < k; ++j) {
            c.positions[j] = static_cast<std::int32_t>(j);
        }
        c.started = true;
        return;
    }
    // The last position below its ceiling moves up; those after it follow it.
    for (std::size_t j = k; j-- > 0;) {
        const auto ceiling = static_cast<std::int32_t>(c.candidateCount - k + j);
        if (c.positions[j] < ceiling) {
            ++c.positions[j];
            for (std::size_t i = j + 1; i < k; ++i) {
                c.positions[i] = c.positions[i - 1] + 1;
            }
            return;
        }
    }
    c.exhausted = true;
}

void SolveRun::ApplyCombo(const Combination& c) {
    for (std::int32_t j = 0; j < c.k; ++j) {
        board_.Change(c.candidates[static_cast<std::size_t>(c.positions[static_cast<std::size_t>(j)])],
                      CellCode::Mine);
    }
}

}  // namespace brenlow3::detail

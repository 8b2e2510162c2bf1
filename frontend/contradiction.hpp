// The contradiction a board view shows: the first one the solve run met
// (the cells it marked, and the first message that names one of them), else
// the count's reason when no placement of mines fits (the numbered cells it
// names). When the numbers are at fault the cells of the edit that made the
// board contradict itself are framed with them.
#pragma once

#include <QList>
#include <optional>

#include "analysis_runner.hpp"
#include "board_view_model.hpp"
#include "probability_library.hpp"

namespace interface {

std::optional<Contradiction> SolveContradiction(const AnalysisResult& result);

std::optional<Contradiction> ShownContradiction(const std::optional<Contradiction>& solve,
                                                const ProbabilityOutcome& probabilities,
                                                const QList<CellPos>& edited);

}  // namespace interface

/*
 * Boils the marks of a solve and the outcome of the probability count down to the one
 * contradiction to show. SolveContradiction's result fits the first argument of
 * ShownContradiction, where it takes precedence over the count's.
 */
#include "contradiction.hpp"

#include <algorithm>

namespace interface {

std::optional<Contradiction> SolveContradiction(const AnalysisResult& result) {
    QList<CellPos> conflict;
    const int columns = result.input.Columns();
    // The marks are one flat list: with 9 columns, index 21 becomes cell {2, 3}. Testing `columns`
    // keeps the division below from dividing by zero.
    for (std::size_t i = 0; i < result.marks.size() && columns > 0; ++i) {
        if (result.marks[i] != SolveMark::Conflict) continue;
        conflict.append({int(i / std::size_t(columns)), int(i % std::size_t(columns))});
    }
    if (conflict.isEmpty()) return std::nullopt;
    const QStringList& messages = result.report.messages;
    // The first message stands in when none names a marked cell; without messages, value(0) gives
    // an empty text instead of failing.
    QString text = messages.value(0);
    for (const QString& message : messages) {
        const QList<CellPos> named = BoardViewModel::CellsOfMessage(message);
        if (std::any_of(named.begin(), named.end(), [&](CellPos cell) { return conflict.contains(cell); })) {
            text = message;
            break;
        }
    }
    return Contradiction{text, conflict};
}

std::optional<Contradiction> ShownContradiction(const std::optional<Contradiction>& solve,
                                                const ProbabilityOutcome& probabilities,
                                                const QList<CellPos>& edited) {
    // A copy, so the edited cells added below never reach the caller's solve contradiction.
    std::optional<Contradiction> shown = solve;
    if (!shown && probabilities.computed && !probabilities.consistent) {
        shown = Contradiction{QStringLiteral("No placement of mines fits: %1").arg(probabilities.reason),
                              probabilities.conflict};
    }
    // A mine total out of reach names no cell, and no edit is at fault.
    if (shown && !shown->cells.isEmpty()) {
        for (const CellPos cell : edited) {
            if (!shown->cells.contains(cell)) shown->cells.append(cell);
        }
    }
    return shown;
}

}  // namespace interface

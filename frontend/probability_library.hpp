// The probability module as the window sees it: libbrenlow3probability.so,
// loaded at run time like the solver library and reached through its C
// entries (library/modules/probability_entries.hpp). Optional: without
// it, the board view has no probability layer.
#pragma once

#include <QLibrary>
#include <QList>
#include <QString>
#include <mutex>
#include <optional>
#include <vector>

#include "board_view_model.hpp"
#include "probability_map.hpp"
#include "probability_entries.hpp"
#include "module_run_control.hpp"

namespace interface {

// What one computation gives.
struct ProbabilityOutcome {
    bool computed = false;    // a result came (consistent or not)
    bool consistent = false;
    QString placements;       // the exact count of placements, in decimal
    QString reason;           // why nothing counts, when inconsistent
    QString error;            // what failed, when nothing came
    QList<CellPos> conflict;  // numbered cells that admit no placement
    ProbabilityMap cells;     // per cell, reading order
};

using ProbabilityControl = ModuleRunControl<Brenlow3ProbabilityRun>;

class ProbabilityLibrary {
public:
    ProbabilityLibrary() = default;
    ProbabilityLibrary(const ProbabilityLibrary&) = delete;
    ProbabilityLibrary& operator=(const ProbabilityLibrary&) = delete;

    static QString PathIn(const QString& folder);
    bool Load(const QString& path);
    bool IsLoaded() const noexcept { return compute_ != nullptr; }
    QString ErrorString() const { return error_; }

    // The probabilities of the board file at `path` (`rows` x `columns`),
    // with a mine total when given. Safe to call from any thread.
    ProbabilityOutcome Compute(const QString& path, int rows, int columns,
                               std::optional<qint64> mineTotal,
                               ProbabilityControl* control = nullptr) const;

    // Reads the module's summary text, with the class index of each cell in
    // reading order (none: no cell has a probability) and where the exact
    // fractions come from.
    static ProbabilityOutcome Parse(const QByteArray& text, int rows, int columns,
                                    std::vector<std::int32_t> classOf = {},
                                    ProbabilityMap::ExactSource exact = {});

private:
    QLibrary library_;
    Brenlow3ProbabilityCreateEntry create_ = nullptr;
    Brenlow3ProbabilityCancelEntry cancel_ = nullptr;
    Brenlow3ProbabilityComputeEntry compute_ = nullptr;
    Brenlow3ProbabilityCellsEntry cells_ = nullptr;
    Brenlow3ProbabilityExactEntry exact_ = nullptr;
    Brenlow3ProbabilityFreeEntry free_ = nullptr;
    Brenlow3ProbabilityDestroyEntry destroy_ = nullptr;
    QString error_;
};

}  // namespace interface

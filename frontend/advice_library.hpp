// The advice module as the window sees it: libbrenlow3advice.so, loaded at
// run time like the probability module and reached through its C entries
// (library/modules/advice_entries.hpp). Optional: without it, the board view
// has no advice layer. The advice comes as the JSON of `brenlow3 advise
// --json`, read here into an AdviceOutcome.
#pragma once

#include <QByteArray>
#include <QLibrary>
#include <QList>
#include <QString>
#include <optional>
#include <vector>
#include <utility>

#include "advice_entries.hpp"
#include "board_view_model.hpp"
#include "module_run_control.hpp"

namespace interface {

// What one advice gives.
struct AdviceOutcome {
    bool computed = false;  // an advice came (consistent or not)
    bool consistent = false;
    QString reason;         // the first contradiction, when inconsistent
    QString error;          // what failed, when nothing came
    QList<CellPos> conflict;
    std::optional<qint64> mineTotal;
    BoardAdvice advice;  // the moves, the safe, dead and 50/50 cells
    QList<CellPos> minesCertain;
    // The chance that each cell shows a 0, in reading order (NaN for a cell
    // that is not "?"), when it was asked for; else empty, with why in
    // zeroError when it could not be counted.
    std::vector<float> zeroChances;
    QString zeroError;
};

using AdviceControl = ModuleRunControl<Brenlow3AdviceRun>;

class AdviceLibrary {
public:
    // Seconds an advice may take; past them it ends as cancelled.
    static constexpr double kTimeLimit = 30.0;

    AdviceLibrary() = default;
    AdviceLibrary(const AdviceLibrary&) = delete;
    AdviceLibrary& operator=(const AdviceLibrary&) = delete;

    static QString PathIn(const QString& folder);
    bool Load(const QString& path);
    bool IsLoaded() const noexcept { return compute_ != nullptr; }
    QString ErrorString() const { return error_; }

    // The advice on the board file at `path`, with a mine total when given.
    // Safe to call from any thread.
    AdviceOutcome Compute(const QString& path, int rows, int columns, std::optional<qint64> mineTotal,
                          int top = 5, AdviceControl* control = nullptr) const;

    // Adds to `outcome` the chance that each cell of the board file at `path`
    // shows a 0.
    void ZeroChances(const QString& path, int rows, int columns, std::optional<qint64> mineTotal,
                     AdviceOutcome& outcome, AdviceControl* control = nullptr) const;

    // Reads the module's result text (a board of `rows` x `columns`: cells
    // off it are dropped).
    static AdviceOutcome Parse(const QByteArray& text, int rows, int columns);

private:
    QLibrary library_;
    Brenlow3AdviceCreateEntry create_ = nullptr;
    Brenlow3AdviceCancelEntry cancel_ = nullptr;
    Brenlow3AdviceComputeEntry compute_ = nullptr;
    Brenlow3AdviceZeroEntry zero_ = nullptr;
    Brenlow3AdviceFreeEntry free_ = nullptr;
    Brenlow3AdviceDestroyEntry destroy_ = nullptr;
    QString error_;
};

}  // namespace interface

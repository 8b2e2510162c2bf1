/*
 * Runs the probability module through five C functions looked up in a shared library and turns its
 * text reply into a ProbabilityOutcome. Load has to succeed before Compute can do anything.
 * Compute creates a run, lends its handle to the ProbabilityControl so that Cancel can reach it
 * during the computation, takes it back, parses the reply and destroys the run. The control's
 * mutex guards the handle and the cancel flag.
 */
#include "probability_library.hpp"

#include <QDir>
#include <QFile>

#include "library_file.hpp"

namespace interface {

// The flag is set even when no run is published, so an early cancel makes the later Publish fail.
// Calling cancel_ under the lock holds up Withdraw, and with it the run's destruction, until the
// call returns.
void ProbabilityControl::Cancel() {
    std::lock_guard lock(mutex_);
    cancelled_ = true;
    if (run_ && cancel_) cancel_(run_);
}

bool ProbabilityControl::CancelRequested() const {
    std::lock_guard lock(mutex_);
    return cancelled_;
}

bool ProbabilityControl::Published() const {
    std::lock_guard lock(mutex_);
    return run_ != nullptr;
}

// Test and store share one lock: either Publish sees the flag, or a later Cancel finds the run. No
// cancel falls between the two.
bool ProbabilityControl::Publish(Brenlow3ProbabilityRun* run, Brenlow3ProbabilityCancelEntry cancel) {
    std::lock_guard lock(mutex_);
    if (cancelled_) return false;
    run_ = run;
    cancel_ = cancel;
    return true;
}

void ProbabilityControl::Withdraw() {
    std::lock_guard lock(mutex_);
    run_ = nullptr;
}

QString ProbabilityLibrary::PathIn(const QString& folder) {
    return QDir(folder).filePath(QStringLiteral("libbrenlow3probability.so"));
}

bool ProbabilityLibrary::Load(const QString& path) {
    // compute_ doubles as the mark of a loaded module: cleared first and set last, it stays null
    // after any failure. No Compute may be under way here, as unloading takes its code away.
    compute_ = nullptr;
    if (library_.isLoaded()) library_.unload();
    if (!LoadLibraryFile(library_, path, error_)) return false;
    create_ = reinterpret_cast<Brenlow3ProbabilityCreateEntry>(library_.resolve(kProbabilityCreateName));
    cancel_ = reinterpret_cast<Brenlow3ProbabilityCancelEntry>(library_.resolve(kProbabilityCancelName));
    auto compute =
        reinterpret_cast<Brenlow3ProbabilityComputeEntry>(library_.resolve(kProbabilityComputeName));
    free_ = reinterpret_cast<Brenlow3ProbabilityFreeEntry>(library_.resolve(kProbabilityFreeName));
    destroy_ = reinterpret_cast<Brenlow3ProbabilityDestroyEntry>(library_.resolve(kProbabilityDestroyName));
    if (!create_ || !cancel_ || !compute || !free_ || !destroy_) {
        error_ = QStringLiteral("%1 is not the probability module.").arg(QDir::toNativeSeparators(path));
        library_.unload();
        return false;
    }
    compute_ = compute;
    error_.clear();
    return true;
}

ProbabilityOutcome ProbabilityLibrary::Compute(const QString& path, int rows, int columns,
                                               std::optional<qint64> mineTotal,
                                               ProbabilityControl* control) const {
    ProbabilityOutcome outcome;
    if (!compute_) {
        outcome.error = QStringLiteral("the probability module is not loaded.");
        return outcome;
    }
    Brenlow3ProbabilityRun* run = create_();
    if (!run) {
        outcome.error = QStringLiteral("out of memory.");
        return outcome;
    }
    // A null control means a run that cannot be cancelled. If the cancel came first, the run is
    // destroyed without computing.
    if (control && !control->Publish(run, cancel_)) {
        destroy_(run);
        outcome.error = QStringLiteral("the run was cancelled.");
        return outcome;
    }
    char* text = nullptr;
    const QByteArray file = QFile::encodeName(path);
    // -1 tells the module that no mine total was given. `file` is a named variable because its
    // bytes must last for the whole call.
    const int status = compute_(run, file.constData(), mineTotal.value_or(-1), &text);
    // Must come before destroy_, or a late Cancel would use a dead handle.
    if (control) control->Withdraw();
    if (status != 0 || !text) {
        outcome.error = QStringLiteral("the probabilities could not be computed.");
    } else {
        outcome = Parse(QByteArray(text), rows, columns);
    }
    // The text goes back through the module's own function, which needs the run, so it precedes
    // destroy_. The outcome holds copies by now.
    if (text) free_(run, text);
    destroy_(run);
    return outcome;
}

// The first line decides the form: "error", "inconsistent" or "ok". value() gives an empty array
// past the end, so a short reply does not read out of range.
ProbabilityOutcome ProbabilityLibrary::Parse(const QByteArray& text, int rows, int columns) {
    ProbabilityOutcome outcome;
    const QList<QByteArray> lines = text.split('\n');
    const QByteArray head = lines.value(0);
    if (head == "error") {
        outcome.error = QString::fromUtf8(lines.value(1));
        return outcome;
    }
    auto cellAt = [rows, columns](const QByteArray& row, const QByteArray& column) -> std::optional<CellPos> {
        bool okY = false;
        bool okX = false;
        const int y = row.toInt(&okY);
        const int x = column.toInt(&okX);
        if (!okY || !okX || y < 0 || x < 0 || y >= rows || x >= columns) return std::nullopt;
        return CellPos{y, x};
    };
    if (head == "inconsistent") {
        outcome.computed = true;
        outcome.reason = QString::fromUtf8(lines.value(1));
        for (qsizetype i = 2; i < lines.size(); ++i) {
            if (!lines[i].startsWith("conflict ")) continue;
            // mid(9) skips "conflict ", so "conflict 2,5" yields row 2, column 5.
            const QList<QByteArray> parts = lines[i].mid(9).split(',');
            if (const auto cell = cellAt(parts.value(0), parts.value(1))) outcome.conflict.append(*cell);
        }
        return outcome;
    }
    if (head != "ok" || !lines.value(1).startsWith("placements ")) {
        outcome.error = QStringLiteral("the probability module gave a result it cannot read.");
        return outcome;
    }
    outcome.computed = true;
    outcome.consistent = true;
    outcome.placements = QString::fromLatin1(lines[1].mid(11));
    // Cells start without a value, and a malformed or out-of-range line is skipped, leaving its
    // cell that way.
    outcome.cells.assign(std::size_t(rows) * std::size_t(columns), std::nullopt);
    for (qsizetype i = 2; i < lines.size(); ++i) {
        const QList<QByteArray> parts = lines[i].split(',');
        if (parts.size() != 5) continue;
        const auto cell = cellAt(parts[0], parts[1]);
        bool ok = false;
        const double value = parts[4].toDouble(&ok);
        if (!cell || !ok) continue;
        // Row by row: with 10 columns, row 2, column 3 is at 2 * 10 + 3 = 23. The line's last
        // field is the number; the two before it stay text.
        outcome.cells[std::size_t(cell->row) * std::size_t(columns) + std::size_t(cell->column)] =
            CellProbability{QString::fromLatin1(parts[2]), value, QString::fromLatin1(parts[3])};
    }
    return outcome;
}

}  // namespace interface

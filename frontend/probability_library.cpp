/*
 * Runs the probability module on a board file and turns its answer into an outcome the view can
 * keep. Load resolves the C entries, and Compute needs them: it creates a run, publishes it for
 * cancelling, computes, then collects the summary text and a class index per cell. Parse reads
 * that text into classes and joins them with the indices in a ProbabilityMap. For a consistent
 * board the map also holds the run, through the function that fetches exact fractions.
 */
#include "probability_library.hpp"

#include <QDir>
#include <QFile>

#include "library_file.hpp"

namespace interface {

QString ProbabilityLibrary::PathIn(const QString& folder) {
    return QDir(folder).filePath(QStringLiteral("libbrenlow3probability.so"));
}

bool ProbabilityLibrary::Load(const QString& path) {
    // IsLoaded and Compute look at compute_ alone, so clearing it first keeps a failed load from
    // leaving the module half usable.
    compute_ = nullptr;
    Brenlow3ProbabilityComputeEntry compute = nullptr;
    const bool loaded = LoadModule(library_, path, QStringLiteral("the probability module"), error_, [&] {
        create_ = ResolveEntry<Brenlow3ProbabilityCreateEntry>(library_, kProbabilityCreateName);
        cancel_ = ResolveEntry<Brenlow3ProbabilityCancelEntry>(library_, kProbabilityCancelName);
        compute = ResolveEntry<Brenlow3ProbabilityComputeEntry>(library_, kProbabilityComputeName);
        cells_ = ResolveEntry<Brenlow3ProbabilityCellsEntry>(library_, kProbabilityCellsName);
        exact_ = ResolveEntry<Brenlow3ProbabilityExactEntry>(library_, kProbabilityExactName);
        free_ = ResolveEntry<Brenlow3ProbabilityFreeEntry>(library_, kProbabilityFreeName);
        destroy_ = ResolveEntry<Brenlow3ProbabilityDestroyEntry>(library_, kProbabilityDestroyName);
        return create_ && cancel_ && compute && cells_ && exact_ && free_ && destroy_;
    });
    // Loaded only once every entry is there.
    if (loaded) compute_ = compute;
    return loaded;
}

ProbabilityOutcome ProbabilityLibrary::Compute(const QString& path, int rows, int columns,
                                               std::optional<qint64> mineTotal,
                                               ProbabilityControl* control) const {
    ProbabilityOutcome outcome;
    if (!compute_) {
        outcome.error = QStringLiteral("the probability module is not loaded.");
        return outcome;
    }
    // The run keeps the engine's result for the exact fractions asked for
    // later: it goes when the last copy of the outcome's cells does.
    Brenlow3ProbabilityDestroyEntry destroy = destroy_;
    // A shared_ptr with its own deleter calls it even for a null pointer, so the deleter must test
    // for a failed create itself.
    std::shared_ptr<Brenlow3ProbabilityRun> run(create_(), [destroy](Brenlow3ProbabilityRun* r) {
        if (r) destroy(r);
    });
    if (!run) {
        outcome.error = QStringLiteral("out of memory.");
        return outcome;
    }
    // A cancel that came before this point makes Publish refuse; the run is then destroyed on
    // return without having started.
    if (control && !control->Publish(run.get(), cancel_)) {
        outcome.error = QStringLiteral("the run was cancelled.");
        return outcome;
    }
    char* text = nullptr;
    // The encoded name needs a variable of its own: constData points into it for the whole call. A
    // mine total of -1 tells the module that none is given.
    const QByteArray file = QFile::encodeName(path);
    const int status = compute_(run.get(), file.constData(), mineTotal.value_or(-1), &text);
    // Withdrawn before any return below can destroy the run. Withdraw takes the same mutex as
    // Cancel, so a cancel in progress ends first and a later one finds no run to reach.
    if (control) control->Withdraw();
    if (status != 0 || !text) {
        outcome.error = QStringLiteral("the probabilities could not be computed.");
        if (text) free_(run.get(), text);
        return outcome;
    }
    const QByteArray summary(text);
    free_(run.get(), text);
    // Each factor is widened before the product, which could overflow an int: 50000 x 50000 is
    // 2500000000. The cells start at -1, no class, and stay so for an inconsistent board, where
    // the cells entry is not called.
    std::vector<std::int32_t> classOf(std::size_t(rows) * std::size_t(columns), -1);
    if (summary.startsWith("ok\n") &&
        cells_(run.get(), classOf.data(), std::int64_t(classOf.size())) != 0) {
        outcome.error = QStringLiteral("the probability module gave a result of another size.");
        return outcome;
    }
    const Brenlow3ProbabilityExactEntry exact = exact_;
    const Brenlow3ProbabilityFreeEntry release = free_;
    return Parse(summary, rows, columns, std::move(classOf),
                 [run, exact, release](int row, int column) {
                     char* fraction = nullptr;
                     QString value;
                     if (exact(run.get(), row, column, &fraction) == 0 && fraction)
                         value = QString::fromLatin1(fraction);
                     // The text goes back to the module even when the call reported a failure but
                     // still set it; fromLatin1 has made its copy by then.
                     if (fraction) release(run.get(), fraction);
                     return value;
                 });
}

ProbabilityOutcome ProbabilityLibrary::Parse(const QByteArray& text, int rows, int columns,
                                             std::vector<std::int32_t> classOf,
                                             ProbabilityMap::ExactSource exact) {
    ProbabilityOutcome outcome;
    const QList<QByteArray> lines = text.split('\n');
    const QByteArray head = lines.value(0);
    if (head == "error") {
        outcome.error = QString::fromUtf8(lines.value(1));
        return outcome;
    }
    if (head == "inconsistent") {
        outcome.computed = true;
        outcome.reason = QString::fromUtf8(lines.value(1));
        // A line "conflict 3,5" gives row 3, column 5. Positions that do not parse or lie off the
        // board are dropped, and the rest of the result stands.
        for (qsizetype i = 2; i < lines.size(); ++i) {
            if (!lines[i].startsWith("conflict ")) continue;
            const QList<QByteArray> parts = lines[i].mid(9).split(',');
            bool okY = false;
            bool okX = false;
            const int y = parts.value(0).toInt(&okY);
            const int x = parts.value(1).toInt(&okX);
            if (okY && okX && y >= 0 && x >= 0 && y < rows && x < columns) outcome.conflict.append({y, x});
        }
        return outcome;
    }
    if (head != "ok" || !lines.value(1).startsWith("placements ")) {
        outcome.error = QStringLiteral("the probability module gave a result it cannot read.");
        return outcome;
    }
    std::vector<CellProbability> classes;
    for (qsizetype i = 2; i < lines.size(); ++i) {
        if (!lines[i].startsWith("share ")) continue;
        const QList<QByteArray> parts = lines[i].mid(6).split(',');
        bool ok = false;
        const double value = parts.value(0).toDouble(&ok);
        // A class's index is its place among the share lines, so skipping a bad one would shift
        // every class after it; the whole result is refused instead. "share 0.25,0.250000,1/4"
        // gives the value 0.25, the decimal text 0.250000 and the fraction 1/4.
        if (parts.size() != 3 || !ok) {
            outcome.error = QStringLiteral("the probability module gave a result it cannot read.");
            return outcome;
        }
        classes.push_back(
            CellProbability{QString::fromLatin1(parts[2]), value, QString::fromLatin1(parts[1])});
    }
    outcome.computed = true;
    outcome.consistent = true;
    outcome.placements = QString::fromLatin1(lines[1].mid(11));
    // Indices of another count, such as the default empty list, cannot be matched to cells: every
    // cell then has no probability, though the classes are kept.
    if (classOf.size() != std::size_t(rows) * std::size_t(columns))
        classOf.assign(std::size_t(rows) * std::size_t(columns), -1);
    outcome.cells = ProbabilityMap(rows, columns, std::move(classes), std::move(classOf), std::move(exact));
    return outcome;
}

}  // namespace interface

/*
 * Loads the advice module, runs it on a board file and turns its text replies into an
 * AdviceOutcome. Load resolves the entry points that the other methods call through. Each
 * computation creates a run of its own, publishes it to the optional control so that it can be
 * cancelled, calls the module, withdraws the run, copies the reply and hands the text back to the
 * module. Replies start with a status line, "ok" or "error", followed by the data or the failure
 * text.
 */
#include "advice_library.hpp"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <limits>
#include <memory>

#include "library_file.hpp"

namespace interface {

namespace {

// A [row, column] pair of the JSON, when it names a cell of the board.
std::optional<CellPos> CellOf(const QJsonValue& value, int rows, int columns) {
    const QJsonArray pair = value.toArray();
    // A value that is not an array becomes an empty one and fails the size test here.
    if (pair.size() != 2 || !pair[0].isDouble() || !pair[1].isDouble()) return std::nullopt;
    // A number that is not whole, such as 1.5, yields the default -1 and is refused by the range
    // test below.
    const int row = pair[0].toInt(-1);
    const int column = pair[1].toInt(-1);
    if (row < 0 || column < 0 || row >= rows || column >= columns) return std::nullopt;
    return CellPos{row, column};
}

// Entries that name no cell of the board are dropped and the rest kept; a missing key gives an
// empty list.
QList<CellPos> CellsOf(const QJsonValue& value, int rows, int columns) {
    QList<CellPos> cells;
    for (const QJsonValue& cell : value.toArray()) {
        if (const auto at = CellOf(cell, rows, columns)) cells.append(*at);
    }
    return cells;
}

}  // namespace

QString AdviceLibrary::PathIn(const QString& folder) {
    return QDir(folder).filePath(QStringLiteral("libbrenlow3advice.so"));
}

bool AdviceLibrary::Load(const QString& path) {
    // Cleared first, so that after a failed load Compute reports that the module is not loaded.
    // The new entry waits in a local until the whole set has been resolved.
    compute_ = nullptr;
    Brenlow3AdviceComputeEntry compute = nullptr;
    const bool loaded = LoadModule(library_, path, QStringLiteral("the advice module"), error_, [&] {
        create_ = ResolveEntry<Brenlow3AdviceCreateEntry>(library_, kAdviceCreateName);
        cancel_ = ResolveEntry<Brenlow3AdviceCancelEntry>(library_, kAdviceCancelName);
        compute = ResolveEntry<Brenlow3AdviceComputeEntry>(library_, kAdviceComputeName);
        zero_ = ResolveEntry<Brenlow3AdviceZeroEntry>(library_, kAdviceZeroName);
        free_ = ResolveEntry<Brenlow3AdviceFreeEntry>(library_, kAdviceFreeName);
        destroy_ = ResolveEntry<Brenlow3AdviceDestroyEntry>(library_, kAdviceDestroyName);
        return create_ && cancel_ && compute && zero_ && free_ && destroy_;
    });
    // Loaded only once every entry is there.
    if (loaded) compute_ = compute;
    return loaded;
}

AdviceOutcome AdviceLibrary::Compute(const QString& path, int rows, int columns,
                                     std::optional<qint64> mineTotal, int top, AdviceControl* control) const {
    AdviceOutcome outcome;
    if (!compute_) {
        outcome.error = QStringLiteral("the advice module is not loaded.");
        return outcome;
    }
    const Brenlow3AdviceDestroyEntry destroy = destroy_;
    // The module destroys what it created: its destroy entry is the deleter, called on every
    // return path, but not when create gave null.
    std::unique_ptr<Brenlow3AdviceRun, Brenlow3AdviceDestroyEntry> run(create_(), destroy);
    if (!run) {
        outcome.error = QStringLiteral("out of memory.");
        return outcome;
    }
    // The control gets the run before the long call starts, along with the entry that cancels it.
    // A refusal counts as a cancellation, and nothing is computed. Without a control this step is
    // skipped.
    if (control && !control->Publish(run.get(), cancel_)) {
        outcome.error = QStringLiteral("the run was cancelled.");
        return outcome;
    }
    char* text = nullptr;
    const QByteArray file = QFile::encodeName(path);
    // A board without a given mine total is passed as -1. The encoded path is held in a local so
    // that its pointer stays valid during the call.
    const int status = compute_(run.get(), file.constData(), mineTotal.value_or(-1), top, kTimeLimit, &text);
    // Withdrawn while the run still exists; the unique_ptr destroys it on return, and the control
    // must not keep a pointer to it.
    if (control) control->Withdraw();
    if (status != 0 || !text) {
        outcome.error = QStringLiteral("the advice could not be computed.");
    } else {
        outcome = Parse(QByteArray(text), rows, columns);
    }
    // Freed even when the status reports a failure, and before the run goes, since the free entry
    // needs it. Parse worked on a copy, so the outcome does not point into this text.
    if (text) free_(run.get(), text);
    return outcome;
}

// Adds the chances of a 0 to an existing outcome and leaves its advice alone. On failure
// zeroChances stays empty and zeroError tells why.
void AdviceLibrary::ZeroChances(const QString& path, int rows, int columns, std::optional<qint64> mineTotal,
                                AdviceOutcome& outcome, AdviceControl* control) const {
    outcome.zeroChances.clear();
    if (!zero_) {
        outcome.zeroError = QStringLiteral("the advice module is not loaded.");
        return;
    }
    std::unique_ptr<Brenlow3AdviceRun, Brenlow3AdviceDestroyEntry> run(create_(), destroy_);
    if (!run || (control && !control->Publish(run.get(), cancel_))) {
        outcome.zeroError = QStringLiteral("the run was cancelled.");
        return;
    }
    char* text = nullptr;
    const QByteArray file = QFile::encodeName(path);
    const int status = zero_(run.get(), file.constData(), mineTotal.value_or(-1), &text);
    if (control) control->Withdraw();
    const QList<QByteArray> lines = status == 0 && text ? QByteArray(text).split('\n') : QList<QByteArray>();
    if (text) free_(run.get(), text);
    // value() gives an empty array for an index out of range, so a failed call with no lines ends
    // in the general message.
    if (lines.value(0) != "ok") {
        outcome.zeroError = lines.value(0) == "error" ? QString::fromUtf8(lines.value(1))
                                                      : QStringLiteral("the chances of a 0 could not be counted.");
        return;
    }
    // NaN marks a cell for which the module gave no chance, which a real chance of 0 could not do.
    outcome.zeroChances.assign(std::size_t(rows) * std::size_t(columns), std::numeric_limits<float>::quiet_NaN());
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> parts = lines[i].split(',');
        bool okY = false;
        bool okX = false;
        bool okP = false;
        const int y = parts.value(0).toInt(&okY);
        const int x = parts.value(1).toInt(&okX);
        const double p = parts.value(2).toDouble(&okP);
        // Skips malformed lines, including the empty one left by a final newline, and cells off
        // the board, which would index outside the vector.
        if (parts.size() != 3 || !okY || !okX || !okP || y < 0 || x < 0 || y >= rows || x >= columns) continue;
        // Stored row by row: with 9 columns, the line "2,3,0.25" sets index 2 * 9 + 3 = 21.
        outcome.zeroChances[std::size_t(y) * std::size_t(columns) + std::size_t(x)] = float(p);
    }
}

AdviceOutcome AdviceLibrary::Parse(const QByteArray& text, int rows, int columns) {
    AdviceOutcome outcome;
    const qsizetype end = text.indexOf('\n');
    const QByteArray head = text.left(end);
    // Without a newline there is no data part, so such a reply can never count as computed.
    const QByteArray rest = end < 0 ? QByteArray() : text.mid(end + 1).trimmed();
    if (head == "error") {
        outcome.error = QString::fromUtf8(rest);
        return outcome;
    }
    QJsonParseError problem{};
    const QJsonDocument document = QJsonDocument::fromJson(rest, &problem);
    if (head != "ok" || problem.error != QJsonParseError::NoError || !document.isObject()) {
        outcome.error = QStringLiteral("the advice module gave a result it cannot read.");
        return outcome;
    }
    const QJsonObject advice = document.object();
    // Computed means that the reply was readable; a board found inconsistent is still a computed
    // result, with its reason and conflict cells.
    outcome.computed = true;
    outcome.consistent = advice.value(QStringLiteral("consistent")).toBool(false);
    outcome.reason = advice.value(QStringLiteral("reason")).toString();
    outcome.conflict = CellsOf(advice.value(QStringLiteral("conflict")), rows, columns);
    if (advice.value(QStringLiteral("mines")).isDouble())
        outcome.mineTotal = qint64(advice.value(QStringLiteral("mines")).toDouble());
    for (const QJsonValue& entry : advice.value(QStringLiteral("moves")).toArray()) {
        const QJsonObject move = entry.toObject();
        const auto cell = CellOf(move.value(QStringLiteral("cell")), rows, columns);
        if (!cell) continue;
        AdvisedCell advised{*cell, move.value(QStringLiteral("safety")).toDouble(),
                            move.value(QStringLiteral("progress")).toDouble(), std::nullopt,
                            move.value(QStringLiteral("exact")).toBool(false)};
        // The win chance stays unset unless the module gave a number, so an absent one is not
        // mistaken for 0.
        if (move.value(QStringLiteral("win_chance")).isDouble())
            advised.winChance = move.value(QStringLiteral("win_chance")).toDouble();
        outcome.advice.moves.append(advised);
    }
    outcome.advice.safe = CellsOf(advice.value(QStringLiteral("safe")), rows, columns);
    outcome.minesCertain = CellsOf(advice.value(QStringLiteral("mines_certain")), rows, columns);
    outcome.advice.dead = CellsOf(advice.value(QStringLiteral("dead")), rows, columns);
    for (const QJsonValue& entry : advice.value(QStringLiteral("fifty_fifty")).toArray()) {
        const QJsonArray pair = entry.toArray();
        // at() beyond the end gives an undefined value, which CellOf refuses, so reading both
        // before the size test is harmless. A pair is kept only when both of its cells are valid.
        const auto first = CellOf(pair.at(0), rows, columns);
        const auto second = CellOf(pair.at(1), rows, columns);
        if (pair.size() == 2 && first && second) outcome.advice.fiftyFifty.append({*first, *second});
    }
    return outcome;
}

}  // namespace interface

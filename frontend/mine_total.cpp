/*
 * Gives the mine total that a board size implies, and keeps the choice made for a board file as
 * one short text in QSettings. Reader and writer build the same key from the path, and a stored
 * text that does not parse counts as no choice.
 */
#include "mine_total.hpp"

#include <QFileInfo>
#include <QSettings>

namespace interface {

namespace {

// One settings key a file: its absolute path, with the separators that
// QSettings reads as groups taken out.
QString KeyOf(const QString& path) {
    // The absolute path gives a file one key whatever the working directory: /games/a.csv becomes
    // mineTotals/|games|a.csv.
    QString key = QFileInfo(path).absoluteFilePath();
    key.replace(QLatin1Char('/'), QLatin1Char('|')).replace(QLatin1Char('\\'), QLatin1Char('|'));
    return QStringLiteral("mineTotals/") + key;
}

}  // namespace

std::optional<qint64> StandardMineTotal(int rows, int columns) {
    struct Standard {
        int rows;
        int columns;
        qint64 total;
    };
    static constexpr Standard kStandards[] = {{9, 9, 10}, {16, 16, 40}, {16, 30, 99}, {30, 16, 99}};
    for (const Standard& standard : kStandards) {
        if (standard.rows == rows && standard.columns == columns) return standard.total;
    }
    return std::nullopt;
}

std::optional<MineTotalChoice> RememberedMineTotal(const QString& path) {
    if (path.isEmpty()) return std::nullopt;
    const QVariant value = QSettings().value(KeyOf(path));
    if (!value.isValid()) return std::nullopt;
    // Stored as "on 99" or "off 99".
    const QStringList parts = value.toString().split(QLatin1Char(' '));
    bool ok = false;
    // value(1) is empty when there is no second part, so a stored "on" alone fails the conversion
    // instead of reading past the list.
    const qint64 total = parts.value(1).toLongLong(&ok);
    if (parts.size() != 2 || !ok || total < 0 ||
        (parts[0] != QLatin1String("on") && parts[0] != QLatin1String("off")))
        return std::nullopt;
    return MineTotalChoice{parts[0] == QLatin1String("on"), total};
}

void RememberMineTotal(const QString& path, const MineTotalChoice& choice) {
    if (path.isEmpty()) return;
    QSettings().setValue(KeyOf(path), QStringLiteral("%1 %2")
                                          .arg(choice.used ? QStringLiteral("on") : QStringLiteral("off"))
                                          .arg(choice.total));
}

}  // namespace interface

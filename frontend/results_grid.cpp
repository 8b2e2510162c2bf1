#include "results_grid.hpp"

#include <QHeaderView>
#include <algorithm>
#include <optional>

#include "twips.hpp"

namespace interface {

ResultsGrid::ResultsGrid(QWidget* parent) : QTableWidget(parent) {
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSortingEnabled(false);
    setWordWrap(false);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setStretchLastSection(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

void ResultsGrid::Reset(const QList<Column>& columns) {
    clearContents();
    setRowCount(0);
    setColumnCount(static_cast<int>(columns.size()));
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    const qreal dpi = logicalDpiX();
    for (int i = 0; i < columns.size(); ++i) {
        setHorizontalHeaderItem(i, new QTableWidgetItem(columns[i].header));
        setColumnWidth(i, TwipsToPixels(columns[i].widthTwips, dpi));
    }
}

QTableWidgetItem* ResultsGrid::MakeItem(int column, const QString& text) const {
    auto* item = new QTableWidgetItem(text);
    if (column == 0) {
        // The fixed column: header look, not selectable.
        item->setFlags(Qt::ItemIsEnabled);
        item->setBackground(palette().brush(QPalette::Button));
        item->setForeground(palette().brush(QPalette::ButtonText));
    } else {
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    }
    return item;
}

void ResultsGrid::AppendRow(const QStringList& texts) {
    const int row = rowCount();
    setRowCount(row + 1);
    for (int i = 0; i < columnCount(); ++i) {
        setItem(row, i, MakeItem(i, i < texts.size() ? texts[i] : QString()));
    }
}

QString ResultsGrid::Text(int row, int column) const {
    const QTableWidgetItem* cell = row == 0 ? horizontalHeaderItem(column) : item(row - 1, column);
    return cell ? cell->text() : QString();
}

void ResultsGrid::SortGenericAscending(int firstColumn, int lastColumn) {
    const int columns = columnCount();
    firstColumn = std::clamp(firstColumn, 0, columns - 1);
    lastColumn = std::clamp(lastColumn, firstColumn, columns - 1);
    QList<QStringList> rows;
    rows.reserve(rowCount());
    for (int r = 0; r < rowCount(); ++r) {
        QStringList texts;
        for (int c = 0; c < columns; ++c) texts.append(item(r, c) ? item(r, c)->text() : QString());
        rows.append(texts);
    }
    std::stable_sort(rows.begin(), rows.end(), [&](const QStringList& a, const QStringList& b) {
        for (int c = firstColumn; c <= lastColumn; ++c) {
            if (const int order = CompareGeneric(a[c], b[c]); order != 0) return order < 0;
        }
        return false;
    });
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < columns; ++c) setItem(r, c, MakeItem(c, rows[r][c]));
    }
}

namespace {

// The number a text reads as, when it reads as one as a whole (blanks around
// it allowed).
std::optional<double> NumberIn(const QString& text) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !qIsFinite(value)) return std::nullopt;
    return value;
}

}  // namespace

int ResultsGrid::CompareGeneric(const QString& a, const QString& b) {
    const auto x = NumberIn(a);
    const auto y = NumberIn(b);
    if (x && y) return *x < *y ? -1 : (*y < *x ? 1 : 0);
    if (x) return -1;
    if (y) return 1;
    if (const int order = a.compare(b, Qt::CaseInsensitive); order != 0) return order;
    return a.compare(b, Qt::CaseSensitive);
}

}  // namespace interface

/*
 * Shows rows of text in a table, sorts them and writes them out as CSV. Reset sets the columns and
 * must come before rows are appended, since SetRow fills only the columns that exist. A row's path
 * and error live in its items, so RowAt can rebuild the row, and sorting works by reading all rows
 * out, ordering them and writing them back. PathOf, ErrorOf and Text count rows from 1, with 0 for
 * the header, while the table's own calls count from 0.
 */
#include "results_grid.hpp"

#include <QColor>
#include <QHeaderView>
#include <algorithm>
#include <optional>

#include "twips.hpp"

namespace interface {

ResultsGrid::ResultsGrid(QWidget* parent) : QTableWidget(parent) {
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Qt's own sorting would move rows while SetRow is still filling them; header clicks go to
    // OnHeaderClicked instead.
    setSortingEnabled(false);
    setWordWrap(false);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setStretchLastSection(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    horizontalHeader()->setSectionsClickable(true);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &ResultsGrid::OnHeaderClicked);
    connect(this, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
        // The signal counts rows from 0 and PathOf from 1. A row without a path ignores the double
        // click.
        const QString path = PathOf(row + 1);
        if (!path.isEmpty()) emit BoardRequested(path);
    });
}

void ResultsGrid::Reset(const QList<Column>& columns) {
    // With no sorted column remembered, the first click on any header sorts ascending.
    sortColumn_ = -1;
    horizontalHeader()->setSortIndicatorShown(false);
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

void ResultsGrid::AppendRow(const QStringList& texts) { AppendRows({Row{texts, QString(), QString()}}); }

void ResultsGrid::SetRow(int row, const Row& data) {
    for (int i = 0; i < columnCount(); ++i) {
        // Missing texts become empty cells and surplus ones are left out. setItem below takes
        // ownership of the new item and deletes the one it replaces.
        QTableWidgetItem* item = MakeItem(i, i < data.texts.size() ? data.texts[i] : QString());
        if (i == 0 && !data.path.isEmpty()) item->setData(Qt::UserRole, data.path);
        if (!data.error.isEmpty()) {
            // Every cell gets the tooltip, but RowAt and ErrorOf read the error back from column
            // 0.
            item->setToolTip(data.error);
            item->setForeground(QColor(0xA0, 0x00, 0x00));
        }
        setItem(row, i, item);
    }
}

void ResultsGrid::AppendRows(const QList<Row>& rows) {
    if (rows.isEmpty()) return;
    setUpdatesEnabled(false);
    const int first = rowCount();
    // The table grows once for the whole batch, at the end, whatever column it is sorted by.
    setRowCount(first + int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) SetRow(first + r, rows[r]);
    setUpdatesEnabled(true);
}

ResultsGrid::Row ResultsGrid::RowAt(int row) const {
    Row data;
    // A cell without an item still adds an empty text, so each row has one text per column and the
    // sort comparisons can index them directly.
    for (int c = 0; c < columnCount(); ++c) data.texts.append(item(row, c) ? item(row, c)->text() : QString());
    if (const QTableWidgetItem* first = item(row, 0)) {
        data.path = first->data(Qt::UserRole).toString();
        data.error = first->toolTip();
    }
    return data;
}

QString ResultsGrid::PathOf(int row) const {
    const QTableWidgetItem* first = row >= 1 ? item(row - 1, 0) : nullptr;
    return first ? first->data(Qt::UserRole).toString() : QString();
}

QString ResultsGrid::ErrorOf(int row) const {
    const QTableWidgetItem* first = row >= 1 ? item(row - 1, 0) : nullptr;
    return first ? first->toolTip() : QString();
}

QString ResultsGrid::Text(int row, int column) const {
    const QTableWidgetItem* cell = row == 0 ? horizontalHeaderItem(column) : item(row - 1, column);
    return cell ? cell->text() : QString();
}

void ResultsGrid::SortRows(const std::function<bool(const Row&, const Row&)>& less) {
    QList<Row> rows;
    rows.reserve(rowCount());
    for (int r = 0; r < rowCount(); ++r) rows.append(RowAt(r));
    // Rows that compare equal keep their present order, so sorting by one column and then another
    // leaves ties in the earlier order. `less` must give false for equal rows.
    std::stable_sort(rows.begin(), rows.end(), less);
    setUpdatesEnabled(false);
    for (int r = 0; r < rows.size(); ++r) SetRow(r, rows[r]);
    setUpdatesEnabled(true);
}

void ResultsGrid::SortGenericAscending(int firstColumn, int lastColumn) {
    const int columns = columnCount();
    firstColumn = std::clamp(firstColumn, 0, columns - 1);
    lastColumn = std::clamp(lastColumn, firstColumn, columns - 1);
    SortRows([&](const Row& a, const Row& b) {
        for (int c = firstColumn; c <= lastColumn; ++c) {
            // The first column that differs decides; later ones only break ties.
            if (const int order = CompareGeneric(a.texts[c], b.texts[c]); order != 0) return order < 0;
        }
        return false;
    });
}

void ResultsGrid::SortNamesAscending() {
    // The comparison reads the first text of each row, which does not exist without columns.
    if (columnCount() == 0) return;
    SortRows([](const Row& a, const Row& b) { return CompareNatural(a.texts[0], b.texts[0]) < 0; });
}

void ResultsGrid::SortByColumn(int column, Qt::SortOrder order) {
    if (column < 0 || column >= columnCount()) return;
    SortRows([&](const Row& a, const Row& b) {
        // The names in natural order, the statistics in generic order.
        const int compared = column == 0 ? CompareNatural(a.texts[column], b.texts[column])
                                         : CompareGeneric(a.texts[column], b.texts[column]);
        // Descending tests for a greater result rather than negating the ascending answer, which
        // would call equal rows less than each other and break the sort's rules.
        return order == Qt::AscendingOrder ? compared < 0 : compared > 0;
    });
    sortColumn_ = column;
    sortOrder_ = order;
    horizontalHeader()->setSortIndicatorShown(true);
    horizontalHeader()->setSortIndicator(column, order);
}

void ResultsGrid::OnHeaderClicked(int column) {
    // Clicking one header repeatedly gives ascending, descending, ascending; a click on another
    // column starts at ascending again.
    const Qt::SortOrder order = column == sortColumn_ && sortOrder_ == Qt::AscendingOrder
                                    ? Qt::DescendingOrder
                                    : Qt::AscendingOrder;
    SortByColumn(column, order);
}

QString ResultsGrid::ToCsv() const {
    auto field = [](const QString& text) {
        if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) &&
            !text.contains(QLatin1Char('\r')) && !text.contains(QLatin1Char('\n')))
            return text;
        QString quoted = text;
        // Inner quotes are doubled before the outer pair goes on: the text a,"b" becomes
        // "a,""b""".
        quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
        return QStringLiteral("\"%1\"").arg(quoted);
    };
    QString csv;
    for (int r = 0; r < Rows(); ++r) {
        QStringList fields;
        // Row 0 of Text is the header, so the column titles form the first line.
        for (int c = 0; c < columnCount(); ++c) fields.append(field(Text(r, c)));
        csv += fields.join(QLatin1Char(','));
        csv += QStringLiteral("\r\n");
    }
    return csv;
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
    // Numbers come before texts, and two numbers go by value: 9 before 10, 10 before "abc". "1"
    // and "1.0" compare equal.
    if (x && y) return *x < *y ? -1 : (*y < *x ? 1 : 0);
    if (x) return -1;
    if (y) return 1;
    if (const int order = a.compare(b, Qt::CaseInsensitive); order != 0) return order;
    return a.compare(b, Qt::CaseSensitive);
}

int ResultsGrid::CompareNatural(const QString& a, const QString& b) {
    const auto x = NumberIn(a);
    const auto y = NumberIn(b);
    // A name that is a number as a whole goes by the generic order, so it comes before the names
    // that are text.
    if (x || y) return CompareGeneric(a, b);
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i].isDigit() && b[j].isDigit()) {
            // Two runs of digits: by value, that is by length without the
            // leading zeros, then digit by digit.
            qsizetype ei = i;
            qsizetype ej = j;
            while (ei < a.size() && a[ei].isDigit()) ++ei;
            while (ej < b.size() && b[ej].isDigit()) ++ej;
            // Leading zeros are skipped up to the last digit, so "000" keeps one 0. Comparing
            // lengths rather than converting lets runs of any length work without overflow. For
            // "board2" and "board10" the runs have lengths 1 and 2, so "board2" comes first.
            qsizetype si = i;
            qsizetype sj = j;
            while (si + 1 < ei && a[si] == QLatin1Char('0')) ++si;
            while (sj + 1 < ej && b[sj] == QLatin1Char('0')) ++sj;
            if (ei - si != ej - sj) return ei - si < ej - sj ? -1 : 1;
            // With equal lengths, the first differing digit decides, as it does between the
            // numbers: 19 before 21.
            if (const int order = QStringView(a).mid(si, ei - si).compare(QStringView(b).mid(sj, ej - sj));
                order != 0)
                return order;
            i = ei;
            j = ej;
            continue;
        }
        const QChar p = a[i].toCaseFolded();
        const QChar q = b[j].toCaseFolded();
        if (p != q) return p < q ? -1 : 1;
        ++i;
        ++j;
    }
    // When one name is the beginning of the other, the shorter comes first: "board" before
    // "board2".
    if (i < a.size() || j < b.size()) return i < a.size() ? 1 : -1;
    // Equal but for case or leading zeros: the generic order decides.
    return CompareGeneric(a, b);
}

}  // namespace interface

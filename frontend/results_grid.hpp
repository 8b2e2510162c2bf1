// The results table: a grid of text cells whose row 0 is the header row and
// whose column 0 is the fixed file-name column, drawn in the header style.
// Rows are addressed as in the table: row 0 is the header, rows 1.. the data.
// A click on a column's header sorts the rows by it (the next click on the
// same header reverses the order); a double click on a row asks for its
// board to be shown.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QTableWidget>
#include <functional>

namespace interface {

class ResultsGrid : public QTableWidget {
    Q_OBJECT

public:
    struct Column {
        QString header;
        int widthTwips;
    };

    // A row with what it was made from: the board file's path (for a double
    // click) and, for a file that failed, its error (shown as the row's
    // tooltip).
    struct Row {
        QStringList texts;
        QString path;
        QString error;
    };

    explicit ResultsGrid(QWidget* parent = nullptr);

    // Drops every row and sets the columns: their headers and widths.
    void Reset(const QList<Column>& columns);
    // Appends one row below the others.
    void AppendRow(const QStringList& texts);
    // Appends rows at once: one layout and one repaint for all of them.
    void AppendRows(const QList<Row>& rows);
    // The board file of a row (1..), empty when none.
    QString PathOf(int row) const;
    QString ErrorOf(int row) const;

    // Number of rows, the header row included.
    int Rows() const { return rowCount() + 1; }
    // Text of cell (row, column); row 0 gives the header.
    QString Text(int row, int column) const;

    // Sorts the rows below the header ascending, keyed on the columns from
    // `firstColumn` to `lastColumn`, in generic order; rows with equal keys
    // keep their order.
    void SortGenericAscending(int firstColumn, int lastColumn);
    // Sorts by one column in generic order, ascending or descending; rows
    // with equal keys keep their order. Shows the order on the header.
    void SortByColumn(int column, Qt::SortOrder order);
    // Sorts the rows below the header ascending by the names of column 0 in
    // natural order (lost.2 before lost.10); rows of equal names keep their order.
    void SortNamesAscending();

    // The table as comma-separated text: the header row, then every row;
    // a field holding a comma, a quote or a line end is quoted, quotes
    // doubled; every line ends with CR LF.
    QString ToCsv() const;

    // Generic order: a value that reads as a number compares as a number,
    // any other as text; numbers come before texts. Gives <0, 0 or >0.
    static int CompareGeneric(const QString& a, const QString& b);
    // Natural order: texts that read as numbers first, as numbers, as in the
    // generic order; any other text piece by piece, a run of digits by its
    // value and the rest case-insensitively ("lost.2" before "lost.10").
    static int CompareNatural(const QString& a, const QString& b);

signals:
    // A double click on a row that has a board file.
    void BoardRequested(const QString& path);

private:
    QTableWidgetItem* MakeItem(int column, const QString& text) const;
    void SetRow(int row, const Row& data);
    Row RowAt(int row) const;  // 0-based data row
    void SortRows(const std::function<bool(const Row&, const Row&)>& less);
    void OnHeaderClicked(int column);

    int sortColumn_ = -1;
    Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
};

}  // namespace interface

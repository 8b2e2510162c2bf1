// The results table: a grid of text cells whose row 0 is the header row and
// whose column 0 is the fixed file-name column, drawn in the header style.
// Rows are addressed as in the table: row 0 is the header, rows 1.. the data.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QTableWidget>

namespace interface {

class ResultsGrid : public QTableWidget {
    Q_OBJECT

public:
    struct Column {
        QString header;
        int widthTwips;
    };

    explicit ResultsGrid(QWidget* parent = nullptr);

    // Drops every row and sets the columns: their headers and widths.
    void Reset(const QList<Column>& columns);
    // Appends one row below the others.
    void AppendRow(const QStringList& texts);

    // Number of rows, the header row included.
    int Rows() const { return rowCount() + 1; }
    // Text of cell (row, column); row 0 gives the header.
    QString Text(int row, int column) const;

    // Sorts the rows below the header ascending, keyed on the columns from
    // `firstColumn` to `lastColumn`, in generic order; rows with equal keys
    // keep their order.
    void SortGenericAscending(int firstColumn, int lastColumn);

    // Generic order: a value that reads as a number compares as a number,
    // any other as text; numbers come before texts. Gives <0, 0 or >0.
    static int CompareGeneric(const QString& a, const QString& b);

private:
    QTableWidgetItem* MakeItem(int column, const QString& text) const;
};

}  // namespace interface

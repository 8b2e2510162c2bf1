// A board as the board view holds it: a rectangle of cell texts, read from
// and written to board files. Texts are kept byte for byte; the common ones
// ("?", "M", "N", the blank text and the single digits 0 to 8) take a byte a
// cell, any other text is kept beside the grid, so a board of a million
// cells stays small.
//
// Board files: one line per row, fields at every ','; a line ends at CR LF,
// a lone CR or a lone LF; a last line without a line end counts, a line end
// at the very end of the file starts no further row. The board is as wide as
// its longest line and never narrower than two columns; missing cells are
// blank. Written boards end every line with CR LF.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace interface {

enum class CellKind : std::uint8_t {
    Blank,    // ""
    Unknown,  // "?"
    Mine,     // "M"
    Safe,     // "N"
    Digit,    // "0" to "8", one character
    Other,    // any other text: a numbered cell whose number is not a lone digit
};

class BoardGrid {
public:
    // Limits of what the view opens: the lines a board file may have, and
    // the cells (a byte each) a board may take.
    static constexpr int kMaxRows = 32767;
    static constexpr qint64 kMaxCells = qint64(1) << 26;

    // An empty board: no rows, no columns.
    BoardGrid() = default;
    // A board of `rows` x `columns` cells, each holding `text`.
    BoardGrid(int rows, int columns, const QByteArray& text = QByteArrayLiteral("?"));

    // The board in the bytes of a board file; nothing, with `*error` saying
    // why, for an empty file or one past the limits.
    static std::optional<BoardGrid> FromBytes(const QByteArray& bytes, QString* error);
    // The board file at `path`; `*error` names the file and what failed.
    static std::optional<BoardGrid> ReadFile(const QString& path, QString* error);

    // The board as a board file: Rows() lines of Columns() fields, each line
    // ended by CR LF.
    QByteArray ToBytes() const;
    // Writes ToBytes() to `path` through a temporary file renamed over it, so
    // a failed write leaves the old file as it was.
    bool WriteFile(const QString& path, QString* error) const;

    int Rows() const noexcept { return rows_; }
    int Columns() const noexcept { return columns_; }
    bool IsEmpty() const noexcept { return rows_ == 0; }
    bool Contains(int row, int column) const noexcept {
        return row >= 0 && column >= 0 && row < rows_ && column < columns_;
    }

    CellKind Kind(int row, int column) const;
    // The digit of a CellKind::Digit cell; -1 for any other.
    int Digit(int row, int column) const;
    QByteArray Text(int row, int column) const;
    // How many cells are of `kind`.
    qint64 Count(CellKind kind) const;
    // Changes one cell; false (nothing changed) outside the board.
    bool SetText(int row, int column, const QByteArray& text);

    bool operator==(const BoardGrid& other) const;

private:
    qsizetype Index(int row, int column) const { return qsizetype(row) * columns_ + column; }

    // A cell's byte: the kind, and for a digit 16 + the digit.
    static std::uint8_t Encode(const QByteArray& text);

    int rows_ = 0;
    int columns_ = 0;
    std::vector<std::uint8_t> cells_;
    QHash<qsizetype, QByteArray> others_;  // texts of the CellKind::Other cells
};

// A cell text as the window shows it: bytes from 0x20 to 0x7E as they are,
// every other byte as \xNN.
QString ShownText(const QByteArray& text);

}  // namespace interface

/*
 * Holds a board as one byte per cell and converts it from and to comma-separated text. A text with
 * no code of its own is marked Other and kept in others_ under the cell's index, so whatever
 * changes a code must keep that map in step. ReadFile checks the file and passes its bytes to
 * FromBytes, which splits and measures the lines before it allocates and fills the grid; ToBytes
 * and WriteFile go the other way. Failures return none or false and write a message through
 * `error`, which must not be null.
 */
#include "board_grid.hpp"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>

namespace interface {

namespace {

// Codes from here up are digits, 16 for "0" to 24 for "8"; lower codes are CellKind values, which
// must therefore stay below 16.
constexpr std::uint8_t kDigitBase = 16;

std::uint8_t KindByte(CellKind kind) { return static_cast<std::uint8_t>(kind); }

// One line of a board file: where it starts in the bytes and how long it is.
struct Line {
    qsizetype start;
    // Without the line ending; 0 for an empty line.
    qsizetype length;
};

// The lines of a board file, split at CR LF, a lone CR or a lone LF; more
// than `limit` lines stop the split early (the caller reports it).
std::vector<Line> SplitLines(const QByteArray& bytes, std::size_t limit) {
    std::vector<Line> lines;
    const char* data = bytes.constData();
    const qsizetype size = bytes.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i < size; ++i) {
        const char c = data[i];
        if (c != '\r' && c != '\n') continue;
        lines.push_back({start, i - start});
        // Skips the LF of a CR LF pair, which would otherwise count as a second, empty line.
        if (c == '\r' && i + 1 < size && data[i + 1] == '\n') ++i;
        start = i + 1;
        // Checked after the push, so the caller gets limit + 1 lines and can tell too many from
        // exactly enough.
        if (lines.size() > limit) return lines;
    }
    // A last line without an ending still counts, while a final line ending adds no empty line:
    // "a\nb" and "a\nb\n" both give two lines.
    if (start < size) lines.push_back({start, size - start});
    return lines;
}

}  // namespace

BoardGrid::BoardGrid(int rows, int columns, const QByteArray& text)
    : rows_(std::max(rows, 0)), columns_(std::max(columns, 0)) {
    // If either side is zero both become zero, so all empty boards compare equal.
    if (rows_ == 0 || columns_ == 0) {
        rows_ = columns_ = 0;
        return;
    }
    const std::uint8_t code = Encode(text);
    cells_.assign(std::size_t(rows_) * std::size_t(columns_), code);
    if (code == KindByte(CellKind::Other)) {
        // Every cell needs its own entry, because Text looks them up by index.
        for (qsizetype i = 0; i < qsizetype(cells_.size()); ++i) others_.insert(i, text);
    }
}

// Only exact one-character texts get a code: "5" becomes 16 + 5 = 21, while "9", "12" and "m" are
// Other.
std::uint8_t BoardGrid::Encode(const QByteArray& text) {
    if (text.isEmpty()) return KindByte(CellKind::Blank);
    if (text.size() == 1) {
        const char c = text[0];
        if (c == '?') return KindByte(CellKind::Unknown);
        if (c == 'M') return KindByte(CellKind::Mine);
        if (c == 'N') return KindByte(CellKind::Safe);
        if (c >= '0' && c <= '8') return std::uint8_t(kDigitBase + (c - '0'));
    }
    return KindByte(CellKind::Other);
}

std::optional<BoardGrid> BoardGrid::FromBytes(const QByteArray& bytes, QString* error) {
    if (bytes.isEmpty()) {
        *error = QStringLiteral("the board file is empty.");
        return std::nullopt;
    }
    const std::vector<Line> lines = SplitLines(bytes, kMaxRows);
    if (lines.size() > std::size_t(kMaxRows)) {
        *error = QStringLiteral("the board file has more than %1 lines.").arg(kMaxRows);
        return std::nullopt;
    }
    // The widest line sets the width.
    const char* data = bytes.constData();
    // A board is at least two columns wide. A file holding just "1" becomes a row of "1" and a
    // blank, and is written back as "1,".
    qint64 width = 2;
    for (const Line& line : lines) {
        const qint64 fields = 1 + std::count(data + line.start, data + line.start + line.length, ',');
        width = std::max(width, fields);
    }
    const qint64 rows = qint64(lines.size());
    // Tested before the grid is allocated, since one long line widens every row: 1000 short lines
    // and one of 5000 fields would need 1001 x 5000 cells.
    if (width > kMaxCells || rows * width > kMaxCells) {
        *error = QStringLiteral("the board of %1 x %2 cells is too large to show (more than %3 cells).")
                     .arg(rows)
                     .arg(width)
                     .arg(kMaxCells);
        return std::nullopt;
    }

    // Starts all blank, so lines shorter than the widest are filled up with blank cells.
    BoardGrid grid(int(rows), int(width), QByteArray{});
    for (int y = 0; y < int(rows); ++y) {
        const Line& line = lines[std::size_t(y)];
        qsizetype fieldStart = line.start;
        const qsizetype end = line.start + line.length;
        int x = 0;
        // Runs one past the last character to close the final field, which has no comma after it;
        // the i < end test keeps that position from being read. "?,,3" closes fields at 1, 2 and
        // 4: "?", blank and "3".
        for (qsizetype i = line.start; i <= end; ++i) {
            if (i < end && data[i] != ',') continue;
            // A view into `bytes` without a copy, which spares an allocation for each cell.
            const QByteArray text = QByteArray::fromRawData(data + fieldStart, i - fieldStart);
            const std::uint8_t code = Encode(text);
            const qsizetype index = grid.Index(y, x);
            grid.cells_[std::size_t(index)] = code;
            // A real copy is stored, because the view would dangle once the caller's bytes are
            // gone.
            if (code == KindByte(CellKind::Other)) grid.others_.insert(index, QByteArray(text.constData(), text.size()));
            ++x;
            fieldStart = i + 1;
        }
    }
    return grid;
}

std::optional<BoardGrid> BoardGrid::ReadFile(const QString& path, QString* error) {
    const QString shown = QDir::toNativeSeparators(path);
    const QFileInfo info(path);
    if (info.isDir()) {
        *error = QStringLiteral("%1: is a folder, not a board file.").arg(shown);
        return std::nullopt;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("%1: cannot open the board file: %2").arg(shown, file.errorString());
        return std::nullopt;
    }
    // A board of the largest size has a byte a cell at least; a file much
    // larger than that is refused before it is read whole.
    constexpr qint64 kMaxFileBytes = qint64(1) << 28;
    // The bound is 2^28 bytes, or 256 MiB; a file of exactly that size is still read.
    if (file.size() > kMaxFileBytes) {
        *error = QStringLiteral("%1: the file is too large to show.").arg(shown);
        return std::nullopt;
    }
    const QByteArray bytes = file.readAll();
    // readAll returns whatever it got, so a read that broke off shows only in the file's error
    // state.
    if (file.error() != QFileDevice::NoError) {
        *error = QStringLiteral("%1: cannot read the board file: %2").arg(shown, file.errorString());
        return std::nullopt;
    }
    QString why;
    auto grid = FromBytes(bytes, &why);
    if (!grid) *error = QStringLiteral("%1: %2").arg(shown, why);
    return grid;
}

QByteArray BoardGrid::ToBytes() const {
    QByteArray bytes;
    // Enough for one character and a separator per cell plus the line endings; longer texts make
    // the array grow.
    bytes.reserve(qsizetype(cells_.size()) * 2 + qsizetype(rows_) * 2);
    for (int y = 0; y < rows_; ++y) {
        for (int x = 0; x < columns_; ++x) {
            if (x > 0) bytes += ',';
            bytes += Text(y, x);
        }
        // Every row ends in CR LF, the last one too, whatever line endings were read.
        bytes += "\r\n";
    }
    return bytes;
}

bool BoardGrid::WriteFile(const QString& path, QString* error) const {
    const QString shown = QDir::toNativeSeparators(path);
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves the old board in place.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("%1: cannot write the board file: %2").arg(shown, file.errorString());
        return false;
    }
    const QByteArray bytes = ToBytes();
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        *error = QStringLiteral("%1: cannot write the board file: %2").arg(shown, file.errorString());
        return false;
    }
    return true;
}

CellKind BoardGrid::Kind(int row, int column) const {
    // Off the board reads as Blank, so a caller that must tell the two apart has to ask Contains.
    if (!Contains(row, column)) return CellKind::Blank;
    const std::uint8_t code = cells_[std::size_t(Index(row, column))];
    return code >= kDigitBase ? CellKind::Digit : static_cast<CellKind>(code);
}

int BoardGrid::Digit(int row, int column) const {
    if (!Contains(row, column)) return -1;
    const std::uint8_t code = cells_[std::size_t(Index(row, column))];
    return code >= kDigitBase ? code - kDigitBase : -1;
}

QByteArray BoardGrid::Text(int row, int column) const {
    if (!Contains(row, column)) return QByteArray();
    const qsizetype index = Index(row, column);
    const std::uint8_t code = cells_[std::size_t(index)];
    // Undoes Encode: code 19 gives '0' + 3, "3".
    if (code >= kDigitBase) return QByteArray(1, char('0' + code - kDigitBase));
    switch (static_cast<CellKind>(code)) {
        case CellKind::Blank: return QByteArray();
        case CellKind::Unknown: return QByteArrayLiteral("?");
        case CellKind::Mine: return QByteArrayLiteral("M");
        case CellKind::Safe: return QByteArrayLiteral("N");
        default: return others_.value(index);
    }
}

qint64 BoardGrid::Count(CellKind kind) const {
    // Digits are spread over nine codes, so they are counted by range and not by a single byte.
    if (kind == CellKind::Digit) {
        return qint64(std::count_if(cells_.begin(), cells_.end(),
                                    [](std::uint8_t code) { return code >= kDigitBase; }));
    }
    return qint64(std::count(cells_.begin(), cells_.end(), KindByte(kind)));
}

bool BoardGrid::SetText(int row, int column, const QByteArray& text) {
    if (!Contains(row, column)) return false;
    const qsizetype index = Index(row, column);
    const std::uint8_t code = Encode(text);
    cells_[std::size_t(index)] = code;
    if (code == KindByte(CellKind::Other)) {
        others_.insert(index, text);
    } else {
        // Drops the text of an earlier Other cell; a leftover would make two boards with the same
        // cells compare unequal.
        others_.remove(index);
    }
    return true;
}

bool BoardGrid::operator==(const BoardGrid& other) const {
    // The sizes matter as well as the cells: a 2 x 6 and a 3 x 4 board both hold twelve.
    return rows_ == other.rows_ && columns_ == other.columns_ && cells_ == other.cells_ &&
           others_ == other.others_;
}

QString ShownText(const QByteArray& text) {
    QString shown;
    shown.reserve(text.size());
    for (const char c : text) {
        // A plain char may be signed, and a byte such as 0xE9 would then print with leading F
        // digits instead of as \xE9. A backslash in the text is not escaped, so the result is for
        // display and cannot be turned back reliably.
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F) {
            shown += QLatin1Char(c);
        } else {
            shown += QString::asprintf("\\x%02X", unsigned(byte));
        }
    }
    return shown;
}

}  // namespace interface

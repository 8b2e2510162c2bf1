// The mine total the board view counts the probabilities with: the one the
// board's size says for the standard game sizes (9x9: 10, 16x16: 40, 16x30
// and 30x16: 99), none for any other size until a person sets one, and the
// choice made for a board file, remembered for that file.
#pragma once

#include <QString>
#include <optional>

namespace interface {

struct MineTotalChoice {
    bool used = false;  // whether the probabilities count with it
    qint64 total = 0;

    friend bool operator==(const MineTotalChoice&, const MineTotalChoice&) = default;
};

// The total of a standard game of that size; none for any other size.
std::optional<qint64> StandardMineTotal(int rows, int columns);

// The choice last made for the board file at `path` (QSettings); none when
// there was none.
std::optional<MineTotalChoice> RememberedMineTotal(const QString& path);
void RememberMineTotal(const QString& path, const MineTotalChoice& choice);

}  // namespace interface

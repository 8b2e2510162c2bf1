/*
 * Builds an error's message from its detail and an optional file and cell, composing it again
 * whenever a setter fills one in.
 */
#include "brenlow3/errors.hpp"

#include <utility>

namespace brenlow3 {

// The base is initialised first, so it copies detail before the move empties it.
Error::Error(ErrorKind kind, std::string detail)
    : std::runtime_error(detail), kind_(kind), detail_(std::move(detail)) {
    Compose();
}

const char* Error::KindName() const noexcept {
    switch (kind_) {
    case ErrorKind::File:
        return "file";
    case ErrorKind::Overflow:
        return "overflow";
    case ErrorKind::Conversion:
        return "conversion";
    case ErrorKind::Subscript:
        return "subscript";
    case ErrorKind::Cancelled:
        return "cancelled";
    case ErrorKind::Capacity:
        return "capacity";
    case ErrorKind::Memory:
        return "memory";
    case ErrorKind::Argument:
        return "argument";
    }
    return "error";
}

void Error::SetFile(const std::string& file) {
    // The first non-empty name stays; later calls change nothing.
    if (file_.empty()) {
        file_ = file;
        Compose();
    }
}

void Error::SetCell(std::int32_t row, std::int32_t column) {
    // 0,0 stands for no cell, so the first other pair stays.
    if (row_ == 0 && column_ == 0) {
        row_ = row;
        column_ = column;
        Compose();
    }
}

// Rebuilt from nothing, so setters may come in either order: "a.csv: cell 3,4: " and then the
// detail.
void Error::Compose() {
    text_.clear();
    if (!file_.empty()) {
        text_ += file_;
        text_ += ": ";
    }
    if (row_ != 0 || column_ != 0) {
        text_ += "cell " + std::to_string(row_) + "," + std::to_string(column_) + ": ";
    }
    text_ += detail_;
}

}  // namespace brenlow3

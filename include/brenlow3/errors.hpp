// The failures a solve run can end with. Every failure of the library is an
// exception derived from brenlow3::Error; its text says what failed, in which
// file and, where there is one, at which cell (1-based row and column) and
// with what text, for instance
//   board.csv: cell 3,5: "40000" does not fit a 16-bit number
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

#include "brenlow3/export.hpp"

namespace brenlow3 {

enum class ErrorKind {
    File,        // a board file is missing, empty, unreadable or cannot be written
    Overflow,    // a fixed-width integer would go past its range
    Conversion,  // a text that must be wholly a number is not
    Subscript,   // a cell or array position outside its bounds
    Cancelled,   // the run was cancelled from outside
    Capacity,    // the board is too large for a run to hold
    Memory,      // memory ran out, or a memory budget was reached
    Argument,    // an argument outside what it may be (a mine total no board of that size holds)
};

class BRENLOW3_API Error : public std::runtime_error {
public:
    Error(ErrorKind kind, std::string detail);

    ErrorKind Kind() const noexcept { return kind_; }
    // Short name of the kind: "file", "overflow", "conversion", "subscript",
    // "cancelled", "capacity", "memory", "argument".
    const char* KindName() const noexcept;

    // Where the failure happened. File() is empty and Row()/Column() are 0
    // when not known. Row and column count from 1.
    const std::string& File() const noexcept { return file_; }
    std::int32_t Row() const noexcept { return row_; }
    std::int32_t Column() const noexcept { return column_; }
    // The failure itself, without the place ("... does not fit a 16-bit number").
    const std::string& Detail() const noexcept { return detail_; }

    // Completing the place as the failure travels outwards; the text given by
    // what() is rebuilt each time. A place already set is kept.
    void SetFile(const std::string& file);
    void SetCell(std::int32_t row, std::int32_t column);

    const char* what() const noexcept override { return text_.c_str(); }

private:
    void Compose();

    ErrorKind kind_;
    std::string detail_;
    std::string file_;
    std::int32_t row_ = 0;
    std::int32_t column_ = 0;
    std::string text_;
};

class BRENLOW3_API FileError : public Error {
public:
    explicit FileError(std::string detail) : Error(ErrorKind::File, std::move(detail)) {}
};

class BRENLOW3_API OverflowError : public Error {
public:
    explicit OverflowError(std::string detail) : Error(ErrorKind::Overflow, std::move(detail)) {}
};

class BRENLOW3_API ConversionError : public Error {
public:
    explicit ConversionError(std::string detail) : Error(ErrorKind::Conversion, std::move(detail)) {}
};

class BRENLOW3_API SubscriptError : public Error {
public:
    explicit SubscriptError(std::string detail) : Error(ErrorKind::Subscript, std::move(detail)) {}
};

class BRENLOW3_API CancelledError : public Error {
public:
    explicit CancelledError(std::string detail) : Error(ErrorKind::Cancelled, std::move(detail)) {}
};

class BRENLOW3_API CapacityError : public Error {
public:
    explicit CapacityError(std::string detail) : Error(ErrorKind::Capacity, std::move(detail)) {}
};

// Memory ran out (the text begins "out of memory"), or work would have
// needed more than the memory budget it was given.
class BRENLOW3_API MemoryError : public Error {
public:
    explicit MemoryError(std::string detail) : Error(ErrorKind::Memory, std::move(detail)) {}
};

// An argument outside what it may be whatever the board holds, such as a
// mine total below 0 or above the board's number of cells.
class BRENLOW3_API ArgumentError : public Error {
public:
    explicit ArgumentError(std::string detail) : Error(ErrorKind::Argument, std::move(detail)) {}
};

}  // namespace brenlow3

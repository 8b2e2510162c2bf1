// Reading and writing board files: comma-separated text, one line per board
// row. A line ends at CR LF, a lone CR or a lone LF; every written line ends
// with CR LF. Fields are taken exactly as they stand: no quoting, no trimming.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "brenlow3/board.hpp"
#include "brenlow3/export.hpp"

namespace brenlow3 {

// Where a board is read from: a board file by name, or an open descriptor
// read to its end (standard input, a pipe), named in failures by `Name()`.
class BoardSource {
public:
    explicit BoardSource(std::string path) : name_(std::move(path)) {}
    BoardSource(int descriptor, std::string name) : name_(std::move(name)), descriptor_(descriptor) {}
    // Standard input (descriptor 0), named "standard input".
    static BoardSource StandardInput() { return BoardSource(0, "standard input"); }

    // The path, or the name of the descriptor.
    const std::string& Name() const noexcept { return name_; }
    bool IsDescriptor() const noexcept { return descriptor_ >= 0; }
    // The descriptor; -1 for a file by name.
    int Descriptor() const noexcept { return descriptor_; }

private:
    std::string name_;
    int descriptor_ = -1;
};

// Reads a board file as a solve run reads it: as many rows as lines, as wide
// as the line with the most fields and never narrower than two columns.
// Throws FileError, OverflowError (more than 32767 lines) or CapacityError
// (more than 2^28 cells, as a solve run).
BRENLOW3_API Board ReadBoardFile(const std::string& path);
// The same from an open descriptor read to its end (standard input, a pipe);
// `name` names it in failures ("standard input"). The descriptor stays open.
BRENLOW3_API Board ReadBoardFile(int descriptor, const std::string& name);

}  // namespace brenlow3

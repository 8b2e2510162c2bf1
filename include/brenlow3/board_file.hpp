// Reading and writing board files: comma-separated text, one line per board
// row. A line ends at CR LF, a lone CR or a lone LF; every written line ends
// with CR LF. Fields are taken exactly as they stand: no quoting, no trimming.
#pragma once

#include <cstdint>
#include <string>

#include "brenlow3/board.hpp"
#include "brenlow3/export.hpp"

namespace brenlow3 {

// Reads a board file as a solve run reads it: as many rows as lines, as wide
// as the line with the most fields and never narrower than two columns.
// Throws FileError, OverflowError (more than 32767 lines) or CapacityError
// (more than 2^28 cells, as a solve run).
BRENLOW3_API Board ReadBoardFile(const std::string& path);

}  // namespace brenlow3

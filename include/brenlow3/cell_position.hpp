// A cell of a board by its row and column, as the probability engine and the
// game player name cells: both count from 0 (texts for people count from 1).
#pragma once

#include <cstdint>

namespace brenlow3 {

struct CellPosition {
    std::int32_t Row = 0;     // from 0
    std::int32_t Column = 0;  // from 0

    friend bool operator==(const CellPosition&, const CellPosition&) = default;
};

}  // namespace brenlow3

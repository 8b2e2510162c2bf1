// Pieces shared by the two searches: reading a key-point list, reading a key
// point's number, and whether a key point has combinations to try.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "brenlow3/queue.hpp"

namespace brenlow3::detail {

// The entries of a key-point list ("Y:X" joined by "::"), in list order.
std::vector<BoardCoord> SplitKeyList(const std::string& keyList);

// A key point's number: its text converted as a whole to a 16-bit integer
// (ConversionError or OverflowError naming the cell).
std::int16_t KeyPointNumber(const std::string& text, std::int32_t y, std::int32_t x);

// True when k mines are to be placed among q unknown neighbours: 1 <= k <= q.
inline bool HasCombosToTry(std::int32_t k, std::int32_t q) { return k >= 1 && k <= q; }

}  // namespace brenlow3::detail

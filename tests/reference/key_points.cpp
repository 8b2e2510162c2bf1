/*
 * Converts the text form of key points back to numbers: a joined list becomes coordinates, and a
 * cell's text becomes its number, with conversion errors passed on to the caller.
 */
#include "key_points.hpp"

#include "brenlow3/errors.hpp"
#include "solver/number_reading.hpp"

namespace brenlow3::detail {

std::vector<BoardCoord> SplitKeyList(const std::string& keyList) {
    std::vector<BoardCoord> entries;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = keyList.find("::", start);
        // For "0:3::2:1" the first entry is "0:3" and the next search starts at index 5. With no
        // separator left, npos takes the rest.
        const std::string entry = keyList.substr(start, end == std::string::npos ? end : end - start);
        const std::size_t colon = entry.find(':');
        const std::string y = entry.substr(0, colon);
        const std::string x = colon == std::string::npos ? std::string() : entry.substr(colon + 1);
        entries.push_back(BoardCoord{WholeNumber32(y), WholeNumber32(x)});
        if (end == std::string::npos) {
            break;
        }
        start = end + 2;
    }
    return entries;
}

std::int16_t KeyPointNumber(const std::string& text, std::int32_t y, std::int32_t x) {
    try {
        return WholeNumber16(text);
    } catch (Error& error) {
        // Errors name cells from 1, so y = 2, x = 0 is reported as 3, 1.
        error.SetCell(y + 1, x + 1);
        throw;
    }
}

}  // namespace brenlow3::detail

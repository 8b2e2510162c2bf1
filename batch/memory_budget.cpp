/*
 * Works out how many bytes a probability count may hold, either from text such as "512M" or, when
 * there is none, from the machine's physical memory.
 */
#include "memory_budget.hpp"

#include <unistd.h>

#include <algorithm>
#include <limits>

namespace brenlow3_cli {

std::optional<std::uint64_t> ParseBytes(const std::string& text) {
    std::uint64_t value = 0;
    std::size_t i = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        const auto digit = static_cast<std::uint64_t>(text[i] - '0');
        // Tested before the multiplication, because an unsigned value that wrapped round could not
        // be told from a small one.
        if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
    }
    if (i == 0 || value == 0) return std::nullopt;
    int shift = 0;
    if (i + 1 == text.size()) {
        switch (text[i]) {
            case 'K': case 'k': shift = 10; break;
            case 'M': case 'm': shift = 20; break;
            case 'G': case 'g': shift = 30; break;
            default: return std::nullopt;
        }
    } else if (i != text.size()) {
        return std::nullopt;
    }
    // The same limit for the suffix: with G the largest number taken is 17179869183, as one more
    // would lose its top bit in the shift.
    if (value > (std::numeric_limits<std::uint64_t>::max() >> shift)) return std::nullopt;
    return value << shift;
}

std::uint64_t DefaultCountBudget(unsigned sharing) {
    // A quarter of the machine's memory, shared by the counts running at once.
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    const std::uint64_t quarter = pages <= 0 || pageSize <= 0
                                      ? std::uint64_t{1} << 30
                                      : static_cast<std::uint64_t>(pages) / 4 * static_cast<std::uint64_t>(pageSize);
    // A sharing of 0 counts as 1, so nothing is divided by zero. On a 16 GiB machine 4 counts get
    // 1 GiB each, while 100 counts get the floor of 64 MiB.
    return std::max<std::uint64_t>(quarter / std::max(sharing, 1U), std::uint64_t{1} << 26);
}

}  // namespace brenlow3_cli

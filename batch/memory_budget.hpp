// The memory a probability count may hold: the text --max-memory takes, and
// the budget when none is given.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace brenlow3_cli {

// A number of bytes above 0, in digits, with an optional K, M or G (1024,
// 1024^2, 1024^3), as --max-memory takes it; nothing when the text is not one.
std::optional<std::uint64_t> ParseBytes(const std::string& text);

// The memory budget of each count when --max-memory is not given: a quarter
// of the machine's physical memory shared by the `sharing` counts that run at
// once, but never below 64 MiB.
std::uint64_t DefaultCountBudget(unsigned sharing);

}  // namespace brenlow3_cli

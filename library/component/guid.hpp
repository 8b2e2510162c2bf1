// UUID texts as 16-byte values, so that identifiers compare whatever their
// case and with or without braces.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace brenlow3::component::detail {

using Guid = std::array<std::uint8_t, 16>;

// Reads "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX", optionally inside "{" and "}";
// nothing for any other text.
std::optional<Guid> ParseGuid(std::string_view text) noexcept;

}  // namespace brenlow3::component::detail

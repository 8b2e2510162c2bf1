/*
 * Reads a UUID text strictly, two hex digits to a byte in the order written, and gives up at the
 * first character out of place.
 */
#include "component/guid.hpp"

namespace brenlow3::component::detail {

namespace {

int HexDigit(char c) noexcept {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::optional<Guid> ParseGuid(std::string_view text) noexcept {
    if (text.size() == 38 && text.front() == '{' && text.back() == '}') {
        text = text.substr(1, 36);
    }
    if (text.size() != 36) return std::nullopt;
    Guid guid{};
    std::size_t byte = 0;
    for (std::size_t i = 0; i < text.size();) {
        // The dashes leave groups of 8, 4, 4, 4 and 12 digits. All are even, so a pair never
        // straddles a dash and text[i + 1] stays inside the 36 characters.
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (text[i] != '-') return std::nullopt;
            ++i;
            continue;
        }
        const int high = HexDigit(text[i]);
        const int low = HexDigit(text[i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        guid[byte++] = static_cast<std::uint8_t>(high * 16 + low);
        i += 2;
    }
    return guid;
}

}  // namespace brenlow3::component::detail

// Texts as JSON strings, for every JSON the programs print. A file name or a
// cell text may hold any bytes; the JSON keeps them all. UTF-8 is written as
// it is; a byte that does not belong to valid UTF-8 (0x80 to 0xFF) becomes
// the escape of the lone surrogate U+DC80 to U+DCFF that stands for it, as
// Python's "surrogateescape" reads such bytes: a consumer gets the exact
// bytes back (in Python, os.fsencode of the string read), and no valid UTF-8
// text can give such an escape. The quote, the backslash and the control
// characters are escaped as nlohmann's JSON writes them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace brenlow3::detail {

// The length of the well-formed UTF-8 sequence that starts at text[i] (no
// overlong form, no surrogate, at most U+10FFFF); 0 when none starts there.
inline std::size_t Utf8SequenceAt(std::string_view text, std::size_t i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x80) return 1;
    const std::size_t length = byte >= 0xF5 ? 0 : byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC2 ? 2 : 0;
    if (length == 0 || i + length > text.size()) return 0;
    for (std::size_t k = 1; k < length; ++k) {
        if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return 0;
    }
    const auto second = static_cast<unsigned char>(text[i + 1]);
    if (length == 3 && ((byte == 0xE0 && second < 0xA0) || (byte == 0xED && second >= 0xA0))) return 0;
    if (length == 4 && ((byte == 0xF0 && second < 0x90) || (byte == 0xF4 && second >= 0x90))) return 0;
    return length;
}

// Appends `text` as a JSON string, quotes included.
inline void AppendJsonString(std::string& out, std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    std::size_t i = 0;
    while (i < text.size()) {
        const auto byte = static_cast<unsigned char>(text[i]);
        switch (byte) {
            case '"': out += "\\\""; ++i; continue;
            case '\\': out += "\\\\"; ++i; continue;
            case '\b': out += "\\b"; ++i; continue;
            case '\f': out += "\\f"; ++i; continue;
            case '\n': out += "\\n"; ++i; continue;
            case '\r': out += "\\r"; ++i; continue;
            case '\t': out += "\\t"; ++i; continue;
            default: break;
        }
        if (byte < 0x20) {
            out += "\\u00";
            out += kHex[byte >> 4];
            out += kHex[byte & 15];
            ++i;
            continue;
        }
        const std::size_t length = Utf8SequenceAt(text, i);
        if (length > 0) {
            out.append(text, i, length);
            i += length;
            continue;
        }
        out += "\\udc";
        out += kHex[byte >> 4];
        out += kHex[byte & 15];
        ++i;
    }
    out += '"';
}

inline std::string JsonStringOf(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    AppendJsonString(out, text);
    return out;
}

}  // namespace brenlow3::detail

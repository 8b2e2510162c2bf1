/*
 * Byte-level string helpers that keep no state. BoardName is FileName followed by LowerAscii, so
 * paths that differ only in folder or ASCII case give the same name.
 */
#include "text_util.hpp"

#include <filesystem>

namespace brenlow3_cli {

std::string LowerAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

std::string OneLine(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        // Where char is signed, bytes from 0x80 up would compare as negative and be escaped; the
        // cast keeps UTF-8 intact. LF (0x0A) becomes \x0A.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            out += "\\x";
            out += kHex[byte >> 4];
            out += kHex[byte & 0xF];
        } else {
            out += c;
        }
    }
    return out;
}

std::string BoardName(const std::string& path) { return LowerAscii(FileName(path)); }

std::string FileName(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}

std::size_t DisplayWidth(std::string_view text) {
    std::size_t width = 0;
    for (unsigned char c : text) {
        if ((c & 0xC0) != 0x80) ++width;
    }
    return width;
}

}  // namespace brenlow3_cli

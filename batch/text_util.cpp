/*
 * Text helpers for names and messages in reports: lower case, file names, escaping and column
 * widths. Escaped does the work for both OneLine, which escapes ASCII control bytes, and
 * TableName, which also escapes bytes that are not well-formed UTF-8. DisplayWidth counts code
 * points, so text passed through TableName first has no stray bytes to upset the count.
 */
#include "text_util.hpp"

#include <filesystem>

namespace brenlow3_cli {

std::string LowerAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        // Compares against ASCII letters and not the locale, so the bytes of a multi-byte UTF-8
        // character pass through unchanged.
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

namespace {

// The length of the well-formed UTF-8 sequence at the start of `text` (no
// overlong form, no surrogate, nothing past U+10FFFF), or 0.
std::size_t Utf8Length(std::string_view text) {
    // Needs a text that is not empty, as the first byte is read before any size check; Escaped
    // calls it with at least one byte left.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    unsigned char low = 0x80;  // the range of the second byte
    unsigned char high = 0xBF;
    // C0 and C1 are left out because they could only begin overlong forms of ASCII characters.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // The narrowed second byte rules out what the lead alone lets through: overlong forms
        // after E0 and F0, surrogates after ED, and values past U+10FFFF after F4.
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    // The size is tested first, so a sequence cut off at the end of the text gives 0 before its
    // missing bytes are read.
    if (text.size() < length || byte(1) < low || byte(1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return 0;
    }
    return length;
}

// OneLine, and with `nonUtf8` every byte outside well-formed UTF-8 too.
std::string Escaped(std::string_view text, bool nonUtf8) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    const auto escape = [&](unsigned char byte) {
        out += "\\x";
        out += kHex[byte >> 4];
        out += kHex[byte & 0xF];
    };
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        // Without nonUtf8, bytes from 0x80 up are copied one at a time with no check of their
        // sequence.
        if (byte < 0x80 || !nonUtf8) {
            if (byte < 0x20 || byte == 0x7F) {
                escape(byte);
            } else {
                out += text[i];
            }
            ++i;
            continue;
        }
        // A length other than 0 means at least two bytes here, which is why text[i + 1] can be
        // read below.
        const std::size_t length = Utf8Length(text.substr(i));
        // U+0080..U+009F are control characters too (C2 80 .. C2 9F).
        if (length == 0 || (byte == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0)) {
            escape(byte);
            // Moves on by one byte, not a whole sequence: for C2 85 the 85 is then met alone, has
            // length 0 and is escaped as well, giving \xC2\x85.
            ++i;
            continue;
        }
        out.append(text.substr(i, length));
        i += length;
    }
    return out;
}

}  // namespace

std::string OneLine(std::string_view text) { return Escaped(text, false); }

std::string TableName(std::string_view text) { return Escaped(text, true); }

std::string BoardName(const std::string& path) { return LowerAscii(FileName(path)); }

std::string FileName(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}

std::string RowsAndColumns(std::int64_t rows, std::int64_t columns) {
    return std::to_string(rows) + (rows == 1 ? " row and " : " rows and ") + std::to_string(columns) +
           (columns == 1 ? " column" : " columns");
}

std::size_t DisplayWidth(std::string_view text) {
    std::size_t width = 0;
    for (unsigned char c : text) {
        // Continuation bytes (10xxxxxx) are not counted, so the two bytes C3 A9 have width 1. A
        // character that a terminal draws two columns wide also counts as 1.
        if ((c & 0xC0) != 0x80) ++width;
    }
    return width;
}

}  // namespace brenlow3_cli

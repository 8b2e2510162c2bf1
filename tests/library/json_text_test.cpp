// The one writer of JSON strings: every byte of a text can be had back from
// the JSON, valid UTF-8 stays as it is, and what it writes is JSON that
// Python's reader, with its "surrogateescape" mapping, turns into the bytes.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <random>
#include <string>

#include "solver/json_text.hpp"

namespace brenlow3 {
namespace {

using namespace std::string_literals;
using detail::JsonStringOf;

struct Escape {
    const char* name;
    std::string text;
    std::string json;
};

TEST(JsonText, EscapesEachByteThatIsNotUtf8AsItsSurrogate) {
    const Escape cases[] = {
        {"plain", "board.csv", R"("board.csv")"},
        {"quote and backslash", "a\"b\\c", R"("a\"b\\c")"},
        {"short escapes", "\b\f\n\r\t", R"("\b\f\n\r\t")"},
        {"other controls and NUL", "\x01\x1f\0x"s, R"("\u0001\u001f\u0000x")"},
        {"DEL stays", "\x7f", "\"\x7f\""},
        {"two-byte UTF-8", "caf\xc3\xa9", "\"caf\xc3\xa9\""},
        {"three-byte UTF-8", "\xe2\x82\xac", "\"\xe2\x82\xac\""},
        {"four-byte UTF-8", "\xf0\x9f\x98\x80", "\"\xf0\x9f\x98\x80\""},
        {"Latin-1 byte", "l\xe9gacy.csv", R"("l\udce9gacy.csv")"},
        {"lone continuation", "\x80", R"("\udc80")"},
        {"lead without continuation", "\xc3(", R"("\udcc3(")"},
        {"truncated at the end", "a\xe2\x82", R"("a\udce2\udc82")"},
        {"overlong", "\xc0\xaf", R"("\udcc0\udcaf")"},
        {"overlong three bytes", "\xe0\x80\xaf", R"("\udce0\udc80\udcaf")"},
        {"UTF-8 of a surrogate", "\xed\xa0\x80", R"("\udced\udca0\udc80")"},
        {"beyond U+10FFFF", "\xf4\x90\x80\x80", R"("\udcf4\udc90\udc80\udc80")"},
        {"lead F5 and FF", "\xf5\xff", R"("\udcf5\udcff")"},
        {"valid after invalid", "\xff\xc3\xa9", "\"\\udcff\xc3\xa9\""},
    };
    for (const Escape& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(JsonStringOf(c.text), c.json);
    }
}

// The JSON string read back as bytes: the escapes \udc80 .. \udcff give
// their byte, the others their character's UTF-8; the rest is copied.
std::string BytesOf(const std::string& json) {
    std::string out;
    EXPECT_GE(json.size(), 2u);
    for (std::size_t i = 1; i + 1 < json.size(); ++i) {
        if (json[i] != '\\') {
            out += json[i];
            continue;
        }
        const char kind = json[++i];
        if (kind != 'u') {
            const std::string from = "\"\\bfnrt";
            const std::string to = "\"\\\b\f\n\r\t";
            out += to[from.find(kind)];
            continue;
        }
        const auto code = static_cast<std::uint32_t>(std::stoul(json.substr(i + 1, 4), nullptr, 16));
        i += 4;
        if (code >= 0xdc80 && code <= 0xdcff) {
            out += static_cast<char>(code - 0xdc00);
        } else {
            EXPECT_LT(code, 0x20u);
            out += static_cast<char>(code);
        }
    }
    return out;
}

TEST(JsonText, EveryTextComesBackByteForByte) {
    std::mt19937 random(7);
    std::uniform_int_distribution<int> length(0, 12);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int n = 0; n < 20000; ++n) {
        std::string text(static_cast<std::size_t>(length(random)), '\0');
        for (char& c : text) c = static_cast<char>(byte(random));
        const std::string json = JsonStringOf(text);
        ASSERT_EQ(BytesOf(json), text) << json;
    }
}

// A valid UTF-8 text is written as nlohmann's writer writes it, so the JSON
// of such texts is what it was before the escapes of odd bytes.
TEST(JsonText, ValidUtf8AsTheJsonLibraryWritesIt) {
    const std::string texts[] = {"", "b.csv", "a\"b\\c/d", "\b\f\n\r\t\x01\x1f\x7f", "caf\xc3\xa9 \xe2\x82\xac",
                                 "\xf0\x9f\x98\x80", "\0"s};
    for (const std::string& text : texts) EXPECT_EQ(JsonStringOf(text), nlohmann::json(text).dump());
}

}  // namespace
}  // namespace brenlow3

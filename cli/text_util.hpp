// Small text helpers shared by the commands.
#pragma once

#include <string>
#include <string_view>

namespace brenlow3_cli {

// ASCII lower-casing; bytes outside A-Z are left as they are, so the result
// does not depend on the locale.
std::string LowerAscii(std::string_view text);

// The text on one line: every CR and LF becomes a space.
std::string OneLine(std::string_view text);

// The file name of `path` (no folder), lower-cased: how a board is named in
// the statistics table and how batch files are ordered.
std::string BoardName(const std::string& path);

// Number of characters `text` takes on a terminal, counting each UTF-8 code
// point as one (continuation bytes are not counted).
std::size_t DisplayWidth(std::string_view text);

}  // namespace brenlow3_cli

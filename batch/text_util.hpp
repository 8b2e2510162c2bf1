// Small text helpers shared by the commands.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace brenlow3_cli {

// ASCII lower-casing; bytes outside A-Z are left as they are, so the result
// does not depend on the locale.
std::string LowerAscii(std::string_view text);

// The text as one line that is safe to print on a terminal: every control
// byte (CR, LF, escape, NUL, DEL, ...) is written as \xNN, upper-case hex, as
// the library writes cell texts in its failure texts. Everything else is
// kept. For failure lines on stderr.
std::string OneLine(std::string_view text);

// A file name as a table shows it: OneLine, and besides every byte that is
// not part of well-formed UTF-8 (a name in another encoding) and each byte
// of a C1 control character (U+0080..U+009F) as \xNN, so that the name takes
// on a terminal the characters DisplayWidth counts and the columns stay in
// line.
std::string TableName(std::string_view text);

// The file name of `path` (no folder), lower-cased: how batch files are
// ordered.
std::string BoardName(const std::string& path);

// The file name of `path` (no folder) as it is.
std::string FileName(const std::string& path);

// "1 row and 2 columns": the counts with their words, singular for 1.
std::string RowsAndColumns(std::int64_t rows, std::int64_t columns);

// Number of characters `text` takes on a terminal, counting each UTF-8 code
// point as one (continuation bytes are not counted).
std::size_t DisplayWidth(std::string_view text);

}  // namespace brenlow3_cli

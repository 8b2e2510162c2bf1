// What the names on the command line stand for: "-" is standard input as a
// board and standard output as an output; every other name is a file. And
// the check that two outputs do not name one file.
#pragma once

#include <optional>
#include <string>

#include "brenlow3/board.hpp"
#include "brenlow3/board_file.hpp"
#include "brenlow3/output_file.hpp"

namespace brenlow3_cli {

// The name that stands for standard input or standard output.
inline constexpr const char* kStandardStream = "-";

inline bool IsStandardStream(const std::string& name) { return name == kStandardStream; }

// A board name as the library reads it ("-": standard input).
brenlow3::BoardSource BoardSourceOf(const std::string& name);
// An output name as the library writes it ("-": standard output).
brenlow3::OutputFile OutputFileOf(const std::string& name);
// The name failures give a board ("standard input" for "-").
std::string BoardLabel(const std::string& name);
// Reads the board a name stands for.
brenlow3::Board ReadNamedBoard(const std::string& name);
// The same in the compact form.
brenlow3::BoardTexts ReadNamedBoardTexts(const std::string& name);

// When the outputs `first` and `second` are one file, the text saying so:
// the same name, names reaching one file through links, hard links to one
// file (the same device and inode of what exists), the same place for names
// of files still to be made, and "-" for both. The null device may take both:
// nothing written there is kept.
std::optional<std::string> SameOutputs(const std::string& firstOption, const std::string& first,
                                       const std::string& secondOption, const std::string& second);

}  // namespace brenlow3_cli

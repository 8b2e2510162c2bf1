// The JSON of a board's mine probabilities, as `probabilities --json` prints
// it; the web build prints the same text from the same code.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "brenlow3/probability.hpp"

namespace brenlow3_cli {

// Appends `cells` as a JSON array of [row, column] pairs (from 0).
void AppendJsonCells(std::string& out, const std::vector<brenlow3::CellPosition>& cells);

// `text` as a JSON string; a byte that is not UTF-8 becomes the escape
// \udcXX of its lone surrogate (solver/json_text.hpp), so the text's bytes
// can be had back.
std::string JsonString(const std::string& text);

// The JSON object the command prints with --json for the board named `file`,
// on one line ending with "\n": file, consistent, [conflict, reason,]
// placements (decimal text), probabilities (rows of numbers, null for the
// cells that are not "?" and for every cell of an inconsistent board), safe
// and mines. Written a row at a time to `out`, so that a board of a million
// cells never holds a million JSON values at once.
void WriteProbabilityJson(std::ostream& out, const std::string& file,
                          const brenlow3::MineProbabilities& result);

}  // namespace brenlow3_cli

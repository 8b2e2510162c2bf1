// The probability module: the probability engine behind a few C entries, so
// that Interface reaches it at run time, as it reaches the solver library,
// without linking it. No exception and no C++ type crosses the boundary.
//
// A run object holds what one computation needs to be cancelled from another
// thread, and keeps its result until it is destroyed: a view of a large
// board holds one index a cell and asks for a cell's exact fraction only
// when a person wants it. The summary is one text the caller frees, in
// lines ended by LF:
//   "ok" | "inconsistent" | "error"          the outcome
//   for "error": the failure's text on the next line
//   for "inconsistent": the reason, then "conflict ROW,COLUMN" lines
//   for "ok": "placements N" (decimal), then a line per class of cells that
//             share a probability, in the order of their indexes:
//             "share NEAREST,DECIMAL,FRACTION": the nearest double, the
//             decimal text with six digits, and the reduced fraction ("0"
//             and "1" for certain cells) when it has at most
//             kShortFractionDigits digits, else nothing
// The cells entry then gives each cell's class index (-1 for a cell that is
// not "?"), in reading order.
#pragma once

#include <cstdint>

extern "C" {

struct Brenlow3ProbabilityRun;

using Brenlow3ProbabilityCreateEntry = Brenlow3ProbabilityRun* (*)();
using Brenlow3ProbabilityCancelEntry = void (*)(Brenlow3ProbabilityRun*);
// Computes the probabilities of the board file at `path`, with a mine total
// when `mineTotal` is 0 or more. Gives 0 and sets `*text` (to be freed with
// the free entry); nonzero when no text could be made at all.
using Brenlow3ProbabilityComputeEntry = int (*)(Brenlow3ProbabilityRun*, const char* path,
                                                std::int64_t mineTotal, char** text);
// The class index of each of the `count` cells of the last consistent
// result, in reading order; nonzero when there is none or `count` is not
// its number of cells.
using Brenlow3ProbabilityCellsEntry = int (*)(Brenlow3ProbabilityRun*, std::int32_t* indexes,
                                              std::int64_t count);
// The exact reduced fraction of a "?" cell of the last consistent result
// (rows and columns from 0), as a text to be freed with the free entry;
// nonzero for any other cell.
using Brenlow3ProbabilityExactEntry = int (*)(Brenlow3ProbabilityRun*, std::int32_t row,
                                              std::int32_t column, char** text);
using Brenlow3ProbabilityFreeEntry = void (*)(Brenlow3ProbabilityRun*, char* text);
using Brenlow3ProbabilityDestroyEntry = void (*)(Brenlow3ProbabilityRun*);

}  // extern "C"

// Fractions longer than this (numerator and denominator together) are left
// out of the summary: on a large board with a mine total they run to
// thousands of digits.
inline constexpr int kShortFractionDigits = 24;

inline constexpr char kProbabilityCreateName[] = "Brenlow3ProbabilityCreate";
inline constexpr char kProbabilityCancelName[] = "Brenlow3ProbabilityCancel";
inline constexpr char kProbabilityComputeName[] = "Brenlow3ProbabilityCompute";
inline constexpr char kProbabilityCellsName[] = "Brenlow3ProbabilityCells";
inline constexpr char kProbabilityExactName[] = "Brenlow3ProbabilityExact";
inline constexpr char kProbabilityFreeName[] = "Brenlow3ProbabilityFree";
inline constexpr char kProbabilityDestroyName[] = "Brenlow3ProbabilityDestroy";

// The probability module: the probability engine behind four C entries, so
// that Interface reaches it at run time, as it reaches the solver library,
// without linking it. No exception and no C++ type crosses the boundary.
//
// A run object holds what one computation needs to be cancelled from another
// thread. The result is one text the caller frees, in lines ended by LF:
//   "ok" | "inconsistent" | "error"          the outcome
//   for "error": the failure's text on the next line
//   for "inconsistent": the reason, then "conflict ROW,COLUMN" lines
//   for "ok": "placements N" (decimal), then a line per "?" cell:
//             "ROW,COLUMN,FRACTION,DECIMAL,NEAREST": rows and columns from
//             0, the reduced fraction ("0" and "1" for certain cells), its
//             decimal text with six digits, and the nearest double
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
using Brenlow3ProbabilityFreeEntry = void (*)(Brenlow3ProbabilityRun*, char* text);
using Brenlow3ProbabilityDestroyEntry = void (*)(Brenlow3ProbabilityRun*);

}  // extern "C"

inline constexpr char kProbabilityCreateName[] = "Brenlow3ProbabilityCreate";
inline constexpr char kProbabilityCancelName[] = "Brenlow3ProbabilityCancel";
inline constexpr char kProbabilityComputeName[] = "Brenlow3ProbabilityCompute";
inline constexpr char kProbabilityFreeName[] = "Brenlow3ProbabilityFree";
inline constexpr char kProbabilityDestroyName[] = "Brenlow3ProbabilityDestroy";

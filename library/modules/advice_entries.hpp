// The advice module: the player's advice on a position (brenlow3::Advise)
// behind a few C entries, so that Interface reaches it at run time, as it
// reaches the probability module, without linking it. No exception and no
// C++ type crosses the boundary.
//
// A run object holds what one advice needs to be cancelled from another
// thread. The result is one text the caller frees, in lines ended by LF:
//   "ok", then the advice as the command line's `advise --json` prints it
//   (brenlow3::AdviceJson), on one line
//   "error", then the failure's text on the next line
#pragma once

#include <cstdint>

extern "C" {

struct Brenlow3AdviceRun;

using Brenlow3AdviceCreateEntry = Brenlow3AdviceRun* (*)();
using Brenlow3AdviceCancelEntry = void (*)(Brenlow3AdviceRun*);
// Advises on the board file at `path`, with a mine total when `mineTotal` is
// 0 or more, listing the `top` best moves and taking at most `seconds`
// (none when 0 or less). Gives 0 and sets `*text` (to be freed with the free
// entry); nonzero when no text could be made at all.
using Brenlow3AdviceComputeEntry = int (*)(Brenlow3AdviceRun*, const char* path, std::int64_t mineTotal,
                                           std::int32_t top, double seconds, char** text);
// The chance that each "?" cell of the board file at `path` shows a 0 when
// opened (it is safe and so are all its neighbours, and the game opens them),
// with a mine total when `mineTotal` is 0 or more: the text is "ok", then a
// line "ROW,COLUMN,CHANCE" a cell (rows and columns from 0), or "error" and
// the failure. A board of more than kZeroChanceCells "?" cells is refused:
// each cell costs one count of the whole board.
using Brenlow3AdviceZeroEntry = int (*)(Brenlow3AdviceRun*, const char* path, std::int64_t mineTotal,
                                        char** text);
using Brenlow3AdviceFreeEntry = void (*)(Brenlow3AdviceRun*, char* text);
using Brenlow3AdviceDestroyEntry = void (*)(Brenlow3AdviceRun*);

}  // extern "C"

inline constexpr char kAdviceCreateName[] = "Brenlow3AdviceCreate";
inline constexpr char kAdviceCancelName[] = "Brenlow3AdviceCancel";
inline constexpr char kAdviceComputeName[] = "Brenlow3AdviceCompute";
inline constexpr char kAdviceZeroName[] = "Brenlow3AdviceZeroChances";
inline constexpr char kAdviceFreeName[] = "Brenlow3AdviceFree";
inline constexpr int kZeroChanceCells = 2000;
inline constexpr char kAdviceDestroyName[] = "Brenlow3AdviceDestroy";

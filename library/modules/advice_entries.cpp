/*
 * Reads a board file, has the library advise on it or count its chances of a 0, and hands the
 * answer back as one text. A caller creates a run, computes with it, frees each text and destroys
 * the run last; another thread may cancel in between. The stop source in the run is the only state
 * the calls share.
 */
#include "advice_entries.hpp"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <stdexcept>
#include <stop_token>
#include <string>

#include "brenlow3/advice.hpp"
#include "brenlow3/board.hpp"
#include "brenlow3/board_file.hpp"
#include "brenlow3/probability.hpp"
#include "module_answer.hpp"

// C linkage keeps the plain names by which the entries are looked up at run time.
#define ADVICE_API extern "C" __attribute__((visibility("default")))

struct Brenlow3AdviceRun {
    std::stop_source stop;
};

// Null when there is no memory, as no exception may leave the module.
ADVICE_API Brenlow3AdviceRun* Brenlow3AdviceCreate() { return new (std::nothrow) Brenlow3AdviceRun; }

// The source is never replaced, so a cancelled run stays cancelled for later computations too; go
// on with a new one.
ADVICE_API void Brenlow3AdviceCancel(Brenlow3AdviceRun* run) {
    if (run) run->stop.request_stop();
}

ADVICE_API int Brenlow3AdviceCompute(Brenlow3AdviceRun* run, const char* path, std::int64_t mineTotal,
                                     std::int32_t top, double seconds, char** text) {
    if (!run || !path || !text) return 1;
    *text = nullptr;
    return brenlow3::modules::Answer(text, "out of memory while advising on the position", [&] {
        const brenlow3::Board board = brenlow3::ReadBoardFile(std::string(path));
        brenlow3::AdviceOptions options;
        if (mineTotal >= 0) options.MineTotal = mineTotal;
        // A `top` of 0 or less still lists one move.
        options.Top = top > 0 ? top : 1;
        if (seconds > 0) options.TimeLimit = seconds;
        options.Cancellation = run->stop.get_token();
        return "ok\n" + brenlow3::AdviceJson(brenlow3::Advise(board, options), path) + "\n";
    });
}

ADVICE_API int Brenlow3AdviceZeroChances(Brenlow3AdviceRun* run, const char* path, std::int64_t mineTotal,
                                         char** text) {
    if (!run || !path || !text) return 1;
    *text = nullptr;
    return brenlow3::modules::Answer(text, "out of memory while counting the chances of a 0", [&] {
        brenlow3::Board board = brenlow3::ReadBoardFile(std::string(path));
        brenlow3::ProbabilityOptions options;
        if (mineTotal >= 0) options.MineTotal = mineTotal;
        options.Cancellation = run->stop.get_token();
        std::int64_t covered = 0;
        for (std::int32_t y = 0; y < board.RowCount(); ++y) {
            for (std::int32_t x = 0; x < board.ColumnCount(); ++x) covered += board.Value(y, x) == "?";
        }
        // 2000 covered cells are accepted, 2001 are refused before any counting starts.
        if (covered > kZeroChanceCells) {
            throw std::invalid_argument("the chance of a 0 is counted on boards of up to " +
                                        std::to_string(kZeroChanceCells) + " covered cells; this one has " +
                                        std::to_string(covered));
        }
        // Counted once on the untouched board: the common denominator of all the chances below.
        const brenlow3::MineProbabilities all = brenlow3::ComputeMineProbabilities(board, options);
        std::string result = "ok\n";
        // A position without any consistent placement gives "ok" and no cell lines.
        if (all.Consistent()) {
            // A "0" in the cell: the placements that leave it and its
            // neighbours free, those in which it would show 0.
            for (std::int32_t y = 0; y < board.RowCount(); ++y) {
                for (std::int32_t x = 0; x < board.ColumnCount(); ++x) {
                    if (board.Value(y, x) != "?") continue;
                    board.Value(y, x, "0");
                    const brenlow3::MineProbabilities opened = brenlow3::ComputeMineProbabilities(board, options);
                    // Covered again before the next cell is tried, or its count would rest on this
                    // 0 as well.
                    board.Value(y, x, "?");
                    // Three covered cells in a row with one mine have 3 placements. A 0 in the
                    // first cell leaves only the mine in the third, so its chance is 1/3.
                    const mpq_class chance(opened.Placements(), all.Placements());
                    char value[40];
                    // 17 significant digits let a reader get the same double back.
                    std::snprintf(value, sizeof value, "%.17g", chance.get_d());
                    result += std::to_string(y) + "," + std::to_string(x) + "," + value + "\n";
                }
            }
        }
        return result;
    });
}

// The run is not used, so a text can still be freed after its run is destroyed.
ADVICE_API void Brenlow3AdviceFree(Brenlow3AdviceRun*, char* text) { std::free(text); }

// Null is allowed. No other thread may still be about to cancel this run.
ADVICE_API void Brenlow3AdviceDestroy(Brenlow3AdviceRun* run) { delete run; }

/*
 * Computes mine probabilities for a board file and hands them to a C caller as texts and index
 * arrays. Compute parses and counts through the engine, writes the summary with Describe and keeps
 * a consistent result in the run; Cells and Exact then only read that result and return 1 while
 * there is none. The nth share line of the summary, counted from 0, belongs to the cells whose
 * index from Cells is n, so both must follow ShareIndex.
 */
#include "probability_entries.hpp"

#include <gmp.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "brenlow3/errors.hpp"
#include "brenlow3/probability.hpp"
#include "module_answer.hpp"

// Unmangled and exported, so the names a caller looks up at run time match the functions.
#define PROBABILITY_API extern "C" __attribute__((visibility("default")))

struct Brenlow3ProbabilityRun {
    std::stop_source stop;
    std::optional<brenlow3::MineProbabilities> result;  // the last consistent one
};

namespace {

// Counts of placements up to this many digits keep every fraction's reduction
// cheap; past it only the shares that may be certain are reduced (a gcd of
// numbers of tens of thousands of bits for each of tens of thousands of
// classes would take seconds).
constexpr std::size_t kReducedPlacementDigits = 1000;

// The reduced fraction of a cell when it is short, else nothing.
std::string ShortFraction(const brenlow3::MineProbabilities& result, std::int32_t y, std::int32_t x) {
    const mpq_class exact = result.Exact(y, x);
    // mpz_sizeinbase in base 10 can be one too high for each number, hence the 2 extra. Two
    // 12-digit numbers may measure 13 + 13 = 26 and still pass; the text, 24 digits and the slash,
    // is then checked exactly. Longer fractions are never turned into text.
    if (mpz_sizeinbase(exact.get_num_mpz_t(), 10) + mpz_sizeinbase(exact.get_den_mpz_t(), 10) >
        std::size_t(kShortFractionDigits) + 2)
        return std::string();
    std::string text = exact.get_str();
    return text.size() <= std::size_t(kShortFractionDigits) + 1 ? text : std::string();
}

std::string Describe(const brenlow3::MineProbabilities& result) {
    std::string text;
    if (!result.Consistent()) {
        text = "inconsistent\n" + result.Reason() + "\n";
        for (const auto& cell : result.Conflict()) {
            text += "conflict " + std::to_string(cell.Row) + "," + std::to_string(cell.Column) + "\n";
        }
        return text;
    }
    text = "ok\nplacements " + result.Placements().get_str() + "\n";
    // One cell of each class stands for it.
    std::vector<std::pair<std::int32_t, std::int32_t>> first(std::size_t(result.ShareCount()), {-1, -1});
    std::int32_t found = 0;
    for (std::int32_t y = 0; y < result.Rows() && found < result.ShareCount(); ++y) {
        for (std::int32_t x = 0; x < result.Columns(); ++x) {
            const std::int32_t share = result.ShareIndex(y, x);
            // The first cell in reading order stands for its class; cells without a class have a
            // negative index.
            if (share < 0 || first[std::size_t(share)].first >= 0) continue;
            first[std::size_t(share)] = {y, x};
            ++found;
        }
    }
    const bool reduceAll =
        mpz_sizeinbase(result.Placements().get_mpz_t(), 10) <= kReducedPlacementDigits;
    for (const auto& [y, x] : first) {
        // The line is written all the same, or the later classes would move off their indexes.
        if (y < 0) {
            text += "share 0,,\n";  // a class no cell refers to
            continue;
        }
        const double nearest = result.Probability(y, x);
        char number[40];
        std::snprintf(number, sizeof number, "%.17g", nearest);
        // A double of 0 or 1 may only be rounded: 1 - 10^-20 gives 1.0. The fraction decides,
        // being "1" for a certain mine and empty here, as its 41 digits are too many.
        const bool mayBeCertain = nearest == 0.0 || nearest == 1.0;
        text += "share ";
        text += number;
        text += ',' + result.Decimal(y, x, 6) + ',';
        if (reduceAll || mayBeCertain) text += ShortFraction(result, y, x);
        text += '\n';
    }
    return text;
}

}  // namespace

PROBABILITY_API Brenlow3ProbabilityRun* Brenlow3ProbabilityCreate() {
    return new (std::nothrow) Brenlow3ProbabilityRun;
}

PROBABILITY_API void Brenlow3ProbabilityCancel(Brenlow3ProbabilityRun* run) {
    // A stop request cannot be withdrawn and the source is never replaced, so later computations
    // on this run start with a stopped token.
    if (run) run->stop.request_stop();
}

PROBABILITY_API int Brenlow3ProbabilityCompute(Brenlow3ProbabilityRun* run, const char* path,
                                               std::int64_t mineTotal, char** text) {
    if (!run || !path || !text) return 1;
    *text = nullptr;
    // Cleared first, so a failed or inconsistent computation leaves no earlier board's result for
    // Cells and Exact.
    run->result.reset();
    return brenlow3::modules::Answer(text, "out of memory while counting the placements", [&] {
        brenlow3::ProbabilityOptions options;
        if (mineTotal >= 0) options.MineTotal = mineTotal;
        options.Cancellation = run->stop.get_token();
        brenlow3::MineProbabilities result =
            brenlow3::ComputeMineProbabilities(std::string(path), options);
        // Described before the move below empties it.
        std::string summary = Describe(result);
        if (result.Consistent()) run->result.emplace(std::move(result));
        return summary;
    });
}

PROBABILITY_API int Brenlow3ProbabilityCells(Brenlow3ProbabilityRun* run, std::int32_t* indexes,
                                             std::int64_t count) {
    if (!run || !run->result || !indexes) return 1;
    const brenlow3::MineProbabilities& result = *run->result;
    // Widened before multiplying: 70000 x 70000 cells overflow 32 bits. An exact match keeps the
    // writes within the caller's array.
    if (count != std::int64_t(result.Rows()) * result.Columns()) return 1;
    for (std::int32_t y = 0; y < result.Rows(); ++y) {
        for (std::int32_t x = 0; x < result.Columns(); ++x) *indexes++ = result.ShareIndex(y, x);
    }
    return 0;
}

PROBABILITY_API int Brenlow3ProbabilityExact(Brenlow3ProbabilityRun* run, std::int32_t row,
                                             std::int32_t column, char** text) {
    if (!run || !run->result || !text) return 1;
    *text = nullptr;
    try {
        const brenlow3::MineProbabilities& result = *run->result;
        // The bounds come first, since ShareIndex is asked only about cells on the board.
        if (row < 0 || column < 0 || row >= result.Rows() || column >= result.Columns() ||
            result.ShareIndex(row, column) < 0)
            return 1;
        *text = brenlow3::modules::CopyText(result.Exact(row, column).get_str());
    } catch (...) {
        return 1;
    }
    return *text ? 0 : 1;
}

// The run is not used, so a text can be freed after its run is destroyed.
PROBABILITY_API void Brenlow3ProbabilityFree(Brenlow3ProbabilityRun*, char* text) { std::free(text); }

PROBABILITY_API void Brenlow3ProbabilityDestroy(Brenlow3ProbabilityRun* run) { delete run; }

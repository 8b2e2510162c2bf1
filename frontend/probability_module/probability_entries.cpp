/*
 * Turns one run of the probability engine into plain C calls. A caller creates a run, computes
 * with it, frees the returned text and destroys the run last. The compute call hands the engine a
 * token of the run's stop source, and a cancel from another thread requests a stop on that same
 * source. The run must therefore outlive both calls.
 */
#include "probability_entries.hpp"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <stop_token>
#include <string>

#include "brenlow3/errors.hpp"
#include "brenlow3/probability.hpp"

#define PROBABILITY_API extern "C" __attribute__((visibility("default")))

// A stop request cannot be taken back: once cancelled, a run stays cancelled, even for a
// computation started later.
struct Brenlow3ProbabilityRun {
    std::stop_source stop;
};

namespace {

// Uses malloc because the free entry releases the text with std::free; gives null when memory runs
// out.
char* Copy(const std::string& text) {
    auto* copy = static_cast<char*>(std::malloc(text.size() + 1));
    if (copy) std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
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
    for (std::int32_t y = 0; y < result.Rows(); ++y) {
        for (std::int32_t x = 0; x < result.Columns(); ++x) {
            if (!result.IsUnknown(y, x)) continue;
            char nearest[40];
            // Seventeen significant digits bring back the same double when read again.
            std::snprintf(nearest, sizeof nearest, "%.17g", result.Probability(y, x));
            text += std::to_string(y) + "," + std::to_string(x) + "," + result.Exact(y, x).get_str() +
                    "," + result.Decimal(y, x, 6) + "," + nearest + "\n";
        }
    }
    return text;
}

}  // namespace

PROBABILITY_API Brenlow3ProbabilityRun* Brenlow3ProbabilityCreate() {
    return new (std::nothrow) Brenlow3ProbabilityRun;
}

PROBABILITY_API void Brenlow3ProbabilityCancel(Brenlow3ProbabilityRun* run) {
    if (run) run->stop.request_stop();
}

PROBABILITY_API int Brenlow3ProbabilityCompute(Brenlow3ProbabilityRun* run, const char* path,
                                               std::int64_t mineTotal, char** text) {
    if (!run || !path || !text) return 1;
    *text = nullptr;
    std::string result;
    try {
        brenlow3::ProbabilityOptions options;
        // Zero is a real total; a negative one leaves the option unset.
        if (mineTotal >= 0) options.MineTotal = mineTotal;
        options.Cancellation = run->stop.get_token();
        result = Describe(brenlow3::ComputeMineProbabilities(std::string(path), options));
    } catch (const std::exception& e) {
        result = std::string("error\n") + e.what() + "\n";
    } catch (...) {
        result = "error\nan unknown failure\n";
    }
    *text = Copy(result);
    // A failed computation still gives 0, because its "error" text was delivered.
    return *text ? 0 : 1;
}

PROBABILITY_API void Brenlow3ProbabilityFree(Brenlow3ProbabilityRun*, char* text) { std::free(text); }

PROBABILITY_API void Brenlow3ProbabilityDestroy(Brenlow3ProbabilityRun* run) { delete run; }

// The time of the page's analysis of boards, the same code natively and in
// WebAssembly (under node), to compare the two: each board file is read,
// counted (with its mine total, when given) and its probabilities written
// as the JSON of `probabilities --json`, in memory, `repeats` times over;
// one line a board gives the fastest and the median run.
//
//   brenlow3_engine_timing REPEATS FILE[:MINES]...
//   node --no-experimental-fetch brenlow3-engine-timing.js REPEATS FILE[:MINES]...
//
// A FILE@N names a folder: its first N board files (sorted), timed as one
// batch per run (many small boards, so that the cost of a call is not what
// is measured).
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "brenlow3/board_file.hpp"
#include "brenlow3/probability.hpp"
#include "probability_json.hpp"

namespace {

struct Case {
    std::string label;
    std::vector<std::string> files;
    std::optional<std::int64_t> mines;
};

Case ParseCase(const std::string& argument) {
    Case c;
    c.label = argument;
    std::string spec = argument;
    const std::size_t colon = spec.rfind(':');
    if (colon != std::string::npos) {
        c.mines = std::stoll(spec.substr(colon + 1));
        spec = spec.substr(0, colon);
    }
    const std::size_t at = spec.rfind('@');
    if (at == std::string::npos) {
        c.files.push_back(spec);
        return c;
    }
    const std::size_t count = std::stoul(spec.substr(at + 1));
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(spec.substr(0, at))) {
        if (entry.is_regular_file()) names.push_back(entry.path().string());
    }
    std::sort(names.begin(), names.end());
    names.resize(std::min(names.size(), count));
    c.files = names;
    return c;
}

// One analysis as the page's engine makes it; the JSON's length, so that
// nothing is left out as unused.
std::size_t Analyse(const std::string& file, const std::optional<std::int64_t>& mines) {
    const brenlow3::BoardTexts board = brenlow3::ReadBoardTexts(file);
    brenlow3::ProbabilityOptions options;
    options.MineTotal = mines;
    const brenlow3::MineProbabilities result = brenlow3::ComputeMineProbabilities(board, options);
    std::ostringstream json;
    brenlow3_cli::WriteProbabilityJson(json, file, result);
    return json.str().size();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: brenlow3_engine_timing REPEATS FILE[:MINES]...\n");
        return 2;
    }
    try {
        const int repeats = std::max(1, std::atoi(argv[1]));
        for (int i = 2; i < argc; ++i) {
            const Case c = ParseCase(argv[i]);
            std::vector<double> runs;
            std::size_t bytes = 0;
            for (int r = 0; r < repeats; ++r) {
                const auto start = std::chrono::steady_clock::now();
                for (const std::string& file : c.files) bytes += Analyse(file, c.mines);
                runs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
            }
            std::sort(runs.begin(), runs.end());
            std::printf("%s: %zu boards, fastest %.2f ms, median %.2f ms (%zu bytes of JSON)\n", c.label.c_str(),
                        c.files.size(), runs.front(), runs[runs.size() / 2], bytes / runs.size());
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "brenlow3_engine_timing: %s\n", error.what());
        return 1;
    }
    return 0;
}

// The probability engine on generated game states: mines at a density, a
// share of the safe cells opened by flood-filling clicks, as a player leaves
// a board. Each case times the engine on a set of boards held in memory (one
// board per iteration, round robin) and reports boards per second, the time
// per cell and the median and slowest board; the matching *ReadBoard case is
// the floor of reading the same boards from their files.
//
//   brenlow3_probability_bench                       all cases
//   brenlow3_probability_bench --benchmark_filter=30x16
//
// Case names: Probabilities/<rows>x<columns>/mines:<percent>/open:<percent>/<total|no-total>.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "brenlow3/board.hpp"
#include "brenlow3/board_file.hpp"
#include "brenlow3/probability.hpp"
#include "game_state.hpp"

namespace {

struct Case {
    std::int32_t rows;
    std::int32_t columns;
    int minePercent;
    int openPercent;
    bool withTotal;
    int boards;      // distinct boards (seeds 1..boards)
    int iterations;  // 0: as many as the library wants
};

struct Prepared {
    std::string path;
    std::unique_ptr<brenlow3::Board> board;
    std::int64_t mines = 0;
};

std::string Folder() {
    static const std::string folder = [] {
        const auto path = std::filesystem::temp_directory_path() / "brenlow3-probability-bench";
        std::filesystem::create_directories(path);
        return path.string();
    }();
    return folder;
}

// The boards of a case, made once and kept for every case of that shape.
const std::vector<Prepared>& BoardsOf(const Case& c) {
    static std::map<std::tuple<int, int, int, int, int>, std::vector<Prepared>> cache;
    auto& boards = cache[{c.rows, c.columns, c.minePercent, c.openPercent, c.boards}];
    if (!boards.empty()) return boards;
    for (int seed = 1; seed <= c.boards; ++seed) {
        brenlow3_bench::GameStateOptions options;
        options.rows = c.rows;
        options.columns = c.columns;
        options.mineDensity = c.minePercent / 100.0;
        options.openShare = c.openPercent / 100.0;
        options.seed = static_cast<std::uint64_t>(seed);
        const brenlow3_bench::GameState game = brenlow3_bench::MakeGameState(options);
        Prepared prepared;
        prepared.path = Folder() + "/" + std::to_string(c.rows) + "x" + std::to_string(c.columns) + "-" +
                        std::to_string(c.minePercent) + "-" + std::to_string(c.openPercent) + "-" +
                        std::to_string(seed) + ".csv";
        std::ofstream(prepared.path, std::ios::binary) << game.ToCsv();
        prepared.board = std::make_unique<brenlow3::Board>(brenlow3::ReadBoardFile(prepared.path));
        prepared.mines = game.mineCount;
        boards.push_back(std::move(prepared));
    }
    return boards;
}

void ReportTimes(benchmark::State& state, std::vector<double>& seconds, double cells) {
    if (seconds.empty()) return;
    double total = 0.0;
    for (const double s : seconds) total += s;
    std::sort(seconds.begin(), seconds.end());
    state.counters["boards_per_s"] = static_cast<double>(seconds.size()) / total;
    state.counters["ns_per_cell"] = total * 1e9 / cells;
    state.counters["median_ms"] = seconds[seconds.size() / 2] * 1e3;
    state.counters["max_ms"] = seconds.back() * 1e3;
}

void Probabilities(benchmark::State& state, Case c) {
    const std::vector<Prepared>& boards = BoardsOf(c);
    std::vector<double> seconds;
    double cells = 0.0;
    std::size_t next = 0;
    for (auto _ : state) {
        const Prepared& board = boards[next++ % boards.size()];
        brenlow3::ProbabilityOptions options;
        if (c.withTotal) options.MineTotal = board.mines;
        const auto start = std::chrono::steady_clock::now();
        const brenlow3::MineProbabilities result = brenlow3::ComputeMineProbabilities(*board.board, options);
        const auto stop = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(result.Placements().get_mpz_t());
        if (!result.Consistent()) state.SkipWithError("a generated game state is inconsistent");
        seconds.push_back(std::chrono::duration<double>(stop - start).count());
        cells += static_cast<double>(c.rows) * c.columns;
    }
    ReportTimes(state, seconds, cells);
}

void ReadBoard(benchmark::State& state, Case c) {
    const std::vector<Prepared>& boards = BoardsOf(c);
    std::vector<double> seconds;
    double cells = 0.0;
    std::size_t next = 0;
    for (auto _ : state) {
        const Prepared& board = boards[next++ % boards.size()];
        const auto start = std::chrono::steady_clock::now();
        const brenlow3::Board read = brenlow3::ReadBoardFile(board.path);
        const auto stop = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(read.SizeOfX());
        seconds.push_back(std::chrono::duration<double>(stop - start).count());
        cells += static_cast<double>(c.rows) * c.columns;
    }
    ReportTimes(state, seconds, cells);
}

std::string Name(const char* what, const Case& c) {
    return std::string(what) + "/" + std::to_string(c.rows) + "x" + std::to_string(c.columns) +
           "/mines:" + std::to_string(c.minePercent) + "/open:" + std::to_string(c.openPercent) + "/" +
           (c.withTotal ? "total" : "no-total");
}

const std::vector<Case> kCases = {
    // Expert-sized games: throughput, with the game's mine total.
    {16, 30, 20, 50, true, 500, 0},
    // 100x100 at 15 and 20 % mines, half to 70 % of the safe cells open:
    // every board once, with the mine total.
    {100, 100, 15, 50, true, 40, 40},
    {100, 100, 15, 60, true, 40, 40},
    {100, 100, 15, 70, true, 40, 40},
    {100, 100, 20, 50, true, 40, 40},
    {100, 100, 20, 60, true, 40, 40},
    {100, 100, 20, 70, true, 40, 40},
    // Cost per cell against board size, without a total (with one, the
    // coupling through the total grows with the board; see docs/performance.md).
    {100, 100, 20, 50, false, 40, 40},
    {100, 100, 20, 70, false, 40, 40},
    {1000, 1000, 20, 50, false, 3, 3},
    {1000, 1000, 20, 70, false, 3, 3},
};

int Register() {
    for (const Case& c : kCases) {
        auto* engine = benchmark::RegisterBenchmark(Name("Probabilities", c).c_str(), Probabilities, c);
        auto* floor = benchmark::RegisterBenchmark(Name("ReadBoard", c).c_str(), ReadBoard, c);
        for (auto* b : {engine, floor}) {
            b->Unit(benchmark::kMillisecond)->UseRealTime();
            if (c.iterations > 0) b->Iterations(c.iterations);
        }
    }
    return 0;
}

const int kRegistered = Register();

}  // namespace

BENCHMARK_MAIN();

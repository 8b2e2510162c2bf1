// The cost of the mine total: each case takes one generated game state and,
// in the same run, computes its probabilities without the total and with
// it, then measures the peak memory of the command line doing each in a
// process of its own. Reported per case: the seconds of each (engine on the
// board in memory), their ratio, the peak MiB of each and their ratio.
//
//   brenlow3_mine_total_bench
//   brenlow3_mine_total_bench --benchmark_filter=1000x1000
//
// Case names: MineTotal/<rows>x<columns>/mines:<percent>/open:<percent>.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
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
};

std::string Folder() {
    const auto path = std::filesystem::temp_directory_path() / "brenlow3-mine-total-bench";
    std::filesystem::create_directories(path);
    return path.string();
}

// Peak resident memory of `brenlow3 probabilities BOARD [--mines T] --out
// FILE`, a process of its own; negative if it failed.
double PeakMiB(const std::string& board, const std::string& out, const std::string* mines) {
    std::vector<const char*> argv{BRENLOW3_CLI, "probabilities", board.c_str(), "--out",
                                  out.c_str()};
    if (mines != nullptr) {
        argv.push_back("--mines");
        argv.push_back(mines->c_str());
    }
    argv.push_back(nullptr);
    const pid_t child = ::fork();
    if (child < 0) return -1.0;
    if (child == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDOUT_FILENO);
        ::execv(BRENLOW3_CLI, const_cast<char* const*>(argv.data()));
        ::_exit(127);
    }
    int status = 0;
    struct rusage usage {};
    if (::wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0)
        return -1.0;
    return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

double Seconds(const brenlow3::Board& board, const brenlow3::ProbabilityOptions& options,
               benchmark::State& state) {
    const auto start = std::chrono::steady_clock::now();
    const brenlow3::MineProbabilities result = brenlow3::ComputeMineProbabilities(board, options);
    const auto stop = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(result.Placements().get_mpz_t());
    if (!result.Consistent()) state.SkipWithError("a generated game state is inconsistent");
    return std::chrono::duration<double>(stop - start).count();
}

void MineTotal(benchmark::State& state, Case c) {
    brenlow3_bench::GameStateOptions options;
    options.rows = c.rows;
    options.columns = c.columns;
    options.mineDensity = c.minePercent / 100.0;
    options.openShare = c.openPercent / 100.0;
    options.seed = 1;
    const brenlow3_bench::GameState game = brenlow3_bench::MakeGameState(options);
    const std::string stem = Folder() + "/" + std::to_string(c.rows) + "x" +
                             std::to_string(c.columns) + "-" + std::to_string(c.minePercent) + "-" +
                             std::to_string(c.openPercent);
    const std::string path = stem + ".csv";
    std::ofstream(path, std::ios::binary) << game.ToCsv();
    const brenlow3::Board board = brenlow3::ReadBoardFile(path);
    const std::string mines = std::to_string(game.mineCount);

    double without = 0.0;
    double with = 0.0;
    for (auto _ : state) {
        without += Seconds(board, brenlow3::ProbabilityOptions{}, state);
        brenlow3::ProbabilityOptions total;
        total.MineTotal = game.mineCount;
        with += Seconds(board, total, state);
    }
    const auto iterations = static_cast<double>(state.iterations());
    const double peakWithout = PeakMiB(path, stem + ".out.csv", nullptr);
    const double peakWith = PeakMiB(path, stem + ".out.csv", &mines);
    std::filesystem::remove(stem + ".out.csv");
    if (peakWithout < 0 || peakWith < 0) state.SkipWithError("the command line failed");
    state.counters["no_total_s"] = without / iterations;
    state.counters["total_s"] = with / iterations;
    state.counters["time_ratio"] = with / without;
    state.counters["no_total_MiB"] = peakWithout;
    state.counters["total_MiB"] = peakWith;
    state.counters["memory_ratio"] = peakWith / peakWithout;
}

const std::vector<Case> kCases = {
    {100, 100, 15, 70},   {300, 300, 15, 70},   {1000, 1000, 15, 50},
    {1000, 1000, 15, 70}, {1000, 1000, 20, 70},
};

int Register() {
    for (const Case& c : kCases) {
        const std::string name =
            "MineTotal/" + std::to_string(c.rows) + "x" + std::to_string(c.columns) +
            "/mines:" + std::to_string(c.minePercent) + "/open:" + std::to_string(c.openPercent);
        benchmark::RegisterBenchmark(name.c_str(), MineTotal, c)
            ->Unit(benchmark::kSecond)
            ->UseRealTime()
            ->Iterations(1);
    }
    return 0;
}

const int kRegistered = Register();

}  // namespace

BENCHMARK_MAIN();

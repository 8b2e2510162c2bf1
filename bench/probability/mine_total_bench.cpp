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
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "brenlow3/board.hpp"
#include "brenlow3/board_file.hpp"
#include "brenlow3/probability.hpp"
#include "game_state.hpp"

namespace {

// The percentages are whole numbers because they serve twice: as text in case and file names, and
// divided by 100 as the generator's shares.
struct Case {
    std::int32_t rows;
    std::int32_t columns;
    int minePercent;
    int openPercent;
};

// The folder has a fixed name and may already exist, so a later run writes over the boards of an
// earlier one.
std::string Folder() {
    const auto path = std::filesystem::temp_directory_path() / "brenlow3-mine-total-bench";
    std::filesystem::create_directories(path);
    return path.string();
}

// The command line's peak memory is measured in processes started by a
// small launcher forked before any board is made: a child forked from this
// process would count this process's own memory as its peak.
class Launcher {
public:
    // Needs two pipes, one for each direction. If either cannot be made, the descriptors stay at
    // -1 and every PeakMiB call reports failure.
    Launcher() {
        int toLauncher[2];
        int fromLauncher[2];
        if (::pipe(toLauncher) != 0 || ::pipe(fromLauncher) != 0) return;
        pid_ = ::fork();
        // The launcher closes the pipe ends it does not use. If it kept its copy of the request
        // pipe's write end, it would never see end of file after the parent closes its own, and
        // the destructor would wait for ever.
        if (pid_ == 0) {
            ::close(toLauncher[1]);
            ::close(fromLauncher[0]);
            // Serves until the request pipe closes. The _exit after it ends the launcher without
            // running the exit handlers or flushing the stdio buffers it inherited from the
            // parent.
            Serve(toLauncher[0], fromLauncher[1]);
            ::_exit(0);
        }
        ::close(toLauncher[0]);
        ::close(fromLauncher[1]);
        requests_ = toLauncher[1];
        replies_ = fromLauncher[0];
    }
    ~Launcher() {
        // Closing the request pipe is what makes Serve return, so it must come before the waitpid,
        // which would otherwise block.
        if (requests_ >= 0) ::close(requests_);
        if (replies_ >= 0) ::close(replies_);
        if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
    }
    // A copy would close the same descriptors and wait for the same process a second time.
    Launcher(const Launcher&) = delete;
    Launcher& operator=(const Launcher&) = delete;

    // Peak resident MiB of `brenlow3 ARGUMENTS...` (output to /dev/null);
    // negative if it failed.
    double PeakMiB(const std::vector<std::string>& arguments) {
        // Every argument is followed by a zero byte, so "probabilities" and "x.csv" make 14 + 6 =
        // 20 bytes. Arguments may therefore hold spaces without any quoting.
        std::string request;
        for (const std::string& a : arguments) request += a + '\0';
        // The length goes first because a pipe keeps no message boundaries. It can be sent as raw
        // bytes since both ends are the same program.
        const auto size = static_cast<std::uint32_t>(request.size());
        double peak = -1.0;
        // One request is answered by one double, and the call blocks until the command has ended,
        // so measurements never overlap.
        if (requests_ < 0 || !WriteAll(requests_, &size, sizeof size) ||
            !WriteAll(requests_, request.data(), request.size()) ||
            !ReadAll(replies_, &peak, sizeof peak)) {
            return -1.0;
        }
        return peak;
    }

private:
    static bool WriteAll(int fd, const void* data, std::size_t size) {
        const char* bytes = static_cast<const char*>(data);
        // A write may take only part of the bytes, so it is repeated from where the last one
        // stopped.
        while (size > 0) {
            const ssize_t n = ::write(fd, bytes, size);
            if (n <= 0) return false;
            bytes += n;
            size -= static_cast<std::size_t>(n);
        }
        return true;
    }
    static bool ReadAll(int fd, void* data, std::size_t size) {
        char* bytes = static_cast<char*>(data);
        while (size > 0) {
            const ssize_t n = ::read(fd, bytes, size);
            // Zero means that the other end has closed, which counts as failure even when part of
            // the data has arrived.
            if (n <= 0) return false;
            bytes += n;
            size -= static_cast<std::size_t>(n);
        }
        return true;
    }

    static void Serve(int requests, int replies) {
        std::uint32_t size = 0;
        while (ReadAll(requests, &size, sizeof size)) {
            std::string request(size, '\0');
            if (!ReadAll(requests, request.data(), size)) return;
            std::vector<char*> argv{const_cast<char*>(BRENLOW3_CLI)};
            // Steps from one argument's start to the next. With "a\0bc\0", at is 0, then 2, then
            // 5, which is the size, and the loop ends. The search always finds a zero byte because
            // the last argument has one too.
            for (std::size_t at = 0; at < request.size(); at = request.find('\0', at) + 1) {
                // These pointers lead into request itself, which must not be changed or freed
                // before the fork.
                argv.push_back(request.data() + at);
            }
            argv.push_back(nullptr);
            // Stays negative unless the command runs and exits with status 0.
            double peak = -1.0;
            const pid_t child = ::fork();
            if (child == 0) {
                // Only standard output is dropped, so error messages still reach the terminal. If
                // execv fails, the child exits with 127, which is seen below as a failed command.
                const int null = ::open("/dev/null", O_WRONLY);
                ::dup2(null, STDOUT_FILENO);
                ::execv(BRENLOW3_CLI, argv.data());
                ::_exit(127);
            }
            int status = 0;
            struct rusage usage {};
            // wait4 gives the usage of this one child, where a total over all children would keep
            // the largest peak of earlier commands. The test of child comes first because wait4
            // with -1 would wait for any child.
            if (child > 0 && ::wait4(child, &status, 0, &usage) == child && WIFEXITED(status) &&
                WEXITSTATUS(status) == 0) {
                // For example, 51200 becomes 50 MiB.
                peak = static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
            }
            // Replies after a failed command as well, since PeakMiB is blocked until it has its
            // eight bytes.
            if (!WriteAll(replies, &peak, sizeof peak)) return;
        }
    }

    pid_t pid_ = -1;
    int requests_ = -1;
    int replies_ = -1;
};

// Times the engine call alone. The use of the result and its check come after the clock has
// stopped, and a generated state must be consistent because the mines it was made from are one
// valid placement.
double Seconds(const brenlow3::Board& board, const brenlow3::ProbabilityOptions& options,
               benchmark::State& state) {
    const auto start = std::chrono::steady_clock::now();
    const brenlow3::MineProbabilities result = brenlow3::ComputeMineProbabilities(board, options);
    const auto stop = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(result.Placements().get_mpz_t());
    if (!result.Consistent()) state.SkipWithError("a generated game state is inconsistent");
    return std::chrono::duration<double>(stop - start).count();
}

void MineTotal(benchmark::State& state, Case c, Launcher& launcher) {
    brenlow3_bench::GameStateOptions options;
    options.rows = c.rows;
    options.columns = c.columns;
    options.mineDensity = c.minePercent / 100.0;
    options.openShare = c.openPercent / 100.0;
    // A fixed seed, so that each run of a case asks for the same board.
    options.seed = 1;
    const brenlow3_bench::GameState game = brenlow3_bench::MakeGameState(options);
    const std::string stem = Folder() + "/" + std::to_string(c.rows) + "x" +
                             std::to_string(c.columns) + "-" + std::to_string(c.minePercent) + "-" +
                             std::to_string(c.openPercent);
    const std::string path = stem + ".csv";
    // The stream is a temporary, destroyed at the end of this statement, so the file is flushed
    // and closed before it is read back below.
    std::ofstream(path, std::ios::binary) << game.ToCsv();
    const brenlow3::Board board = brenlow3::ReadBoardFile(path);
    // The command gets the generated game's own mine count, the same total the engine gets below,
    // not one worked out from the percentage.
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
    const std::string out = stem + ".out.csv";
    // These peaks cover the whole command, with reading the board and writing the result, unlike
    // the times above. They are taken once, outside the timed loop.
    const double peakWithout = launcher.PeakMiB({"probabilities", path, "--out", out});
    const double peakWith =
        launcher.PeakMiB({"probabilities", path, "--out", out, "--mines", mines});
    std::filesystem::remove(out);
    if (peakWithout < 0 || peakWith < 0) state.SkipWithError("the command line failed");
    state.counters["no_total_s"] = without / iterations;
    state.counters["total_s"] = with / iterations;
    // Both sums cover the same iterations, so their ratio needs no division by the count.
    state.counters["time_ratio"] = with / without;
    state.counters["no_total_MiB"] = peakWithout;
    state.counters["total_MiB"] = peakWith;
    state.counters["memory_ratio"] = peakWith / peakWithout;
}

const std::vector<Case> kCases = {
    {100, 100, 15, 70},   {300, 300, 15, 70},   {1000, 1000, 15, 50},
    {1000, 1000, 15, 70}, {1000, 1000, 20, 70},
};

}  // namespace

int main(int argc, char** argv) {
    Launcher launcher;  // before any board is made
    for (const Case& c : kCases) {
        const std::string name =
            "MineTotal/" + std::to_string(c.rows) + "x" + std::to_string(c.columns) +
            "/mines:" + std::to_string(c.minePercent) + "/open:" + std::to_string(c.openPercent);
        // The case is captured by value and the launcher by reference, which holds because the
        // launcher lives in main until after the benchmarks have run. A single iteration covers
        // both computations, so the library's own time for a case is about the sum of the two, and
        // the separate times are in the counters.
        benchmark::RegisterBenchmark(
            name.c_str(),
            [c, &launcher](benchmark::State& state) { MineTotal(state, c, launcher); })
            ->Unit(benchmark::kSecond)
            ->UseRealTime()
            ->Iterations(1);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

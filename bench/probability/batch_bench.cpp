// Batches of probabilities: 2000 expert game states (16x30, 99 mines, half
// the safe cells open), side by side
//   - counted inside one process, the boards read beforehand, on one thread
//     and on every core (boards a second, and a second a core);
//   - "brenlow3 probabilities DIR --output-dir OUT --jobs 1": one process,
//     reading the files and writing a board of probabilities for each;
//   - one "brenlow3 probabilities BOARD --out FILE" process a board, as a
//     script calling the command once a board does (on the first 200);
// each without and with the mine total; then, on one thread, what a board of
// the batch costs a phase at a time (reading its file, the count, the
// six-decimal texts of its "?" cells, its certain cells, writing its board of
// probabilities as a new file), in microseconds.
//   brenlow3_probability_batch_bench BRENLOW3 [BOARDS]
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "brenlow3/board_file.hpp"
#include "brenlow3/output_file.hpp"
#include "brenlow3/probability.hpp"
#include "common/board_generator.hpp"

extern char** environ;

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

void Run(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    if (posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        std::perror(argv[0]);
        std::exit(1);
    }
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s failed (status %d)\n", argv[0], status);
        std::exit(1);
    }
}

// Counts every board on `threads` threads; the seconds it took.
double CountAll(const std::vector<brenlow3::BoardTexts>& boards, std::optional<std::int64_t> total,
                unsigned threads) {
    std::atomic<std::size_t> next{0};
    const auto start = Clock::now();
    auto work = [&] {
        brenlow3::ProbabilityOptions options;
        options.MineTotal = total;
        for (std::size_t i = next++; i < boards.size(); i = next++) {
            const auto result = brenlow3::ComputeMineProbabilities(boards[i], options);
            if (!result.Consistent()) std::abort();  // a game state always has its placement
        }
    };
    std::vector<std::jthread> pool;
    for (unsigned t = 0; t < threads; ++t) pool.emplace_back(work);
    pool.clear();
    return Seconds(start);
}

// What a board of the batch costs, a phase at a time, on one thread: the
// median of `rounds` rounds over all the boards, in microseconds a board.
void Phases(const std::vector<std::string>& paths, const fs::path& scratch, int rounds) {
    enum { kRead, kCount, kTexts, kCertain, kWrite, kPhases };
    const char* names[kPhases] = {"read the file", "count (no total)", "six-decimal texts of the ? cells",
                                  "certain cells", "write as a new file"};
    std::vector<std::vector<double>> perBoard(kPhases);
    std::size_t sink = 0;
    for (int round = 0; round < rounds; ++round) {
        const fs::path out = scratch / ("phases-" + std::to_string(round));
        fs::create_directories(out);
        double seconds[kPhases] = {};
        for (std::size_t i = 0; i < paths.size(); ++i) {
            auto start = Clock::now();
            const brenlow3::BoardTexts board = brenlow3::ReadBoardTexts(paths[i]);
            seconds[kRead] += Seconds(start);
            start = Clock::now();
            const brenlow3::MineProbabilities result = brenlow3::ComputeMineProbabilities(board, {});
            seconds[kCount] += Seconds(start);
            // The file of probabilities as the command line makes it: every
            // "?" its six decimals, every other cell its text.
            start = Clock::now();
            std::string bytes;
            for (std::int32_t y = 0; y < board.Rows(); ++y) {
                for (std::int32_t x = 0; x < board.Columns(); ++x) {
                    if (x > 0) bytes += ',';
                    if (result.IsUnknown(y, x)) {
                        bytes += result.Decimal(y, x, 6);
                    } else {
                        bytes += board.Text(y, x);
                    }
                }
                bytes += "\r\n";
            }
            seconds[kTexts] += Seconds(start);
            start = Clock::now();
            sink += result.SafeCells().size() + result.MineCells().size();
            seconds[kCertain] += Seconds(start);
            start = Clock::now();
            brenlow3::OutputFile((out / ("board-" + std::to_string(i) + ".probabilities.csv")).string()).Write(bytes);
            seconds[kWrite] += Seconds(start);
        }
        for (int p = 0; p < kPhases; ++p) perBoard[static_cast<std::size_t>(p)].push_back(seconds[p] / static_cast<double>(paths.size()));
        fs::remove_all(out);
    }
    std::printf("\none board of the batch a phase at a time, one thread (median of %d rounds, %zu certain cells)\n",
                rounds, sink);
    double total = 0.0;
    for (int p = 0; p < kPhases; ++p) {
        std::vector<double>& times = perBoard[static_cast<std::size_t>(p)];
        std::sort(times.begin(), times.end());
        const double median = times[times.size() / 2];
        total += median;
        std::printf("%-58s %9.1f us\n", names[p], median * 1e6);
    }
    std::printf("%-58s %9.1f us (%.0f boards/s)\n", "all phases", total * 1e6, 1.0 / total);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: brenlow3_probability_batch_bench BRENLOW3 [BOARDS]\n");
        return 2;
    }
    const std::string brenlow3 = argv[1];
    const int count = argc > 2 ? std::atoi(argv[2]) : 2000;
    const fs::path scratch = fs::temp_directory_path() / ("brenlow3-pbatch-" + std::to_string(::getpid()));
    fs::create_directories(scratch / "in");
    std::vector<std::string> paths;
    for (int seed = 1; seed <= count; ++seed) {
        paths.push_back((scratch / "in" / ("expert-" + std::to_string(seed) + ".csv")).string());
        brenlow3::bench::WriteFile(paths.back(), brenlow3::bench::GameState(
                                                     {16, 30, 99.0 / 480.0, 0.5, static_cast<std::uint64_t>(seed)}));
    }
    std::vector<brenlow3::BoardTexts> boards;
    for (const auto& path : paths) boards.push_back(brenlow3::ReadBoardTexts(path));
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());

    std::printf("%d expert game states (16x30, 99 mines, half the safe cells open), %u cores\n", count, cores);
    std::printf("%-58s %12s %12s\n", "", "boards/s", "with total");
    const auto row = [&](const char* what, double plain, double withTotal) {
        std::printf("%-58s %12.0f %12.0f\n", what, plain, withTotal);
    };
    const double one = CountAll(boards, std::nullopt, 1);
    const double oneTotal = CountAll(boards, 99, 1);
    row("in one process, one thread", count / one, count / oneTotal);
    for (const unsigned threads : {std::min(4u, cores), cores}) {
        const double all = CountAll(boards, std::nullopt, threads);
        const double allTotal = CountAll(boards, 99, threads);
        std::printf("%-58s %12.0f %12.0f\n",
                    ("in one process, " + std::to_string(threads) + " threads, a thread").c_str(),
                    count / all / threads, count / allTotal / threads);
        if (threads == cores) break;
    }

    double batch[2] = {};
    for (int t = 0; t < 2; ++t) {
        fs::remove_all(scratch / "out");
        std::vector<std::string> args{brenlow3, "probabilities", (scratch / "in").string(), "--output-dir",
                                      (scratch / "out").string(), "--jobs", "1"};
        if (t == 1) {
            args.push_back("--mines");
            args.push_back("99");
        }
        const auto start = Clock::now();
        Run(args);
        batch[t] = Seconds(start);
    }
    row("brenlow3 probabilities DIR --output-dir OUT --jobs 1", count / batch[0], count / batch[1]);

    const int singles = std::min(count, 200);
    double single[2] = {};
    for (int t = 0; t < 2; ++t) {
        const auto start = Clock::now();
        for (int i = 0; i < singles; ++i) {
            std::vector<std::string> args{brenlow3, "probabilities", paths[static_cast<std::size_t>(i)], "--out",
                                          (scratch / "single.csv").string()};
            if (t == 1) {
                args.push_back("--mines");
                args.push_back("99");
            }
            Run(args);
        }
        single[t] = Seconds(start);
    }
    row("one brenlow3 probabilities BOARD --out FILE a board", singles / single[0], singles / single[1]);
    Phases(paths, scratch, 5);
    fs::remove_all(scratch);
    return 0;
}

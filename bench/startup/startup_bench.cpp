// Start-up of the command line, side by side with an empty C++ program: each
// round starts the empty program, "brenlow3 --version" and "brenlow3 solve"
// of a 30x16 expert game state in a process of its own (in turn, so that the
// load of the machine falls on all three alike), and takes the wall time
// from the start to the end of the wait and the CPU time the child used.
// Prints the medians and the ratios to the empty program.
//   brenlow3_startup_bench BRENLOW3 EMPTY [ROUNDS]
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "common/board_generator.hpp"

extern char** environ;

namespace {

struct Times {
    double wall = 0;  // milliseconds
    double cpu = 0;
};

Times RunOnce(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t child = 0;
    if (posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        std::perror(argv[0]);
        std::exit(1);
    }
    int status = 0;
    rusage usage{};
    ::wait4(child, &status, 0, &usage);
    const auto end = std::chrono::steady_clock::now();
    posix_spawn_file_actions_destroy(&actions);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s failed (status %d)\n", argv[0], status);
        std::exit(1);
    }
    const auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
    return {std::chrono::duration<double, std::milli>(end - start).count(),
            ms(usage.ru_utime) + ms(usage.ru_stime)};
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: brenlow3_startup_bench BRENLOW3 EMPTY [ROUNDS]\n");
        return 2;
    }
    const std::string brenlow3 = argv[1];
    const std::string empty = argv[2];
    const int rounds = argc > 3 ? std::atoi(argv[3]) : 400;

    namespace fs = std::filesystem;
    const fs::path scratch = fs::temp_directory_path() / ("brenlow3-startup-" + std::to_string(::getpid()));
    fs::create_directories(scratch);
    const std::string board = (scratch / "expert.csv").string();
    brenlow3::bench::WriteFile(board, brenlow3::bench::GameState({16, 30, 99.0 / 480.0, 0.4, 1}));

    const std::vector<std::pair<std::string, std::vector<std::string>>> commands = {
        {"empty C++ program", {empty}},
        {"brenlow3 --version", {brenlow3, "--version"}},
        {"brenlow3 solve, 30x16", {brenlow3, "solve", board, "--board-out", (scratch / "b.csv").string(),
                                   "--counts-out", (scratch / "c.csv").string()}},
    };
    std::vector<std::vector<double>> wall(commands.size()), cpu(commands.size());
    for (int round = 0; round < rounds; ++round) {
        for (std::size_t c = 0; c < commands.size(); ++c) {
            const Times t = RunOnce(commands[c].second);
            wall[c].push_back(t.wall);
            cpu[c].push_back(t.cpu);
        }
    }
    fs::remove_all(scratch);

    std::printf("%-24s %12s %12s %12s %12s   (%d rounds, medians)\n", "process", "wall ms", "x empty",
                "cpu ms", "x empty", rounds);
    const double emptyWall = Median(wall[0]);
    const double emptyCpu = Median(cpu[0]);
    for (std::size_t c = 0; c < commands.size(); ++c) {
        const double w = Median(wall[c]);
        const double u = Median(cpu[c]);
        std::printf("%-24s %12.3f %11.2fx %12.3f %11.2fx\n", commands[c].first.c_str(), w, w / emptyWall, u,
                    emptyCpu > 0 ? u / emptyCpu : 0.0);
    }
    return 0;
}

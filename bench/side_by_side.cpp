// Whole runs of the command line against the I/O floor, side by side: for
// each board, FLOOR IN OUT1 OUT2 and `brenlow3 solve IN --board-out OUT1
// --counts-out OUT2` take turns, ROUNDS times each, every run a process of its
// own; the medians of the wall times, their ratio, and each program's peak
// memory above its own baseline (the same program on a 2x2 board) in bytes a
// cell. With --before=OLD, an older build of the command line takes its turn
// in every round too, so that both are measured against the same floor in
// the same run.
//   brenlow3_side_by_side FLOOR BRENLOW3 SCRATCH ROUNDS BOARD... [--before=OLD]
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

struct Sample {
    double seconds = 0;
    long peakKiB = 0;
};

Sample Run(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& a : args) {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDOUT_FILENO);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    struct rusage usage {};
    ::wait4(child, &status, 0, &usage);
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "brenlow3_side_by_side: %s failed on %s\n", args[0].c_str(),
                     args[args.size() > 2 && args[1] == "solve" ? 2 : 1].c_str());
        std::exit(1);
    }
    return Sample{elapsed.count(), usage.ru_maxrss};
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Cells of a board file: the lines times the most fields of a line.
double CellsOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    double lines = 0;
    double width = 0;
    double fields = 1;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == ',') {
            ++fields;
        } else if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
            ++lines;
            width = std::max(width, fields);
            fields = 1;
        }
    }
    return lines * std::max(width, 2.0);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> boards;
    std::string before;
    for (int b = 5; b < argc; ++b) {
        const std::string arg = argv[b];
        if (arg.rfind("--before=", 0) == 0) {
            before = arg.substr(9);
        } else {
            boards.push_back(arg);
        }
    }
    if (argc < 6 || boards.empty()) {
        std::fprintf(stderr,
                     "usage: brenlow3_side_by_side FLOOR BRENLOW3 SCRATCH ROUNDS BOARD... [--before=OLD]\n");
        return 2;
    }
    const std::string floor = argv[1];
    const std::string cli = argv[2];
    const std::string scratch = argv[3];
    const int rounds = std::max(1, std::atoi(argv[4]));
    const std::string out1 = scratch + "/out-board.csv";
    const std::string out2 = scratch + "/out-counts.csv";
    auto floorRun = [&](const std::string& in) { return Run({floor, in, out1, out2}); };
    auto cliRun = [&](const std::string& program, const std::string& in) {
        return Run({program, "solve", in, "--board-out", out1, "--counts-out", out2});
    };

    const std::string tiny = scratch + "/tiny.csv";
    std::ofstream(tiny, std::ios::binary) << "1,?\r\n?,M\r\n";
    long floorBase = 0;
    long cliBase = 0;
    long beforeBase = 0;
    for (int i = 0; i < 3; ++i) {
        floorBase = std::max(floorBase, floorRun(tiny).peakKiB);
        cliBase = std::max(cliBase, cliRun(cli, tiny).peakKiB);
        if (!before.empty()) {
            beforeBase = std::max(beforeBase, cliRun(before, tiny).peakKiB);
        }
    }

    std::printf("%-28s %10s %10s %7s %14s %14s", "board", "floor ms", "solve ms", "ratio",
                "floor B/cell", "solve B/cell");
    if (!before.empty()) {
        std::printf(" %10s %7s %14s", "before ms", "ratio", "before B/cell");
    }
    std::printf("\n");
    for (const std::string& board : boards) {
        std::vector<double> floorTimes;
        std::vector<double> cliTimes;
        std::vector<double> beforeTimes;
        long floorPeak = 0;
        long cliPeak = 0;
        long beforePeak = 0;
        for (int i = 0; i < rounds; ++i) {
            const Sample f = floorRun(board);
            const Sample c = cliRun(cli, board);
            floorTimes.push_back(f.seconds);
            cliTimes.push_back(c.seconds);
            floorPeak = std::max(floorPeak, f.peakKiB);
            cliPeak = std::max(cliPeak, c.peakKiB);
            if (!before.empty()) {
                const Sample o = cliRun(before, board);
                beforeTimes.push_back(o.seconds);
                beforePeak = std::max(beforePeak, o.peakKiB);
            }
        }
        const double cells = CellsOf(board);
        const double f = Median(floorTimes);
        const double c = Median(cliTimes);
        const std::string name = board.substr(board.find_last_of('/') + 1);
        std::printf("%-28s %10.1f %10.1f %6.2fx %14.1f %14.1f", name.c_str(), f * 1e3, c * 1e3,
                    c / f, static_cast<double>(floorPeak - floorBase) * 1024.0 / cells,
                    static_cast<double>(cliPeak - cliBase) * 1024.0 / cells);
        if (!before.empty()) {
            const double o = Median(beforeTimes);
            std::printf(" %10.1f %6.2fx %14.1f", o * 1e3, o / f,
                        static_cast<double>(beforePeak - beforeBase) * 1024.0 / cells);
        }
        std::printf("\n");
    }
    return 0;
}

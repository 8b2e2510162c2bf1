// The time limit of `brenlow3 solve`: a run still going when its time is up
// is cancelled and fails like a failure in the search (the count file
// written, the board file not); a run within its limit is the run without
// one; a limit that is not a number of seconds above 0 is a usage error.
// SIGINT and SIGTERM cancel the runs the same way, and end the program.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <thread>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli_runner.hpp"
#include "mines_around.hpp"

namespace brenlow3_reliability {
namespace {

namespace fs = std::filesystem;
using brenlow3_cli_tests::CliResult;
using brenlow3_cli_tests::Lines;
using brenlow3_cli_tests::ReadFile;
using brenlow3_cli_tests::RunCli;
using brenlow3_cli_tests::TempDir;
using brenlow3_cli_tests::WriteFile;

// A game state as a player sees it: mines on about a fifth of the cells, the
// area around a safe start opened, then further safe cells opened (with the
// blank area around each) until about a fifth of the safe cells are open.
// Open cells show their count, blank when 0; every other cell is "?".
// Seeded, and the same on every platform.
std::string GameState(int rows, int columns, std::uint32_t seed) {
    std::mt19937 random(seed);
    const auto chance = [&](double share) { return random() < share * 4294967296.0; };
    std::vector<char> mine(static_cast<std::size_t>(rows * columns));
    std::vector<char> open(mine.size());
    const auto at = [&](int y, int x) { return static_cast<std::size_t>(y * columns + x); };
    const auto inside = [&](int y, int x) { return y >= 0 && y < rows && x >= 0 && x < columns; };
    const int startY = rows / 2, startX = columns / 2;
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < columns; ++x) {
            const bool nearStart = std::abs(y - startY) <= 1 && std::abs(x - startX) <= 1;
            mine[at(y, x)] = !nearStart && chance(0.2);
        }
    }
    const auto count = [&](int y, int x) {
        return brenlow3::testing::MinesAround(rows, columns, y, x, [&](int ny, int nx) { return mine[at(ny, nx)] != 0; });
    };
    int opened = 0;
    const auto flood = [&](int y0, int x0) {
        std::vector<std::pair<int, int>> stack{{y0, x0}};
        while (!stack.empty()) {
            const auto [y, x] = stack.back();
            stack.pop_back();
            if (!inside(y, x) || open[at(y, x)] || mine[at(y, x)]) continue;
            open[at(y, x)] = 1;
            ++opened;
            if (count(y, x) != 0) continue;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) stack.emplace_back(y + dy, x + dx);
        }
    };
    flood(startY, startX);
    int safe = 0;
    for (const char m : mine) safe += !m;
    while (opened < safe / 5) {
        flood(static_cast<int>(random() % static_cast<std::uint32_t>(rows)),
              static_cast<int>(random() % static_cast<std::uint32_t>(columns)));
    }
    std::string board;
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < columns; ++x) {
            if (x > 0) board += ',';
            if (!open[at(y, x)]) {
                board += '?';
            } else if (const int n = count(y, x); n != 0) {
                board += std::to_string(n);
            }
        }
        board += "\r\n";
    }
    return board;
}

const std::string kQuickBoard = "?,?,?\r\n?,2,?\r\n?,?,?\r\n";
const std::string kOldBoard = "old solved board\r\n";

struct Elapsed {
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    double Seconds() const {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
};

// The validation search over a 60x60 game state runs far beyond half a
// second; the limit ends it, in both output modes, once it is up.
TEST(TimeLimit, CancelsALongValidationRunLeavingTheCountsWritten) {
    TempDir dir;
    WriteFile(dir.path() / "long.csv", GameState(60, 60, 1));
    // The count file is the same in both modes: the one of a run without
    // validation, which ends at once.
    ASSERT_EQ(RunCli({"solve", "long.csv", "--board-out", "quick-board.csv", "--counts-out",
                      "quick-counts.csv"},
                     dir.path())
                  .exitCode,
              0);

    for (const bool json : {false, true}) {
        SCOPED_TRACE(json ? "--json" : "table");
        WriteFile(dir.path() / "board.csv", kOldBoard);
        fs::remove(dir.path() / "counts.csv");
        std::vector<std::string> args = {"solve",       "long.csv",   "--validate",
                                         "--time-limit", "0.5",       "--board-out",
                                         "board.csv",    "--counts-out", "counts.csv"};
        if (json) args.push_back("--json");
        const Elapsed elapsed;
        const CliResult result = RunCli(args, dir.path());
        EXPECT_LT(elapsed.Seconds(), 60.0);  // cancelled, not run to its end

        EXPECT_EQ(result.exitCode, 1);
        const std::vector<std::string> errors = Lines(result.err);
        ASSERT_EQ(errors.size(), 1u) << result.err;
        EXPECT_EQ(errors[0].rfind("brenlow3: long.csv: ", 0), 0u) << errors[0];
        EXPECT_NE(errors[0].find("time limit of 0.5 s"), std::string::npos) << errors[0];
        if (json) {
            ASSERT_EQ(Lines(result.out).size(), 1u);
            EXPECT_NE(result.out.find("\"error\":"), std::string::npos) << result.out;
            EXPECT_NE(result.out.find("time limit"), std::string::npos) << result.out;
        } else {
            EXPECT_EQ(result.out, "");
        }
        EXPECT_EQ(ReadFile(dir.path() / "counts.csv"), ReadFile(dir.path() / "quick-counts.csv"));
        EXPECT_EQ(ReadFile(dir.path() / "board.csv"), kOldBoard);
    }
}

// In a batch the limit holds for each file: the long one is cancelled, the
// quick one solved.
TEST(TimeLimit, HoldsForEachFileOfABatch) {
    TempDir dir;
    WriteFile(dir.path() / "boards/long.csv", GameState(60, 60, 1));
    WriteFile(dir.path() / "boards/quick.csv", kQuickBoard);
    const CliResult result = RunCli(
        {"solve", "boards", "--output-dir", "out", "--validate", "--time-limit", "0.5"}, dir.path());
    EXPECT_EQ(result.exitCode, 1);
    const std::vector<std::string> errors = Lines(result.err);
    ASSERT_EQ(errors.size(), 1u) << result.err;
    EXPECT_NE(errors[0].find("long.csv"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("time limit"), std::string::npos) << errors[0];
    EXPECT_TRUE(fs::exists(dir.path() / "out/quick.csv.outboard.csv"));
    EXPECT_TRUE(fs::exists(dir.path() / "out/long.csv.outprob.csv"));
    EXPECT_FALSE(fs::exists(dir.path() / "out/long.csv.outboard.csv"));
}

// A run that ends within its limit prints and writes what it does without
// one (its RunTime aside, which may tick over a second).
TEST(TimeLimit, QuickRunIsTheRunWithoutALimit) {
    TempDir dir;
    WriteFile(dir.path() / "quick.csv", kQuickBoard);
    for (const bool validate : {false, true}) {
        SCOPED_TRACE(validate ? "validation" : "key-point search");
        std::vector<std::string> seen;
        for (const std::vector<std::string>& limit :
             {std::vector<std::string>{}, {"--time-limit", "600"}, {"--time-limit", "1e300"}}) {
            std::vector<std::string> args = {"solve", "quick.csv", "--json"};
            if (validate) args.push_back("--validate");
            args.insert(args.end(), limit.begin(), limit.end());
            const CliResult result = RunCli(args, dir.path());
            EXPECT_EQ(result.exitCode, 0) << result.err;
            EXPECT_EQ(result.err, "");
            nlohmann::json object = nlohmann::json::parse(result.out);
            object.erase("RunTime");
            seen.push_back(object.dump() + ReadFile(dir.path() / "outboard.csv") +
                           ReadFile(dir.path() / "outprob.csv"));
        }
        EXPECT_EQ(seen[1], seen[0]);
        EXPECT_EQ(seen[2], seen[0]);
    }
}

TEST(TimeLimit, NotANumberOfSecondsAboveZeroIsAUsageError) {
    TempDir dir;
    WriteFile(dir.path() / "quick.csv", kQuickBoard);
    for (const char* limit : {"0", "x", "-1", "nan", "inf", "0.5s", ""}) {
        SCOPED_TRACE(limit);
        const CliResult result = RunCli({"solve", "quick.csv", "--time-limit", limit}, dir.path());
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_EQ(result.out, "");
        const std::string first = Lines(result.err).empty() ? "" : Lines(result.err)[0];
        EXPECT_NE(first.find("--time-limit"), std::string::npos) << result.err;
        EXPECT_NE(first.find(std::string("\"") + limit + "\""), std::string::npos) << first;
        EXPECT_EQ(Lines(result.err), (std::vector<std::string>{first, "Run 'brenlow3 solve --help' for more"}));
        EXPECT_FALSE(fs::exists(dir.path() / "outboard.csv"));
        EXPECT_FALSE(fs::exists(dir.path() / "outprob.csv"));
    }
}

// ---- SIGINT and SIGTERM ---------------------------------------------------------
// They end a run or a batch as a cancel does: the runs in flight stop, what
// they were writing is removed, no further file starts, and the program
// exits with 128 + the signal and one line saying so.

struct SignalCase {
    int signal;
    int exitCode;
    const char* name;
};
const SignalCase kSignals[] = {{SIGTERM, 143, "SIGTERM"}, {SIGINT, 130, "SIGINT"}};

// Waits (without a limit of time the test depends on) until every file
// exists; false when the program ended first.
bool WaitFor(const std::vector<fs::path>& files, const brenlow3_cli_tests::RunningCli& running) {
    for (int round = 0; round < 12000; ++round) {
        bool all = running.Blocks(SIGTERM);
        for (const fs::path& file : files) all = all && fs::exists(file);
        if (all) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

void ExpectNoTemporaryFile(const fs::path& dir) {
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
    }
}

TEST(Signals, EndABatchInFlightLeavingNoTemporaryFile) {
    for (const SignalCase& c : kSignals) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        WriteFile(dir.path() / "boards/long1.csv", GameState(60, 60, 1));
        WriteFile(dir.path() / "boards/long2.csv", GameState(60, 60, 2));
        WriteFile(dir.path() / "boards/quick.csv", kQuickBoard);
        brenlow3_cli_tests::RunningCli running(
            {"solve", "boards", "--output-dir", "out", "--validate", "--jobs", "2"}, dir.path());
        // The count files come before the searches: with both there, both
        // long runs are searching, and the quick file waits for a thread.
        ASSERT_TRUE(WaitFor({dir.path() / "out/long1.csv.outprob.csv",
                             dir.path() / "out/long2.csv.outprob.csv"},
                            running));
        running.Signal(c.signal);
        const CliResult result = running.Wait();
        EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
        EXPECT_EQ(result.err, std::string("brenlow3: interrupted by ") + c.name + "\n");
        EXPECT_EQ(result.out, "");
        ExpectNoTemporaryFile(dir.path());
        std::vector<std::string> written;
        for (const auto& entry : fs::directory_iterator(dir.path() / "out")) {
            written.push_back(entry.path().filename().string());
        }
        std::sort(written.begin(), written.end());
        EXPECT_EQ(written, (std::vector<std::string>{"long1.csv.outprob.csv", "long2.csv.outprob.csv"}));
    }
}

TEST(Signals, EndASingleRunKeepingTheOldBoardFile) {
    for (const SignalCase& c : kSignals) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        WriteFile(dir.path() / "long.csv", GameState(60, 60, 1));
        WriteFile(dir.path() / "board.csv", kOldBoard);
        brenlow3_cli_tests::RunningCli running(
            {"solve", "long.csv", "--validate", "--json", "--board-out", "board.csv"}, dir.path());
        ASSERT_TRUE(WaitFor({dir.path() / "outprob.csv"}, running));
        running.Signal(c.signal);
        const CliResult result = running.Wait();
        EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
        EXPECT_EQ(result.err, std::string("brenlow3: interrupted by ") + c.name + "\n");
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(ReadFile(dir.path() / "board.csv"), kOldBoard);
        ExpectNoTemporaryFile(dir.path());
    }
}

// Work that cannot see the cancel (here a read of a pipe that never ends,
// or the opening of an output that is a named pipe with no reader) does not
// hold the program: a second signal ends it at once, with the one line that
// says so; `show`, which writes nothing, ends at the first.
TEST(Signals, WorkThatCannotSeeTheCancelDoesNotHoldTheProgram) {
    struct Case {
        std::vector<std::string> args;
        int signal;
        int times;
        int exitCode;
        std::string err;  // what standard error holds; "*": not looked at
    };
    const std::vector<Case> cases = {
        {{"solve", "-"}, SIGTERM, 2, 143, "brenlow3: interrupted by SIGTERM\n"},
        {{"probabilities", "-"}, SIGINT, 2, 130, "brenlow3: interrupted by SIGINT\n"},
        {{"show", "-"}, SIGINT, 1, 130, "*"},
        {{"solve", "b.csv", "--counts-out", "/dev/null", "--board-out", "unread"}, SIGTERM, 2, 143, "brenlow3: interrupted by SIGTERM\n"},
        {{"probabilities", "b.csv", "--out", "unread"}, SIGTERM, 2, 143, "brenlow3: interrupted by SIGTERM\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        TempDir dir;
        const fs::path pipe = dir.path() / "pipe";
        ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
        // An output that is a named pipe nobody reads: opening it waits.
        ASSERT_EQ(::mkfifo((dir.path() / "unread").c_str(), 0600), 0);
        brenlow3_cli_tests::WriteFile(dir.path() / "b.csv", "1,?\r\n?,M\r\n");
        // Held open for writing, never written: the program's read waits.
        const int writer = ::open(pipe.c_str(), O_RDWR);
        ASSERT_GE(writer, 0);
        brenlow3_cli_tests::RunningCli running(c.args, dir.path(), pipe);
        ASSERT_TRUE(WaitFor({}, running));
        for (int i = 0; i < c.times; ++i) {
            if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(200));
            running.Signal(c.signal);
        }
        const CliResult result = running.Wait();
        ::close(writer);
        EXPECT_EQ(result.exitCode, c.exitCode);
        if (c.err != "*") {
            EXPECT_EQ(result.err, c.err);
        }
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 3);
    }
}

}  // namespace
}  // namespace brenlow3_reliability

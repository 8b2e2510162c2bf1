// Solvers on many threads at once. Every run gives exactly what the same run
// gives on its own (both files byte for byte, every statistic but RunTime,
// the messages, the failure), and a run can be cancelled from another
// thread, leaving its files as a failure in the search leaves them. Built
// with -fsanitize=thread these tests are also the race check.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <latch>
#include <optional>
#include <ostream>
#include <random>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "mines_around.hpp"
#include "support/test_support.hpp"
#include "search_options.hpp"

namespace brenlow3 {
namespace {

using testing::DataDir;
using testing::Exists;
using testing::FilesIn;
using testing::ReadFile;
using testing::ScratchDir;

// What a run leaves behind.
struct Outcome {
    std::optional<std::string> error;  // kind and text of the failure
    std::string statistics;            // every statistic but RunTime, and the messages
    std::optional<std::string> board;  // the files, when written
    std::optional<std::string> counts;

    friend bool operator==(const Outcome&, const Outcome&) = default;
};

void PrintTo(const Outcome& o, std::ostream* os) {
    *os << "{error " << o.error.value_or("none") << "; " << o.statistics << "; board "
        << (o.board ? std::to_string(o.board->size()) + " bytes" : "missing") << "; counts "
        << (o.counts ? std::to_string(o.counts->size()) + " bytes" : "missing") << "}";
}

std::string StatisticsTextOf(const Solver& solver) {
    Statistics statistics = solver.Stats();
    statistics.RunTime = 0;  // the seconds of two runs need not agree
    std::string s = ToString(statistics);
    s += " Messages [";
    for (const std::string& text : testing::TextsOf(solver.Messages())) {
        s += text + "|";
    }
    return s + "]";
}

// One run of `solver` on `input`, writing `<outputs>.board.csv` and
// `<outputs>.counts.csv`.
Outcome Solve(Solver& solver, const std::string& input, const std::string& outputs, bool validate) {
    const std::string boardOut = outputs + ".board.csv";
    const std::string countsOut = outputs + ".counts.csv";
    Outcome outcome;
    try {
        solver.SolveBoard(input, boardOut, countsOut, brenlow3::testing::SearchOptions(validate));
    } catch (const Error& error) {
        outcome.error = std::string(error.KindName()) + ": " + error.what();
    }
    outcome.statistics = StatisticsTextOf(solver);
    if (Exists(boardOut)) {
        outcome.board = ReadFile(boardOut);
    }
    if (Exists(countsOut)) {
        outcome.counts = ReadFile(countsOut);
    }
    return outcome;
}

struct Job {
    std::string input;
    bool validate = false;
};

// Every example and every conformance input (failing ones included), in
// both modes.
std::vector<Job> AllJobs() {
    std::vector<std::string> inputs;
    for (const auto& entry : std::filesystem::directory_iterator(BRENLOW3_EXAMPLES)) {
        if (entry.path().extension() == ".csv") {
            inputs.push_back(entry.path().string());
        }
    }
    for (const auto& entry : std::filesystem::directory_iterator(DataDir() / "conformance")) {
        if (Exists(entry.path() / "input.csv")) {
            inputs.push_back((entry.path() / "input.csv").string());
        }
    }
    std::sort(inputs.begin(), inputs.end());
    std::vector<Job> jobs;
    for (const std::string& input : inputs) {
        jobs.push_back({input, false});
        jobs.push_back({input, true});
    }
    return jobs;
}

TEST(ConcurrentSolvers, EveryRunMatchesTheSameRunAlone) {
    const std::vector<Job> jobs = AllJobs();
    ASSERT_GE(jobs.size(), 60u);
    ScratchDir dir;

    std::vector<Outcome> alone;
    {
        Solver solver;
        for (std::size_t j = 0; j < jobs.size(); ++j) {
            alone.push_back(Solve(solver, jobs[j].input, dir.File("alone-" + std::to_string(j)),
                                  jobs[j].validate));
        }
    }

    // Each thread keeps one solver for all its runs and goes through every
    // job, starting at a different one, so that different boards and modes
    // overlap; all start together.
    constexpr int kThreads = 16;
    std::vector<std::vector<Outcome>> seen(kThreads, std::vector<Outcome>(jobs.size()));
    std::latch start(kThreads);
    {
        std::vector<std::jthread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&, t] {
                Solver solver;
                start.arrive_and_wait();
                for (std::size_t n = 0; n < jobs.size(); ++n) {
                    const std::size_t j = (n + static_cast<std::size_t>(t) * 7) % jobs.size();
                    const std::string outputs =
                        dir.File("t" + std::to_string(t) + "-" + std::to_string(j));
                    seen[static_cast<std::size_t>(t)][j] =
                        Solve(solver, jobs[j].input, outputs, jobs[j].validate);
                }
            });
        }
    }

    for (int t = 0; t < kThreads; ++t) {
        for (std::size_t j = 0; j < jobs.size(); ++j) {
            ASSERT_EQ(alone[j], seen[static_cast<std::size_t>(t)][j])
                << "thread " << t << ", " << jobs[j].input
                << (jobs[j].validate ? " (validation)" : "");
        }
    }
    // No temporary output file is left behind by any writer.
    for (const std::string& name : FilesIn(dir.Path())) {
        EXPECT_EQ(std::string::npos, name.find(".tmp")) << name;
    }
}

// A game state as a player might see it: a mine on about `density` of the
// cells, about `openShare` of the safe cells opened and showing their number
// of neighbouring mines, every other cell unknown. Its validation search has
// far more paths than any test would wait for.
std::string GameState(int rows, int columns, double density, double openShare, std::uint32_t seed) {
    std::mt19937 random(seed);
    std::bernoulli_distribution mine(density);
    std::bernoulli_distribution open(openShare);
    std::vector<std::vector<bool>> mines(static_cast<std::size_t>(rows),
                                         std::vector<bool>(static_cast<std::size_t>(columns)));
    for (auto& row : mines) {
        for (std::size_t x = 0; x < row.size(); ++x) {
            row[x] = mine(random);
        }
    }
    const auto isMine = [&](int y, int x) {
        return y >= 0 && y < rows && x >= 0 && x < columns &&
               mines[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
    };
    std::string text;
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < columns; ++x) {
            if (x > 0) {
                text += ',';
            }
            if (isMine(y, x) || !open(random)) {
                text += '?';
                continue;
            }
            text += std::to_string(testing::MinesAround(rows, columns, y, x, isMine));
        }
        text += "\r\n";
    }
    return text;
}

// Runs that share one stop source, each on its own thread with its own
// files, are cancelled together in the middle of their validation searches.
TEST(Cancellation, StopsValidationRunsOnOtherThreads) {
    constexpr int kRuns = 4;
    const std::string kOldBoard = "old,board\r\n";
    ScratchDir dir;

    struct Run {
        std::string input, boardOut, countsOut;
        std::exception_ptr failure;
        std::atomic<bool> done = false;
        Solver solver;
    };
    std::vector<Run> runs(kRuns);
    std::stop_source stop;
    for (int r = 0; r < kRuns; ++r) {
        Run& run = runs[static_cast<std::size_t>(r)];
        const std::string name = "run" + std::to_string(r);
        run.input = dir.Write(name + ".csv", GameState(60, 60, 0.2, 0.2, 1000u + r));
        run.boardOut = dir.Write(name + ".board.csv", kOldBoard);
        run.countsOut = dir.File(name + ".counts.csv");
        run.solver.Cancellation(stop.get_token());
    }

    {
        std::vector<std::jthread> threads;
        for (Run& run : runs) {
            threads.emplace_back([&run] {
                try {
                    run.solver.SolveBoard(run.input, run.boardOut, run.countsOut, brenlow3::testing::SearchOptions(true));
                } catch (...) {
                    run.failure = std::current_exception();
                }
                run.done = true;
            });
        }
        // The count file is written just before the search starts: once every
        // run has written it, let the searches go on a little, then stop them.
        for (const Run& run : runs) {
            while (!run.done && !Exists(run.countsOut)) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        stop.request_stop();
    }

    for (Run& run : runs) {
        ASSERT_TRUE(run.failure) << run.input << ": the run ended without being cancelled";
        try {
            std::rethrow_exception(run.failure);
        } catch (const Error& error) {
            EXPECT_EQ(ErrorKind::Cancelled, error.Kind()) << error.what();
            EXPECT_EQ(run.input, error.File());
        }
        EXPECT_EQ(kOldBoard, ReadFile(run.boardOut));

        // The count file is the whole file, as a run that is not cancelled
        // writes it.
        Solver alone;
        const std::string countsAlone = run.countsOut + ".alone";
        try {
            alone.SolveBoard(run.input, run.boardOut + ".alone", countsAlone, brenlow3::SolveOptions());
        } catch (const Error& error) {
            FAIL() << error.what();
        }
        EXPECT_EQ(ReadFile(countsAlone), ReadFile(run.countsOut));
    }
    for (const std::string& name : FilesIn(dir.Path())) {
        EXPECT_EQ(std::string::npos, name.find(".tmp")) << name;
    }
}

// In-memory solves on other threads, each in the middle of its validation
// search, end on their shared token or on their time limit with a
// CancelledError naming the board.
TEST(Cancellation, StopsInMemorySolvesByTokenOrTimeLimit) {
    constexpr int kRuns = 4;
    struct Run {
        Board board;
        SolveOptions options;
        std::exception_ptr failure;
    };
    std::vector<Run> runs(kRuns);
    std::stop_source stop;
    for (int r = 0; r < kRuns; ++r) {
        Run& run = runs[static_cast<std::size_t>(r)];
        run.board = Board::FromCsv(GameState(60, 60, 0.2, 0.2, 1000u + r));
        run.options.Validate = true;
        run.options.BoardName = "board " + std::to_string(r);
        if (r % 2 == 0) {
            run.options.Cancellation = stop.get_token();
        } else {
            run.options.TimeLimit = 0.2;
        }
    }
    {
        std::vector<std::jthread> threads;
        for (Run& run : runs) {
            threads.emplace_back([&run] {
                try {
                    static_cast<void>(brenlow3::Solve(run.board, run.options));
                } catch (...) {
                    run.failure = std::current_exception();
                }
            });
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        stop.request_stop();
    }
    for (const Run& run : runs) {
        ASSERT_TRUE(run.failure) << run.options.BoardName << ": the run ended without being cancelled";
        try {
            std::rethrow_exception(run.failure);
        } catch (const CancelledError& error) {
            const std::string expected =
                run.options.TimeLimit ? run.options.BoardName +
                                            ": the run was cancelled: its time limit of 0.2 s was up"
                                      : run.options.BoardName + ": the run was cancelled";
            EXPECT_EQ(expected, std::string(error.what()));
        } catch (const std::exception& error) {
            ADD_FAILURE() << error.what();
        }
    }
}

// A solver keeps its token: the next run with the stopped token fails before
// reading anything and writes nothing; with a fresh token it runs as usual.
TEST(Cancellation, StoppedTokenStaysUntilReplaced) {
    ScratchDir dir;
    const std::string input = dir.Write("in.csv", "1,?\r\n?,M\r\n");
    const std::string boardOut = dir.File("board.csv");
    const std::string countsOut = dir.File("counts.csv");
    std::stop_source stop;
    stop.request_stop();
    Solver solver;
    solver.Cancellation(stop.get_token());
    for (const bool validate : {false, true}) {
        try {
            solver.SolveBoard(input, boardOut, countsOut, brenlow3::testing::SearchOptions(validate));
            ADD_FAILURE() << "a stopped token let the run go on";
        } catch (const Error& error) {
            EXPECT_EQ(ErrorKind::Cancelled, error.Kind()) << error.what();
        }
        EXPECT_FALSE(Exists(boardOut));
        EXPECT_FALSE(Exists(countsOut));
    }
    solver.Cancellation(std::stop_token());
    solver.SolveBoard(input, boardOut, countsOut, brenlow3::SolveOptions());
    EXPECT_EQ("1,N\r\nN,M\r\n", ReadFile(boardOut));
}

}  // namespace
}  // namespace brenlow3

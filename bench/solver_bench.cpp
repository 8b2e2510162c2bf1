// The engine behind Solver against the reference model, and whole runs
// against the I/O floor. Counters:
//   attempts/s  combinations tried by the search per second (CCounter)
//   paths/s     validated paths per second (KPCombosValidated)
//   peak_MiB    peak memory of one run in a process of its own
//   boards/s    whole runs per second (in memory against files)
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "board/board_file_io.hpp"
#include "board/board_file_writer.hpp"
#include "brenlow3/brenlow3.hpp"
#include "common/board_generator.hpp"
#include "reference_internals.hpp"
#include "solver/solve_run.hpp"

namespace {

namespace fs = std::filesystem;
using brenlow3::bench::GameParameters;

// Boards are made once per process and kept in a scratch folder.
class Boards {
public:
    // The object is built on the first call, not at program start, so a benchmark that doesn't ask
    // for it makes no folder. It lives until normal process exit, which keeps the references
    // handed out below usable in every benchmark.
    static Boards& Get() {
        static Boards boards;
        return boards;
    }
    ~Boards() {
        // The error_code overload reports a failed removal through ec instead of throwing; an
        // exception leaving a destructor would end the process.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    const fs::path& Dir() const { return dir_; }

    // `count` game states of one size, density and open share.
    const std::vector<std::string>& Games(std::int32_t rows, std::int32_t columns, double density,
                                          double open, int count) {
        // The key serves as both cache key and file name, so it must hold every parameter that
        // shapes the list. std::to_string prints six decimals: 99/480 gives
        // "game-16x30-0.206250-0.400000-50" for 50 boards, and densities that differ only past the
        // sixth decimal would share an entry.
        const std::string key = "game-" + std::to_string(rows) + "x" + std::to_string(columns) +
                                "-" + std::to_string(density) + "-" + std::to_string(open) +
                                "-" + std::to_string(count);
        return Make(key, count, [&](int i) {
            // The last parameter depends on the index alone (1000, 1001, ...), so a list of 50 and
            // a list of 200 with the same shape ask for the same first 50 states, though each list
            // has its own files.
            return brenlow3::bench::GameState(GameParameters{rows, columns, density, open,
                                                              static_cast<std::uint64_t>(1000 + i)});
        });
    }
    const std::string& Solvable(std::int32_t side) {
        const std::string key = "solvable-" + std::to_string(side);
        // Taking element 0 of the cached list is sound because Make returns a reference into
        // made_, not a temporary vector.
        return Make(key, 1, [&](int) {
            return brenlow3::bench::DeductionSolvable(GameParameters{side, side, 0.16, 0.5, 7});
        })[0];
    }
    const std::string& Chain(std::int32_t gadgets) {
        const std::string key = "chain-" + std::to_string(gadgets);
        return Make(key, 1, [&](int) { return brenlow3::bench::GuessChain(gadgets, 100); })[0];
    }

private:
    Boards() {
        // The process id keeps two benchmark processes running at once from sharing a folder,
        // which the first to exit would delete under the other.
        dir_ = fs::temp_directory_path() / ("brenlow3-bench-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    // Returns the cached paths for key, or calls make(i) for each i below count, writes each text
    // to its own file and caches the list. On a hit, count and make are ignored, so two different
    // recipes must not use one key.
    template <typename MakeText>
    const std::vector<std::string>& Make(const std::string& key, int count, MakeText&& make) {
        auto found = made_.find(key);
        if (found != made_.end()) {
            return found->second;
        }
        std::vector<std::string> paths;
        for (int i = 0; i < count; ++i) {
            const fs::path path = dir_ / (key + "-" + std::to_string(i) + ".csv");
            brenlow3::bench::WriteFile(path.string(), make(i));
            paths.push_back(path.string());
        }
        // The list goes in only after all its files are written, so an exception on the way leaves
        // no partial entry. std::map doesn't move its elements on insertion, so references
        // returned earlier survive later calls.
        return made_.emplace(key, std::move(paths)).first->second;
    }

    fs::path dir_;
    std::map<std::string, std::vector<std::string>> made_;
};

// The same name gives the same path on each call, so successive runs that pass one name share one
// output file.
std::string Out(const char* name) { return (Boards::Get().Dir() / name).string(); }

// Sums over one pass through a list of boards, not over all iterations; Report does the scaling.
struct Totals {
    double combos = 0;
    double validated = 0;
};

// Solves each board from file to files, so time measured around it includes loading and writing.
// Works for any type with SolveBoard, CCounter and KPCombosValidated, which lets the engine and
// the reference share the benchmarks.
template <typename AnySolver>
Totals SolveAll(const std::vector<std::string>& boards, bool validate) {
    Totals totals;
    for (const std::string& board : boards) {
        // A fresh solver for each board means the counters read below belong to that board alone
        // and can simply be added up.
        AnySolver solver;
        brenlow3::SolveOptions options;
        options.Validate = validate;
        solver.SolveBoard(board, Out("board-out.csv"), Out("counts-out.csv"), options);
        totals.combos += solver.CCounter();
        totals.validated += solver.KPCombosValidated();
    }
    return totals;
}

// Scales the totals of one pass by the number of iterations, so it relies on each pass doing the
// same work. With 1000 combinations a pass and 3 iterations it hands over 3000, which kIsRate
// divides by the measured time. A caller that already sums over iterations must not use it.
template <typename AnySolver>
void Report(benchmark::State& state, const Totals& perIteration) {
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["attempts/s"] =
        benchmark::Counter(perIteration.combos * iterations, benchmark::Counter::kIsRate);
    // Runs without validated paths leave the counter out rather than show a rate of zero.
    if (perIteration.validated > 0) {
        state.counters["paths/s"] =
            benchmark::Counter(perIteration.validated * iterations, benchmark::Counter::kIsRate);
    }
}

// Peak memory of one run of the command line, a process of its own.
double PeakMiB(const std::string& board, bool validate) {
    // A process's peak resident size doesn't fall back once memory is freed, so measuring inside
    // this process would mix in earlier benchmarks. wait4 gives the usage of this one child, where
    // RUSAGE_CHILDREN would give the largest of all children waited for so far.
    const std::string boardOut = Out("peak-board.csv");
    const std::string countsOut = Out("peak-counts.csv");
    // The vector only borrows these pointers, so the strings behind them must stay alive and
    // unchanged until execv has run in the child.
    std::vector<const char*> argv{BRENLOW3_CLI, "solve", board.c_str(), "--board-out",
                                  boardOut.c_str(), "--counts-out", countsOut.c_str()};
    if (validate) {
        argv.push_back("--validate");
    }
    // execv finds the end of the argument list by this null pointer, so it has to come after the
    // optional flag.
    argv.push_back(nullptr);
    const pid_t child = ::fork();
    // The child must leave through execv or _exit. A plain exit would run the static destructors
    // in the child, and ~Boards would delete the scratch folder the parent is still using.
    if (child == 0) {
        // The command's standard output is discarded so that it doesn't mix with the benchmark
        // report; its error output still shows.
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDOUT_FILENO);
        ::execv(BRENLOW3_CLI, const_cast<char* const*>(argv.data()));
        ::_exit(127);
    }
    int status = 0;
    struct rusage usage {};
    ::wait4(child, &status, 0, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

// The key-point search of a run alone, after its loading, first pass and
// first listing: time and combinations tried.
struct Phase {
    double seconds = 0;
    double combos = 0;
};
// Drives the internal steps of a run by hand, in the order load, check, first pass, listing, and
// starts the clock only before the search. The solver is declared before the run built on it, so
// it is destroyed after it, and the counter is read from the solver.
Phase KeyPointPhase(const std::string& board) {
    brenlow3::Solver solver;
    brenlow3::detail::SolveRun run(solver);
    run.LoadBoard(board);
    run.CheckNumbers();
    run.ProcessQueue();
    std::vector<std::int32_t> keyPoints = run.FindKeyPoints();
    const auto start = std::chrono::steady_clock::now();
    run.KeyPointCycles(std::move(keyPoints));
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    return Phase{elapsed.count(), static_cast<double>(solver.CCounter())};
}

// --- key-point search on game states --------------------------------------

constexpr double kExpertDensity = 99.0 / 480.0;

// Times whole runs, files included, over a list of generated states; the list is fetched before
// the loop, so making it isn't timed.
template <typename AnySolver>
void KeyPointSearch(benchmark::State& state) {
    const auto side = static_cast<std::int32_t>(state.range(0));
    // Side 30 stands for the 16x30 board, 480 cells, the size kExpertDensity is computed from;
    // other sides give square boards.
    const std::int32_t rows = side == 30 ? 16 : side;
    // Fewer boards as they grow, to bound the time of a pass: 50 at side 30, 4 at 200 and 1 at
    // 1000.
    const int count = side <= 30 ? 50 : side <= 200 ? 4 : 1;
    const auto& boards = Boards::Get().Games(rows, side, kExpertDensity, 0.4, count);
    Totals totals;
    for (auto _ : state) {
        // Assigned, not added, because Report multiplies by the iterations itself.
        totals = SolveAll<AnySolver>(boards, false);
    }
    Report<AnySolver>(state, totals);
    state.counters["boards"] = count;
}
void BM_KeyPointSearch_Engine(benchmark::State& state) { KeyPointSearch<brenlow3::Solver>(state); }
void BM_KeyPointSearch_Reference(benchmark::State& state) {
    KeyPointSearch<brenlow3::ReferenceSolver>(state);
}
// The search phase alone, timed by hand: attempts per second whatever the
// size of the board to load and write.
void BM_KeyPointPhase_Engine(benchmark::State& state) {
    const auto side = static_cast<std::int32_t>(state.range(0));
    const std::int32_t rows = side == 30 ? 16 : side;
    const int count = side <= 30 ? 200 : side <= 200 ? 20 : 4;
    const auto& boards = Boards::Get().Games(rows, side, kExpertDensity, 0.4, count);
    double combos = 0;
    double seconds = 0;
    for (auto _ : state) {
        Phase total;
        for (const std::string& board : boards) {
            const Phase phase = KeyPointPhase(board);
            total.seconds += phase.seconds;
            total.combos += phase.combos;
        }
        // UseManualTime takes the iteration's time from this call, so loading and the first pass
        // are left out although they run inside the loop.
        state.SetIterationTime(total.seconds);
        combos += total.combos;
        seconds += total.seconds;
    }
    // Both sums cover all iterations and only the search, so the quotient is already the rate and
    // needs no kIsRate: 2,000,000 combinations in 4 seconds give 500,000.
    state.counters["attempts/s"] = combos / seconds;
    state.counters["attempts"] = combos / static_cast<double>(state.iterations());
}
// Each iteration loads every board anew, outside the time measured: a few
// iterations suffice.
BENCHMARK(BM_KeyPointPhase_Engine)
    ->Arg(30)
    ->Arg(200)
    ->Arg(1000)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

BENCHMARK(BM_KeyPointSearch_Engine)->Arg(30)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeyPointSearch_Reference)->Arg(30)->Arg(200)->Iterations(1)->Unit(benchmark::kMillisecond);

// --- validation search on small game states --------------------------------

// The validation search of a run alone, after its loading, first pass and
// first listing: time, combinations tried and validated paths.
struct SearchPhase {
    double seconds = 0;
    double combos = 0;
    double paths = 0;
};

// The unnamed pointer is never read; its type picks the overload for the solver wanted.
SearchPhase ValidationPhase(const std::string& board, brenlow3::Solver*) {
    brenlow3::Solver solver;
    brenlow3::detail::SolveRun run(solver);
    run.LoadBoard(board);
    run.CheckNumbers();
    run.ProcessQueue();
    std::vector<std::int32_t> keyPoints = run.FindKeyPoints();
    // With nothing to search or a contradiction found, the board returns zeros and so adds neither
    // time nor counts to the sums.
    if (keyPoints.empty() || run.Contradicted()) {
        return {};
    }
    const auto start = std::chrono::steady_clock::now();
    run.ValidateCombos(std::move(keyPoints));
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    return SearchPhase{elapsed.count(), static_cast<double>(solver.CCounter()),
                       static_cast<double>(solver.KPCombosValidated())};
}

// Takes the same steps as the overload above, through the reference's internals, so that both time
// the same phase.
SearchPhase ValidationPhase(const std::string& board, brenlow3::ReferenceSolver*) {
    using Internals = brenlow3::ReferenceInternals;
    brenlow3::ReferenceSolver solver;
    Internals::LoadBoard(solver, board);
    brenlow3::Board& work = Internals::WorkBoard(solver);
    // work refers to the solver's own board, and the result of the first pass has to be imported
    // into it before the key points are listed from it.
    work.Import(Internals::ProcessQueue(solver, Internals::WorkQueue(solver), work));
    const std::string keyList = Internals::FindKeyPoints(solver, work, Internals::ProbBoard(solver));
    // An empty list or a message on the board ends the run here, matching the early return of the
    // engine's overload.
    if (keyList.empty() || work.MessageCount() > 0) {
        return {};
    }
    const auto start = std::chrono::steady_clock::now();
    // The returned board lives to the end of the function, so its destruction falls outside the
    // measured time.
    const brenlow3::Board result = Internals::ValidateCombos(solver, work, 0, keyList);
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    return SearchPhase{elapsed.count(), static_cast<double>(solver.CCounter()),
                       static_cast<double>(solver.KPCombosValidated())};
}

// Validated paths per second of the search alone, on game states of 10x10
// to 12x12 with a fifth of the cells mines and 30 % of the safe cells open.
template <typename AnySolver>
void ValidationPhaseBench(benchmark::State& state) {
    const auto side = static_cast<std::int32_t>(state.range(0));
    const auto& boards = Boards::Get().Games(side, side, 0.2, 0.3, 60);
    SearchPhase sum;
    for (auto _ : state) {
        SearchPhase total;
        for (const std::string& board : boards) {
            // The cast makes a typed null pointer for overload choice only; no solver is created
            // here.
            const SearchPhase phase = ValidationPhase(board, static_cast<AnySolver*>(nullptr));
            total.seconds += phase.seconds;
            total.combos += phase.combos;
            total.paths += phase.paths;
        }
        // total restarts at zero for each iteration and is what the library gets, while sum runs
        // on over all iterations for the counters.
        state.SetIterationTime(total.seconds);
        sum.seconds += total.seconds;
        sum.combos += total.combos;
        sum.paths += total.paths;
    }
    state.counters["attempts/s"] = sum.combos / sum.seconds;
    state.counters["paths/s"] = sum.paths / sum.seconds;
    // Averaged per iteration, so the engine with 20 iterations and the reference with 2 can be
    // compared directly on the same cached boards.
    state.counters["paths"] = sum.paths / static_cast<double>(state.iterations());
}
void BM_ValidationPhase_Engine(benchmark::State& state) {
    ValidationPhaseBench<brenlow3::Solver>(state);
}
void BM_ValidationPhase_Reference(benchmark::State& state) {
    ValidationPhaseBench<brenlow3::ReferenceSolver>(state);
}
BENCHMARK(BM_ValidationPhase_Engine)
    ->DenseRange(10, 12)
    ->UseManualTime()
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ValidationPhase_Reference)
    ->DenseRange(10, 12)
    ->UseManualTime()
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);

// Unlike the phase benchmark above, this times complete SolveBoard calls with validation on,
// loading and writing included.
template <typename AnySolver>
void ValidationSearch(benchmark::State& state) {
    const auto side = static_cast<std::int32_t>(state.range(0));
    const auto& boards = Boards::Get().Games(side, side, 0.15, 0.5, 20);
    Totals totals;
    for (auto _ : state) {
        totals = SolveAll<AnySolver>(boards, true);
    }
    Report<AnySolver>(state, totals);
}
void BM_ValidationSearch_Engine(benchmark::State& state) {
    ValidationSearch<brenlow3::Solver>(state);
}
void BM_ValidationSearch_Reference(benchmark::State& state) {
    ValidationSearch<brenlow3::ReferenceSolver>(state);
}
BENCHMARK(BM_ValidationSearch_Engine)->DenseRange(10, 12)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ValidationSearch_Reference)->DenseRange(10, 12)->Unit(benchmark::kMillisecond);

// --- a validation path 10,000 key points deep --------------------------------

void BM_DeepChain(benchmark::State& state) {
    const bool validate = state.range(1) != 0;
    const std::string& board = Boards::Get().Chain(static_cast<std::int32_t>(state.range(0)));
    Totals totals;
    for (auto _ : state) {
        totals = SolveAll<brenlow3::Solver>({board}, validate);
    }
    Report<brenlow3::Solver>(state, totals);
    // Measured after the loop, so the extra process doesn't count towards the benchmark's time.
    state.counters["peak_MiB"] = PeakMiB(board, validate);
}
// The product gives two cases on the same chain file, validate 0 and validate 1, so their
// difference is the cost of validation.
BENCHMARK(BM_DeepChain)
    ->ArgsProduct({{10000}, {0, 1}})
    ->ArgNames({"gadgets", "validate"})
    ->Unit(benchmark::kMillisecond);

// --- whole runs against the I/O floor ---------------------------------------

// Reading the file and writing two files of its shape, and nothing else.
void IoFloor(const std::string& path) {
    brenlow3::BoardFileReader file(path);
    std::vector<std::string_view> fields;
    // The rows hold views, not copies of the text, so the characters they point to must stay in
    // place until both files are written.
    std::vector<std::vector<std::string_view>> rows;
    // Starting at 2 sets the least number of fields in a written line, even for a file with a
    // single column.
    std::size_t width = 2;
    while (!file.AtEnd()) {
        brenlow3::SplitFields(file.ReadLine(), fields);
        width = std::max(width, fields.size());
        rows.push_back(fields);
    }
    for (const char* name : {"floor-board.csv", "floor-counts.csv"}) {
        brenlow3::BoardFileWriter out(Out(name));
        std::string line;
        for (const auto& row : rows) {
            line.clear();
            for (std::size_t x = 0; x < width; ++x) {
                // Short rows are filled up with N to the widest row: with rows of 3 and 1 fields,
                // the second is written as its own field followed by N,N.
                line += x < row.size() ? row[x] : std::string_view("N");
                line += ',';
            }
            // Drops the comma after the last field. The line can't be empty here, since width is
            // at least 2.
            line.pop_back();
            out.WriteLine(line);
        }
        out.Commit();
    }
}

void BM_SolvedByDeduction_Engine(benchmark::State& state) {
    const std::string& board = Boards::Get().Solvable(static_cast<std::int32_t>(state.range(0)));
    for (auto _ : state) {
        SolveAll<brenlow3::Solver>({board}, false);
    }
    state.counters["peak_MiB"] = PeakMiB(board, false);
}
// Asks for the same side as the engine's case and so reads the very same cached file, which makes
// the two times comparable.
void BM_SolvedByDeduction_IoFloor(benchmark::State& state) {
    const std::string& board = Boards::Get().Solvable(static_cast<std::int32_t>(state.range(0)));
    for (auto _ : state) {
        IoFloor(board);
    }
}
BENCHMARK(BM_SolvedByDeduction_Engine)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SolvedByDeduction_IoFloor)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

// --- in memory against files ----------------------------------------------

// 200 game states of 30x16 (an expert game part way), solved by the
// in-memory Solve of boards held in memory, and by SolveBoard of the same
// boards as files: the difference is the file work. boards/s per run.
const std::vector<std::string>& ExpertGames() {
    // Both benchmarks below get the same files from the cache, and so does the key-point phase at
    // side 30, whose parameters give the same key.
    return Boards::Get().Games(16, 30, kExpertDensity, 0.4, 200);
}

void BM_ExpertGames_InMemorySolve(benchmark::State& state) {
    std::vector<brenlow3::Board> boards;
    // Reading happens before the timed loop, so only the solving is measured.
    for (const std::string& path : ExpertGames()) {
        boards.push_back(brenlow3::ReadBoardFile(path));
    }
    double combos = 0;
    for (auto _ : state) {
        for (const brenlow3::Board& board : boards) {
            const brenlow3::SolveResult result = brenlow3::Solve(board);
            combos += result.Stats.CCounter;
            benchmark::DoNotOptimize(result.SolvedBoard.RowCount());
        }
    }
    // One run is one board: 10 iterations over 200 boards make 2000 runs. combos already adds up
    // over the iterations, so it goes to the counter unscaled.
    const double runs = static_cast<double>(state.iterations()) * static_cast<double>(boards.size());
    state.counters["boards/s"] = benchmark::Counter(runs, benchmark::Counter::kIsRate);
    state.counters["attempts/s"] = benchmark::Counter(combos, benchmark::Counter::kIsRate);
}
void BM_ExpertGames_SolveBoard(benchmark::State& state) {
    const std::vector<std::string>& boards = ExpertGames();
    double combos = 0;
    for (auto _ : state) {
        combos += SolveAll<brenlow3::Solver>(boards, false).combos;
    }
    const double runs = static_cast<double>(state.iterations()) * static_cast<double>(boards.size());
    state.counters["boards/s"] = benchmark::Counter(runs, benchmark::Counter::kIsRate);
    state.counters["attempts/s"] = benchmark::Counter(combos, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ExpertGames_InMemorySolve)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExpertGames_SolveBoard)->Unit(benchmark::kMillisecond);

// Peak memory of key-point runs on a 1000x1000 game state.
void BM_PeakMemory_KeyPoint(benchmark::State& state) {
    const auto side = static_cast<std::int32_t>(state.range(0));
    // The same parameters as the key-point search at side 1000, so the file is reused if that case
    // ran first.
    const std::string& board = Boards::Get().Games(side, side, kExpertDensity, 0.4, 1)[0];
    for (auto _ : state) {
        // The child runs inside the loop here, so the reported time is that of the whole process,
        // start-up included; the single iteration fixed below keeps it to one launch.
        state.counters["peak_MiB"] = PeakMiB(board, false);
    }
}
BENCHMARK(BM_PeakMemory_KeyPoint)->Arg(1000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

// Returning from main destroys the static Boards object and with it the scratch folder; a process
// killed by a signal leaves the folder behind.
BENCHMARK_MAIN();

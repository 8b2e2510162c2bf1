// The solve run: its statistics on fresh and reused solvers, the message
// list it publishes, the two files it writes, and what a failure at each
// stage leaves behind.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <vector>

#include "expect_error.hpp"
#include "support/test_support.hpp"
#include "search_options.hpp"

namespace brenlow3 {
namespace {

using testing::CaughtError;
using testing::ExpectError;

using testing::FilesIn;
using testing::ReadFile;
using testing::ScratchDir;
using testing::TextsOf;

// Every statistic of a solver, comparable as a whole.
struct Stats {
    // Zero defaults make Stats{} the expected state of a solver that has not run. The cases fill
    // these fields by position, CCounter first and Messages last, so moving a field silently
    // shifts the numbers of each case that lists them.
    std::int32_t CCounter = 0, KPCounter = 0, RunTime = 0, KPCycles = 0;
    double MaxNPCombos = 0, MaxPCombos = 0, MyMaxCombos = 0, ComboPercent = 0;
    std::int32_t TotNumCount = 0, TotMineCount = 0, TotQCount = 0;
    std::int32_t KPCombosValidated = 0, KpCombosFailed = 0;
    // Only the texts are kept, so a solver with no list and one with an empty list compare equal.
    // Tests that care about the difference check the Messages() pointer separately.
    std::vector<std::string> Messages;

    // Doubles are compared exactly, without a tolerance. The expected percentages, such as 87.5
    // and -50, have exact binary values, and infinity equals infinity.
    friend bool operator==(const Stats&, const Stats&) = default;
};

// GoogleTest uses this operator to show both sides when two Stats differ; without it a failure
// would print raw bytes.
std::ostream& operator<<(std::ostream& os, const Stats& s) {
    os << "{CCounter " << s.CCounter << ", KPCounter " << s.KPCounter << ", RunTime " << s.RunTime
       << ", KPCycles " << s.KPCycles << ", MaxNPCombos " << s.MaxNPCombos << ", MaxPCombos "
       << s.MaxPCombos << ", MyMaxCombos " << s.MyMaxCombos << ", ComboPercent " << s.ComboPercent
       << ", TotNumCount " << s.TotNumCount << ", TotMineCount " << s.TotMineCount
       << ", TotQCount " << s.TotQCount << ", KPCombosValidated " << s.KPCombosValidated
       << ", KpCombosFailed " << s.KpCombosFailed << ", Messages {";
    for (const auto& m : s.Messages) {
        os << '"' << m << "\" ";
    }
    return os << "}}";
}

// Works on any type with these getters. The order must follow the declaration of Stats:
// neighbouring fields mostly share a type, so two swapped getters would still compile and report
// the wrong statistic.
template <typename AnySolver>
Stats StatsOf(const AnySolver& s) {
    return Stats{s.CCounter(),     s.KPCounter(),         s.RunTime(),        s.KPCycles(),
                 s.MaxNPCombos(),  s.MaxPCombos(),        s.MyMaxCombos(),    s.ComboPercent(),
                 s.TotNumCount(),  s.TotMineCount(),      s.TotQCount(),      s.KPCombosValidated(),
                 s.KpCombosFailed(), TextsOf(s.Messages())};
}

// Values a client might have left on a solver, none of which a run produces.
const Stats kEarlier{101, 102, 103, 104, 105.5, 106.5, 107.5, 108.5, 109, 110, 111, 112, 113,
                     {"earlier message"}};

// Gives each number its own recognisable value before a run. Afterwards 103 in RunTime, say, means
// the run never reached the step that sets it, while 0 means it was written.
void Preload(Solver& s) {
    s.CCounter(kEarlier.CCounter);
    s.KPCounter(kEarlier.KPCounter);
    s.RunTime(kEarlier.RunTime);
    s.KPCycles(kEarlier.KPCycles);
    s.MaxNPCombos(kEarlier.MaxNPCombos);
    s.MaxPCombos(kEarlier.MaxPCombos);
    s.MyMaxCombos(kEarlier.MyMaxCombos);
    s.ComboPercent(kEarlier.ComboPercent);
    s.TotNumCount(kEarlier.TotNumCount);
    s.TotMineCount(kEarlier.TotMineCount);
    s.TotQCount(kEarlier.TotQCount);
    s.KPCombosValidated(kEarlier.KPCombosValidated);
    s.KpCombosFailed(kEarlier.KpCombosFailed);
    // The solver gets a list with one entry, so a run that left the client's list in place would
    // show "earlier message" in its Stats.
    auto list = std::make_shared<MessageList>();
    list->Add("1", "earlier message");
    s.Messages(list);
}

// Boards used below, with what a run makes of them.
// Deduction alone decides both unknowns.
const char* const kSolvedByDeduction = "1,?\r\n?,M\r\n";
// Three key points of count 2 share two unknowns: 6 combinations counted
// against 2^2.
const char* const kSharedUnknowns = "N,1,N\r\n?,1,?\r\nN,1,N\r\n";
// Two separate parts: the count-6 key point is taken in the first cycle, the
// count-2 one in the second.
const char* const kTwoCycles = "?,2,?,N,?,1,?\r\n?,N,?,N,N,N,N\r\n";
// Three 1s over three unknowns, each 1 seeing two of them: no placement
// survives.
const char* const kTriangle = "?,1,N\r\n1,N,?\r\n?,1,N\r\nN,N,N\r\n";
// Contradicted from the start: the pass stops at (0,0), the listing finds (0,0) and (0,5).
const char* const kContradicted = "0,M,N,N,M,1,M\r\n";

struct Outcome {
    Stats stats;
    std::string board;
    std::string counts;
};

// Runs the solver in a folder that exists only for this call. The result, with the full text of
// both output files, is built before `dir` is destroyed, so nothing in it refers to the deleted
// files. An exception from SolveBoard passes through to the caller.
Outcome Solve(const std::string& content, bool validate, Solver& solver) {
    ScratchDir dir;
    solver.SolveBoard(dir.Write("in.csv", content), dir.File("board.csv"), dir.File("counts.csv"),
                      brenlow3::testing::SearchOptions(validate));
    return Outcome{StatsOf(solver), ReadFile(dir.File("board.csv")), ReadFile(dir.File("counts.csv"))};
}

// The baseline for the reuse tests: a solver of its own, with no earlier run and its flags at
// their defaults.
Outcome Solve(const std::string& content, bool validate) {
    Solver solver;
    return Solve(content, validate, solver);
}

TEST(SolveRun, NewSolverHoldsNothing) {
    const Solver s;
    EXPECT_EQ(Stats{}, StatsOf(s));
    // Stats cannot tell a missing list from an empty one, so the null pointer is checked here.
    EXPECT_EQ(nullptr, s.Messages());
    EXPECT_FALSE(s.KillFlag());
    EXPECT_FALSE(s.PFlag());
    EXPECT_FALSE(s.KillOnFirstError());
}

struct RunCase {
    const char* name;
    const char* content;
    bool validate;
    Stats stats;
    // The whole file, byte for byte, CR LF line ends included; the same holds for `counts`.
    std::string board;
    std::string counts;
};

// GoogleTest finds this by argument-dependent lookup and shows the case's name instead of the
// bytes of the struct.
void PrintTo(const RunCase& c, std::ostream* os) { *os << c.name; }

class SolveRunStatistics : public ::testing::TestWithParam<RunCase> {};

TEST_P(SolveRunStatistics, ReportsTheRunAndWritesBothFiles) {
    const Outcome run = Solve(GetParam().content, GetParam().validate);
    EXPECT_EQ(GetParam().stats, run.stats);
    EXPECT_EQ(GetParam().board, run.board);
    EXPECT_EQ(GetParam().counts, run.counts);
}

// Both texts start with a space because they follow "Cell row,column". The messages count from 1:
// the cell at (0,5) of kContradicted is "Cell 1,6".
const std::string kOther = " cannot have indicated number of mines based on other calcs";
const std::string kSurrounded = " is surrounded by more mines than indicated";

// The numbers in a case depend on each other. MaxNPCombos is 2 to the TotQCount and MaxPCombos is
// 70 times TotNumCount. ComboPercent is 100 - 100 * MyMaxCombos / MaxNPCombos once a cycle has
// run, else 0. TwoCycles has 6 unknowns and 2 numbers: 64 and 140, and its key points of count 6
// and 2 make 8, so 100 - 12.5 = 87.5. The validated cases expect 0 for KPCounter, KPCycles,
// MyMaxCombos and ComboPercent.
INSTANTIATE_TEST_SUITE_P(
    Cases, SolveRunStatistics,
    ::testing::Values(
        RunCase{"SolvedByDeduction", kSolvedByDeduction, false,
                Stats{0, 0, 0, 0, 4, 70, 0, 0, 1, 1, 2, 0, 0, {}}, "1,N\r\nN,M\r\n", "0,0\r\n0,0\r\n"},
        RunCase{"NoUnknownCells", "1,M\r\nN,2\r\n", false,
                Stats{0, 0, 0, 0, 1, 140, 0, 0, 2, 1, 0, 0, 0, {"Cell 2,2" + kOther, "Cell 2,2" + kOther}},
                "1,M\r\nN,2\r\n", "0,0\r\n0,0\r\n"},
        // MyMaxCombos 6 over MaxNPCombos 4: 100 - 150.
        RunCase{"ComboPercentNegative", kSharedUnknowns, false,
                Stats{1, 3, 0, 1, 4, 210, 6, -50, 3, 0, 2, 0, 0, {}}, "N,1,N\r\nN,1,M\r\nN,1,N\r\n",
                "0,2,0\r\n0,2,0\r\n0,2,0\r\n"},
        // MyMaxCombos equal to MaxNPCombos: exactly 0.
        RunCase{"ComboPercentZero", "N,1,N\r\n?,1,?\r\nN,N,N\r\n", false,
                Stats{1, 2, 0, 1, 4, 140, 4, 0, 2, 0, 2, 0, 0, {}}, "N,1,N\r\nN,1,M\r\nN,N,N\r\n",
                "0,2,0\r\n0,2,0\r\n0,0,0\r\n"},
        // Each cycle adds the counts of its own listing; the count file shows
        // the first listing only.
        RunCase{"TwoCycles", kTwoCycles, false,
                Stats{2, 2, 0, 2, 64, 140, 8, 87.5, 2, 0, 6, 0, 0, {}},
                "N,2,M,N,N,1,M\r\nN,N,M,N,N,N,N\r\n", "0,6,0,0,0,2,0\r\n0,0,0,0,0,0,0\r\n"},
        RunCase{"TwoCyclesValidated", kTwoCycles, true,
                Stats{18, 0, 0, 0, 64, 140, 0, 0, 2, 0, 6, 12, 0, {}},
                "M,2,N,N,M,1,N\r\nM,N,N,N,N,N,N\r\n", "0,6,0,0,0,2,0\r\n0,0,0,0,0,0,0\r\n"},
        // The pass's message, then the listing's messages for every
        // contradicted cell, the pass's cell among them.
        RunCase{"FirstPassContradiction", kContradicted, false,
                Stats{0, 0, 0, 0, 1, 140, 0, 0, 2, 3, 0, 0, 0,
                      {"Cell 1,1" + kSurrounded, "Cell 1,1" + kSurrounded, "Cell 1,6" + kSurrounded}},
                "0,M,N,N,M,1,M\r\n", "0,0,0,0,0,0,0\r\n"},
        RunCase{"FirstPassContradictionValidation", kContradicted, true,
                Stats{0, 0, 0, 0, 1, 140, 0, 0, 2, 3, 0, 0, 0, {}}, "0,M,N,N,M,1,M\r\n",
                "0,0,0,0,0,0,0\r\n"},
        RunCase{"FailedKeyPointWithoutValidation", kTriangle, false,
                Stats{2, 3, 0, 1, 8, 210, 6, 25, 3, 0, 3, 0, 0, {"Cell 3,2" + kOther}},
                "M,1,N\r\n1,N,N\r\nN,1,N\r\nN,N,N\r\n", "0,2,0\r\n2,0,0\r\n0,2,0\r\n0,0,0\r\n"},
        // Validation mode publishes no messages, whatever the boards held.
        RunCase{"FailedKeyPointWithValidation", kTriangle, true,
                Stats{2, 0, 0, 0, 8, 210, 0, 0, 3, 0, 3, 0, 1, {}},
                "M,1,N\r\n1,N,N\r\nN,1,N\r\nN,N,N\r\n", "0,2,0\r\n2,0,0\r\n0,2,0\r\n0,0,0\r\n"}),
    [](const auto& info) { return info.param.name; });

// `rows` rows of `width` unknown cells, then a row of safe cells and,
// optionally, a key point of count 2 in the last row.
std::string ManyUnknowns(int rows, int width, bool keyPoint) {
    std::string line;
    for (int x = 0; x < width; ++x) {
        // The comma goes before each cell but the first, so a line has exactly `width` cells and
        // no empty one at its end.
        line += x ? ",?" : "?";
    }
    std::string content;
    for (int y = 0; y < rows; ++y) {
        content += line + "\r\n";
    }
    if (keyPoint) {
        // The row of N keeps the 1 from seeing the unknowns above it. It sees only the two beside
        // it, which gives its count of 2 and adds 2 to the board's unknowns.
        content += "N,N,N\r\n?,1,?\r\n";
    }
    return content;
}

TEST(SolveRun, MaxNPCombosIsTwoToTheNumberOfUnknowns) {
    struct {
        int rows, width;
        // 31 * 33 is 1023 unknowns, and 2^1023 is the largest power of two a double can hold.
        // ldexp gives it exactly, so an exact comparison is right.
        double expected;
    } const cases[] = {{0, 0, 1}, {1, 10, 1024}, {31, 33, std::ldexp(1.0, 1023)}};
    for (const auto& c : cases) {
        // Zero rows would give an empty file, which a run refuses with a File error. A board with
        // cells but no "?" stands in for the case of no unknowns, where 2^0 is 1.
        const std::string content = c.rows ? ManyUnknowns(c.rows, c.width, false) : "N,M\r\n";
        const Outcome run = Solve(content, false);
        EXPECT_EQ(c.rows * c.width, run.stats.TotQCount);
        EXPECT_EQ(c.expected, run.stats.MaxNPCombos) << c.rows * c.width << " unknowns";
        EXPECT_EQ(0, run.stats.ComboPercent);
    }
}

TEST(SolveRun, BeyondTheRangeOfADoubleMaxNPCombosIsInfiniteAndComboPercentHundred) {
    // 32 * 32 is 1024 unknowns, one more than the last exponent that fits, so the power becomes
    // infinity.
    const Outcome plain = Solve(ManyUnknowns(32, 32, false), false);
    EXPECT_EQ(1024, plain.stats.TotQCount);
    EXPECT_EQ(std::numeric_limits<double>::infinity(), plain.stats.MaxNPCombos);
    EXPECT_EQ(0, plain.stats.ComboPercent);  // no cycle ran

    const Outcome searched = Solve(ManyUnknowns(32, 32, true), false);
    EXPECT_EQ(1026, searched.stats.TotQCount);
    EXPECT_EQ(std::numeric_limits<double>::infinity(), searched.stats.MaxNPCombos);
    EXPECT_EQ(1, searched.stats.KPCycles);
    EXPECT_EQ(2, searched.stats.MyMaxCombos);
    // 2 combinations divided by infinity is 0, so the percentage is exactly 100 and not NaN.
    EXPECT_EQ(100, searched.stats.ComboPercent);
}

TEST(SolveRun, MaxPCombosIsSeventyPerNumberedCell) {
    // Only the three numbers count towards the bound, not the mines: 3 * 70 = 210.
    const Outcome run = Solve("1,2,3\r\nM,M,M\r\n", false);
    EXPECT_EQ(3, run.stats.TotNumCount);
    EXPECT_EQ(210, run.stats.MaxPCombos);
}

struct TwoRunCase {
    const char* name;
    const char* first;
    bool firstValidate;
    const char* second;
    bool secondValidate;
};

void PrintTo(const TwoRunCase& c, std::ostream* os) { *os << c.name; }

class SolveRunReuse : public ::testing::TestWithParam<TwoRunCase> {};

// Anything the first run leaves in the solver and the second fails to reset shows up as a
// difference from the fresh solver.
TEST_P(SolveRunReuse, SecondRunReportsExactlyWhatAFreshSolverWould) {
    const TwoRunCase& c = GetParam();
    Solver reused;
    // The fresh solver has these three flags off, so equal results also show that they do not
    // influence a run started this way.
    reused.KillFlag(true);
    reused.PFlag(true);
    reused.KillOnFirstError(true);
    const Outcome first = Solve(c.first, c.firstValidate, reused);
    // Holding this pointer keeps the first list alive, so a list made by the second run cannot get
    // the same address and the pointer comparison below is meaningful.
    const auto firstList = reused.Messages();
    const Outcome second = Solve(c.second, c.secondValidate, reused);
    const Outcome fresh = Solve(c.second, c.secondValidate);
    // Guards the test itself: if both runs had the same statistics, values left over from the
    // first would go unnoticed.
    EXPECT_NE(first.stats, second.stats);
    EXPECT_EQ(fresh.stats, second.stats);
    EXPECT_EQ(fresh.board, second.board);
    EXPECT_EQ(fresh.counts, second.counts);
    // The client's flags are never touched.
    EXPECT_TRUE(reused.KillFlag());
    EXPECT_TRUE(reused.PFlag());
    EXPECT_TRUE(reused.KillOnFirstError());
    // The list handed out by the first run is not emptied or reused.
    EXPECT_EQ(first.stats.Messages, TextsOf(firstList));
    EXPECT_NE(firstList, reused.Messages());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SolveRunReuse,
    ::testing::Values(TwoRunCase{"SearchThenValidation", kTriangle, false, kTwoCycles, true},
                      TwoRunCase{"ValidationThenSearch", kTriangle, true, kSharedUnknowns, false},
                      TwoRunCase{"ContradictionThenSolved", kContradicted, false,
                                 kSolvedByDeduction, false},
                      TwoRunCase{"CyclesThenNothingToDo", kTwoCycles, false, "N,N\r\n", false}),
    [](const auto& info) { return info.param.name; });

// The reference model cannot stop a run: options that would have it stop
// are refused before the run, never run without the limit they ask for.
TEST(ReferenceModel, RefusesOptionsItCannotHonour) {
    // No stop is ever requested. A token that belongs to a stop source is already enough for the
    // refusal, just as a limit of one second is, however short the run would be.
    std::stop_source stop;
    SolveOptions limited;
    limited.TimeLimit = 1.0;
    SolveOptions stoppable;
    stoppable.Cancellation = stop.get_token();
    for (const SolveOptions& options : {limited, stoppable}) {
        ScratchDir dir;
        ReferenceSolver s;
        EXPECT_THROW(s.SolveBoard(dir.Write("in.csv", kTriangle), dir.File("b.csv"), dir.File("p.csv"), options),
                     std::invalid_argument);
        // Only the input is there, so the refusal came before an output or temporary file was
        // created.
        EXPECT_EQ((std::vector<std::string>{"in.csv"}), FilesIn(dir.Path()));
    }
}

TEST(SolveRun, PublishesTheSolvedBoardsOwnMessageList) {
    ScratchDir dir;
    ReferenceSolver s;
    s.SolveBoard(dir.Write("in.csv", kTriangle), dir.File("b.csv"), dir.File("p.csv"), false);
    ASSERT_NE(nullptr, s.Messages());
    // Without validation the solver hands out the very list its work board wrote to, not a copy
    // with the same texts.
    EXPECT_EQ(ReferenceInternals::WorkBoard(s).Messages(), s.Messages());
    EXPECT_EQ(1, s.Messages()->Count());

    // The same board again on the same solver, now with validation: the published list is a
    // different, empty one, although the work board still holds its one message.
    s.SolveBoard(dir.Write("in.csv", kTriangle), dir.File("b.csv"), dir.File("p.csv"), true);
    ASSERT_NE(nullptr, s.Messages());
    EXPECT_EQ(0, s.Messages()->Count());
    EXPECT_NE(ReferenceInternals::WorkBoard(s).Messages(), s.Messages());
    EXPECT_EQ(1, ReferenceInternals::WorkBoard(s).MessageCount());
}

TEST(SolveRun, RunTimeOfAQuickRunIsZeroSeconds) {
    Solver s;
    // RunTime starts at 103, so the 0 expected below must have been written by the run.
    Preload(s);
    Solve(kTwoCycles, false, s);
    EXPECT_EQ(0, s.RunTime());
}

// What a failing run leaves behind: the statistics, and which output files
// were replaced. Before the run both output files hold "old" texts.
struct FailureCase {
    const char* name;
    // A missing file and an empty one are separate cases: std::nullopt creates no input, while ""
    // writes a file of no bytes.
    std::optional<std::string> content;  // none: the input file does not exist
    bool validate;
    bool boardUnwritable;
    bool countsUnwritable;
    ErrorKind kind;
    Stats stats;
    std::string counts;  // empty: the count file keeps its old text
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class SolveRunFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(SolveRunFailure, LeavesStatisticsAndFilesAsTheStepsBeforeLeftThem) {
    const FailureCase& c = GetParam();
    ScratchDir dir;
    // File only forms the path and creates nothing, so the input is really absent when a case has
    // no content.
    const std::string in = c.content ? dir.Write("in.csv", *c.content) : dir.File("in.csv");
    // An unwritable output is a path in a folder that does not exist. Otherwise the file is there
    // with its old text, which shows whether the run replaced it.
    const std::string board =
        c.boardUnwritable ? dir.File("missing/board.csv") : dir.Write("board.csv", "old board\r\n");
    const std::string counts = c.countsUnwritable ? dir.File("missing/counts.csv")
                                                  : dir.Write("counts.csv", "old counts\r\n");
    Solver s;
    Preload(s);
    s.KillFlag(true);
    ExpectError(c.kind, "", [&] { s.SolveBoard(in, board, counts, brenlow3::testing::SearchOptions(c.validate)); });
    EXPECT_EQ(c.stats, StatsOf(s));
    EXPECT_TRUE(s.KillFlag());
    // The expected Stats has no messages, which a null pointer would also satisfy; a failed run
    // must still leave a list.
    EXPECT_NE(nullptr, s.Messages());

    // No output file is ever half written, and no temporary file is left.
    if (!c.boardUnwritable) {
        // Holds for each failure here, because the board file is written last.
        EXPECT_EQ("old board\r\n", ReadFile(board));
    }
    if (!c.countsUnwritable) {
        EXPECT_EQ(c.counts.empty() ? "old counts\r\n" : c.counts, ReadFile(counts));
    }
    // The names are added in alphabetical order because FilesIn returns them sorted. A leftover
    // temporary file would appear as an extra name.
    std::vector<std::string> expected;
    if (!c.boardUnwritable) {
        expected.push_back("board.csv");
    }
    if (!c.countsUnwritable) {
        expected.push_back("counts.csv");
    }
    if (c.content) {
        expected.push_back("in.csv");
    }
    EXPECT_EQ(expected, FilesIn(dir.Path()));
}

// Builds the expected statistics of a failed run: the preloaded values, with `change` overwriting
// just the fields set before the failure. The messages are cleared because even a run that cannot
// open its input replaces the client's list.
Stats Earlier(std::function<void(Stats&)> change) {
    Stats s = kEarlier;
    s.Messages = {};
    change(s);
    return s;
}

std::string ManyLines(int count, const std::string& line) {
    std::string content;
    for (int i = 0; i < count; ++i) {
        content += line + "\r\n";
    }
    return content;
}

// Read together, the cases give the order of a run: totals set to 0, input read, the two bounds
// computed, deduction, listing, count file, search, board file. A failure leaves the fields of
// later steps at their preloaded values.
INSTANTIATE_TEST_SUITE_P(
    Cases, SolveRunFailure,
    ::testing::Values(
        FailureCase{"MissingInput", std::nullopt, false, false, false, ErrorKind::File,
                    Earlier([](Stats& s) { s.TotNumCount = s.TotMineCount = s.TotQCount = 0; }), ""},
        FailureCase{"EmptyInput", "", false, false, false, ErrorKind::File,
                    Earlier([](Stats& s) { s.TotNumCount = s.TotMineCount = s.TotQCount = 0; }), ""},
        // The totals are counted up to the last line that was read.
        FailureCase{"TooManyLines", ManyLines(32768, "?"), false, false, false, ErrorKind::Overflow,
                    Earlier([](Stats& s) {
                        s.TotNumCount = s.TotMineCount = 0;
                        // The 32768th line is refused, after 32767 lines of one unknown each were
                        // counted. The bounds stay preloaded, since they are set only after a
                        // complete read.
                        s.TotQCount = 32767;
                    }),
                    ""},
        FailureCase{"NumberOverflowInTheDeductionPass", "1,?,N\r\n?,N,40000\r\n", false, false,
                    false, ErrorKind::Overflow,
                    Earlier([](Stats& s) {
                        // 40000 is counted as a numbered cell before its size makes the pass fail:
                        // 2 * 70 = 140, and two unknowns give 4.
                        s.TotNumCount = 2;
                        s.TotMineCount = 0;
                        s.TotQCount = 2;
                        s.MaxPCombos = 140;
                        s.MaxNPCombos = 4;
                    }),
                    ""},
        FailureCase{"NumberOverflowInTheListing", "4,N,40000\r\n", true, false, false,
                    ErrorKind::Overflow,
                    Earlier([](Stats& s) {
                        s.TotNumCount = 2;
                        s.TotMineCount = s.TotQCount = 0;
                        s.MaxPCombos = 140;
                        // No unknown cells, so the bound is 2^0.
                        s.MaxNPCombos = 1;
                    }),
                    ""},
        // The count file is written, the board file is not; the counters
        // stand where the search left them.
        FailureCase{"KeyPointNotANumber", "?,?,?\r\n?,2x,?\r\n", false, false, false,
                    ErrorKind::Conversion,
                    Earlier([](Stats& s) {
                        // "2x" still counts as a numbered cell, and the count file lists it with
                        // 10, the ways to choose 2 of its 5 unknowns. The conversion error comes
                        // only in the search.
                        s.TotNumCount = 1;
                        s.TotMineCount = 0;
                        s.TotQCount = 5;
                        s.MaxPCombos = 70;
                        s.MaxNPCombos = 32;
                        s.CCounter = s.KPCombosValidated = s.KpCombosFailed = 0;
                        s.KPCycles = s.KPCounter = 1;
                        // The one key point's count is added before the failure. ComboPercent and
                        // RunTime are not set here, so they keep 108.5 and 103.
                        s.MyMaxCombos = 10;
                    }),
                    "0,0,0\r\n0,10,0\r\n"},
        FailureCase{"KeyPointNotANumberInValidation", "?,?,?\r\n?,2x,?\r\n", true, false, false,
                    ErrorKind::Conversion,
                    Earlier([](Stats& s) {
                        s.TotNumCount = 1;
                        s.TotMineCount = 0;
                        s.TotQCount = 5;
                        s.MaxPCombos = 70;
                        s.MaxNPCombos = 32;
                        s.CCounter = s.KPCombosValidated = s.KpCombosFailed = 0;
                        // Validation also clears these counters and MyMaxCombos but does not add
                        // to them, so they are 0 although the count file still shows the 10.
                        s.KPCycles = s.KPCounter = 0;
                        s.MyMaxCombos = 0;
                    }),
                    "0,0,0\r\n0,10,0\r\n"},
        // Only the last step fails: everything else of the run is done.
        FailureCase{"BoardFileUnwritable", "?,1,?\r\n", false, true, false, ErrorKind::File,
                    Stats{1, 1, 0, 1, 4, 70, 2, 50, 1, 0, 2, 0, 0, {}}, "0,2,0\r\n"},
        FailureCase{"CountFileUnwritable", "?,1,?\r\n", false, false, true, ErrorKind::File,
                    Earlier([](Stats& s) {
                        // The count file fails before the search begins, so the totals and bounds
                        // are new while the search counters keep their preloaded values, unlike in
                        // the two cases with "2x".
                        s.TotNumCount = 1;
                        s.TotMineCount = 0;
                        s.TotQCount = 2;
                        s.MaxPCombos = 70;
                        s.MaxNPCombos = 4;
                    }),
                    ""}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace brenlow3

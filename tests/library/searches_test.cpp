// The two searches: the key-point search, which keeps the first placement
// that survives deduction at each key point, cycle after cycle; and the
// validation search, which explores every placement depth first and counts
// validated paths and failed key points.
#include <gtest/gtest.h>

#include <pthread.h>

#include "support/test_support.hpp"
#include "search_options.hpp"

namespace brenlow3 {
namespace {

using testing::BoardOf;
using testing::MessagesOf;
using testing::ReadFile;
using testing::RowsOf;
using testing::ScratchDir;
using testing::TextsOf;

const std::string kOther = " cannot have indicated number of mines based on other calcs";
const std::string kSurrounded = " is surrounded by more mines than indicated";

// Boards, as board files.
// A count-6 key point (2 mines among 4 unknowns) whose first placement survives.
const char* const kFirstPlacementKept = "?,2,?\r\n?,N,?\r\n";
// The same key point above a 1 that sees all four unknowns: every placement of
// two mines contradicts the 1.
const char* const kAllSixContradicted = "?,2,?\r\n?,1,?\r\n";
// Two count-6 key points over the same unknowns: placing at the first settles the second.
const char* const kSecondSettled = "?,2,?\r\n?,2,?\r\n";
// Three 1s over three unknowns, each seeing two: no placement survives.
const char* const kTriangle = "?,1,N\r\n1,N,?\r\n?,1,N\r\nN,N,N\r\n";
// A free key point at (0,1) first in the list, then the triangle to its right.
const char* const kFreeThenTriangle =
    "?,1,?,N,?,1,N\r\nN,N,N,N,1,N,?\r\nN,N,N,N,?,1,N\r\nN,N,N,N,N,N,N\r\n";
// One 1 over two unknowns: both placements deduce to a finished board.
const char* const kTwoPlacements = "?,1,?\r\nN,N,N\r\n";
// Two 1s over the same two unknowns.
const char* const kSharedPair = "?,1\r\n?,1\r\n";
// The key point (0,1) sees two unknowns; its first placement (to the right)
// survives, its second is contradicted at (1,2) ...
const char* const kSecondPlacementContradicted = "?,1,?\r\n1,N,1\r\n?,?,N\r\n";
// ... and mirrored, the first is contradicted and the second survives.
const char* const kFirstPlacementContradicted = "?,1,?\r\n1,N,1\r\nN,?,?\r\n";

struct SearchStats {
    std::int32_t CCounter, KPCounter, KPCycles;
    double MyMaxCombos;
    std::int32_t KPCombosValidated, KpCombosFailed;
    std::vector<std::string> Messages;

    friend bool operator==(const SearchStats&, const SearchStats&) = default;
};

std::ostream& operator<<(std::ostream& os, const SearchStats& s) {
    os << "{CCounter " << s.CCounter << ", KPCounter " << s.KPCounter << ", KPCycles "
       << s.KPCycles << ", MyMaxCombos " << s.MyMaxCombos << ", KPCombosValidated "
       << s.KPCombosValidated << ", KpCombosFailed " << s.KpCombosFailed << ", Messages {";
    for (const auto& m : s.Messages) {
        os << '"' << m << "\" ";
    }
    return os << "}}";
}

template <typename AnySolver>
SearchStats SearchStatsOf(const AnySolver& s) {
    return {s.CCounter(),         s.KPCounter(),      s.KPCycles(),         s.MyMaxCombos(),
            s.KPCombosValidated(), s.KpCombosFailed(), TextsOf(s.Messages())};
}

struct SearchCase {
    const char* name;
    const char* content;
    bool validate;
    SearchStats stats;
    std::string board;
};

void PrintTo(const SearchCase& c, std::ostream* os) { *os << c.name; }

class Search : public ::testing::TestWithParam<SearchCase> {};

TEST_P(Search, CountsTheSearchAndWritesTheBoardItEndedOn) {
    ScratchDir dir;
    Solver s;
    RunProgress progress;
    s.Progress(&progress);
    s.SolveBoard(dir.Write("in.csv", GetParam().content), dir.File("board.csv"),
                 dir.File("counts.csv"), brenlow3::testing::SearchOptions(GetParam().validate));
    EXPECT_EQ(GetParam().stats, SearchStatsOf(s));
    EXPECT_EQ(GetParam().board, ReadFile(dir.File("board.csv")));
    // A watcher of the run is left with the run's own figures.
    EXPECT_EQ(GetParam().validate, progress.Validating());
    EXPECT_EQ(s.CCounter(), progress.Combinations());
    EXPECT_EQ(s.KPCounter(), progress.KeyPoints());
    EXPECT_EQ(s.KPCycles(), progress.Cycles());
    EXPECT_EQ(s.KPCombosValidated(), progress.Validated());
    EXPECT_EQ(s.KpCombosFailed(), progress.Failed());
}

INSTANTIATE_TEST_SUITE_P(
    KeyPointSearch, Search,
    ::testing::Values(
        SearchCase{"FirstPlacementKept", kFirstPlacementKept, false, {1, 1, 1, 6, 0, 0, {}},
                   "N,2,M\r\nN,N,M\r\n"},
        // All six tried; the board is the sixth attempt with its message, and
        // no listing follows.
        SearchCase{"AllSixContradicted", kAllSixContradicted, false,
                   {6, 1, 1, 6, 0, 0, {"Cell 2,2" + kSurrounded}}, "M,2,N\r\nM,1,N\r\n"},
        // Both key points are counted before any attempt; the second has
        // nothing left to try.
        SearchCase{"SecondKeyPointSettledByTheFirst", kSecondSettled, false, {1, 2, 1, 12, 0, 0, {}},
                   "N,2,M\r\nN,2,M\r\n"},
        // The first key point fails: the other two are never tried, yet counted.
        SearchCase{"FirstKeyPointFails", kTriangle, false, {2, 3, 1, 6, 0, 0, {"Cell 3,2" + kOther}},
                   "M,1,N\r\n1,N,N\r\nN,1,N\r\nN,N,N\r\n"},
        // A placement is kept at the first key point, then the second fails:
        // the search stops with the later key points untried.
        SearchCase{"LaterKeyPointOfTheCycleFails", kFreeThenTriangle, false,
                   {3, 4, 1, 8, 0, 0, {"Cell 3,6" + kOther}},
                   "N,1,M,N,M,1,N\r\nN,N,N,N,1,N,N\r\nN,N,N,N,N,1,N\r\nN,N,N,N,N,N,N\r\n"}),
    [](const auto& info) { return info.param.name; });

INSTANTIATE_TEST_SUITE_P(
    ValidationSearch, Search,
    ::testing::Values(
        SearchCase{"BothPlacementsValidated", kTwoPlacements, true, {2, 0, 0, 0, 2, 0, {}},
                   "M,1,N\r\nN,N,N\r\n"},
        SearchCase{"NoPlacementSurvives", kTriangle, true, {2, 0, 0, 0, 0, 1, {}},
                   "M,1,N\r\n1,N,N\r\nN,1,N\r\nN,N,N\r\n"},
        // Every placement at (0,1) settles (1,1), which tries nothing and goes
        // straight on to the listing.
        SearchCase{"SecondKeyPointSettled", kSharedPair, true, {2, 0, 0, 0, 2, 0, {}},
                   "M,1\r\nN,1\r\n"},
        // Both placements at (0,1) survive; every path then fails at the
        // triangle: two failed key points, (0,1) not among them.
        SearchCase{"DeeperPathsFail", kFreeThenTriangle, true, {6, 0, 0, 0, 0, 2, {}},
                   "M,1,N,N,M,1,N\r\nN,N,N,N,1,N,N\r\nN,N,N,N,N,1,N\r\nN,N,N,N,N,N,N\r\n"},
        // Each of the six placements at the count-6 key point survives and
        // leads to a new listing with the count-2 key point, whose two
        // placements both finish the board.
        SearchCase{"NewListingAfterTheListIsUsedUp", "?,2,?,N,?,1,?\r\n?,N,?,N,N,N,N\r\n", true,
                   {18, 0, 0, 0, 12, 0, {}}, "M,2,N,N,M,1,N\r\nM,N,N,N,N,N,N\r\n"}),
    [](const auto& info) { return info.param.name; });

// A solver loaded with a board file, and the board the first deduction pass
// makes of it: what either search starts from in a run.
struct Loaded {
    explicit Loaded(const std::string& content) {
        ReferenceInternals::LoadBoard(solver, dir.Write("in.csv", content));
        start = ReferenceInternals::ProcessQueue(solver, ReferenceInternals::WorkQueue(solver),
                                               ReferenceInternals::WorkBoard(solver));
    }
    std::string KeyList() {
        Board copy;
        copy.Import(start);
        return ReferenceInternals::FindKeyPoints(solver, copy, ReferenceInternals::ProbBoard(solver));
    }

    ScratchDir dir;
    ReferenceSolver solver;
    Board start;
};

struct LevelCase {
    const char* name;
    const char* content;
    const char* list;  // null: the run's own first listing
    std::int32_t combos, validated, failed;
    std::vector<std::string> rows;
    std::vector<std::string> messages;
    bool failFlag;
};

void PrintTo(const LevelCase& c, std::ostream* os) { *os << c.name; }

class ValidateCombos : public ::testing::TestWithParam<LevelCase> {};

TEST_P(ValidateCombos, ReturnsTheLastPlacementTriedWithWhatItsPathLeft) {
    const LevelCase& c = GetParam();
    Loaded loaded(c.content);
    const std::string list = c.list ? c.list : loaded.KeyList();
    const std::vector<std::string> startRows = RowsOf(loaded.start);

    const Board result = ReferenceInternals::ValidateCombos(loaded.solver, loaded.start, 0, list);
    EXPECT_EQ(c.combos, loaded.solver.CCounter());
    EXPECT_EQ(c.validated, loaded.solver.KPCombosValidated());
    EXPECT_EQ(c.failed, loaded.solver.KpCombosFailed());
    EXPECT_EQ(c.rows, RowsOf(result));
    EXPECT_EQ(c.messages, MessagesOf(result));
    EXPECT_EQ(c.failFlag, result.FailFlag());
    // The given board is left as it was.
    EXPECT_EQ(startRows, RowsOf(loaded.start));
    EXPECT_EQ(0, loaded.start.MessageCount());
    EXPECT_FALSE(loaded.start.FailFlag());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ValidateCombos,
    ::testing::Values(
        LevelCase{"BothSurvive", kTwoPlacements, "0:1", 2, 2, 0, {"M,1,N", "N,N,N"}, {}, false},
        LevelCase{"FirstContradicted", kFirstPlacementContradicted, "0:1", 2, 1, 0,
                  {"M,1,N", "1,N,1", "N,N,M"}, {}, false},
        // The key point had a survivor, so the contradicted last placement is
        // not a failure.
        LevelCase{"LastContradicted", kSecondPlacementContradicted, "0:1", 2, 1, 0,
                  {"M,1,N", "1,N,1", "N,N,N"}, {"Cell 2,3" + kOther}, false},
        LevelCase{"BothContradicted", kTriangle, nullptr, 2, 0, 1,
                  {"M,1,N", "1,N,N", "N,1,N", "N,N,N"}, {"Cell 3,2" + kOther}, true},
        // The failure is counted and flagged one level down; the flag comes up
        // with the board.
        LevelCase{"DeeperLevelFails", kFreeThenTriangle, nullptr, 6, 0, 2,
                  {"M,1,N,N,M,1,N", "N,N,N,N,1,N,N", "N,N,N,N,N,1,N", "N,N,N,N,N,N,N"},
                  {"Cell 3,6" + kOther}, true},
        LevelCase{"NothingToTryThenNoKeyPoints", "N,1,M\r\n", "0:1", 0, 1, 0, {"N,1,M"}, {}, false},
        // (0,1) has its mine: the level goes straight on to (2,1) on the same board.
        LevelCase{"NothingToTryThenNextOfTheList", "N,1,M\r\nN,N,N\r\n?,1,?\r\n", "0:1::2:1", 2, 2,
                  0, {"N,1,M", "N,N,N", "M,1,N"}, {}, false}),
    [](const auto& info) { return info.param.name; });

TEST(ValidateCombos, KeyPointWithNothingToTryFailsOnlyOnAContradictedBoard) {
    Loaded loaded("N,1,M\r\n");
    Board contradicted;
    contradicted.Import(loaded.start);
    contradicted.WriteMessage("earlier");
    const Board result = ReferenceInternals::ValidateCombos(loaded.solver, contradicted, 0, "0:1");
    EXPECT_EQ(0, loaded.solver.CCounter());
    EXPECT_EQ(0, loaded.solver.KPCombosValidated());
    EXPECT_EQ(1, loaded.solver.KpCombosFailed());
    EXPECT_TRUE(result.FailFlag());
    EXPECT_EQ((std::vector<std::string>{"earlier"}), MessagesOf(result));
    EXPECT_FALSE(contradicted.FailFlag());
}

TEST(SolveKeyPoint, KeepsTheFirstPlacementThatSurvives) {
    struct {
        const char* content;
        std::int32_t combos;
        std::vector<std::string> rows;
        std::vector<std::string> messages;
    } const cases[] = {
        {kFirstPlacementKept, 1, {"N,2,M", "N,N,M"}, {}},
        {kFirstPlacementContradicted, 2, {"M,1,N", "1,N,1", "N,N,M"}, {}},
        // None survives: the last attempt, with the message of its pass.
        {kAllSixContradicted, 6, {"M,2,N", "M,1,N"}, {"Cell 2,2" + kSurrounded}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content);
        Loaded loaded(c.content);
        const std::vector<std::string> startRows = RowsOf(loaded.start);
        const Board result = ReferenceInternals::SolveKeyPoint(loaded.solver, loaded.start, 0, 1);
        EXPECT_EQ(c.combos, loaded.solver.CCounter());
        EXPECT_EQ(c.rows, RowsOf(result));
        EXPECT_EQ(c.messages, MessagesOf(result));
        EXPECT_EQ(startRows, RowsOf(loaded.start));
        EXPECT_EQ(0, loaded.start.MessageCount());
    }
}

TEST(SolveKeyPoint, KeyPointWithNothingToTryGivesACopy) {
    // Mines complete (k = 0), too many mines (k < 0), too few unknowns (k > q).
    for (const char* content : {"N,1,M\r\n?,N,?\r\n", "M,0,?\r\n", "N,3,?\r\n"}) {
        SCOPED_TRACE(content);
        Loaded loaded(content);
        loaded.solver.CCounter(7);
        const Board& board = ReferenceInternals::WorkBoard(loaded.solver);
        const Board result = ReferenceInternals::SolveKeyPoint(loaded.solver, board, 0, 1);
        EXPECT_EQ(7, loaded.solver.CCounter());
        EXPECT_EQ(RowsOf(board), RowsOf(result));
        EXPECT_EQ(0, result.MessageCount());
    }
}

// A single row "?,1,?,1,...,1,?" with `keyPoints` 1s: every 1 is a key point
// of count 2, and a placement at the first decides the whole row.
std::string Chain(int keyPoints) {
    std::string row = "?";
    for (int i = 0; i < keyPoints; ++i) {
        row += ",1,?";
    }
    return row + "\r\n";
}

// The row as the second placement at the first key point leaves it: mines
// and safe cells alternate from the left, starting with a mine.
std::string SolvedChain(int keyPoints) {
    std::string row = "M";
    for (int i = 1; i <= keyPoints; ++i) {
        row += i % 2 ? ",1,N" : ",1,M";
    }
    return row + "\r\n";
}

struct DeepRun {
    std::string in, board, counts;
    bool validate = true;
    std::string failure;
    std::int32_t combos = 0, validated = 0, failed = 0, keyPoints = 0;
};

void* RunOnSmallStack(void* argument) {
    auto* run = static_cast<DeepRun*>(argument);
    try {
        Solver s;
        s.SolveBoard(run->in, run->board, run->counts, brenlow3::testing::SearchOptions(run->validate));
        run->combos = s.CCounter();
        run->validated = s.KPCombosValidated();
        run->failed = s.KpCombosFailed();
        run->keyPoints = s.KPCounter();
    } catch (const std::exception& error) {
        run->failure = error.what();
    }
    return nullptr;
}

// Runs a solve on a thread with a stack of `stackBytes`.
void RunWithStack(DeepRun& run, std::size_t stackBytes) {
    pthread_attr_t attributes;
    ASSERT_EQ(0, pthread_attr_init(&attributes));
    ASSERT_EQ(0, pthread_attr_setstacksize(&attributes, stackBytes));
    pthread_t thread;
    ASSERT_EQ(0, pthread_create(&thread, &attributes, RunOnSmallStack, &run));
    ASSERT_EQ(0, pthread_join(thread, nullptr));
    pthread_attr_destroy(&attributes);
}

// A path through 1000 key points: one level per key point. The exploration
// must not need a native stack frame per level.
TEST(ValidationSearch, DeepPathRunsOnASmallStack) {
    constexpr int kKeyPoints = 1000;
    ScratchDir dir;
    DeepRun run;
    run.in = dir.Write("in.csv", Chain(kKeyPoints));
    run.board = dir.File("board.csv");
    run.counts = dir.File("counts.csv");
    RunWithStack(run, 256 * 1024);
    ASSERT_EQ("", run.failure);
    // Two placements at the first key point, each deciding every other one.
    EXPECT_EQ(2, run.combos);
    EXPECT_EQ(2, run.validated);
    EXPECT_EQ(0, run.failed);
    EXPECT_EQ(SolvedChain(kKeyPoints), ReadFile(run.board));
}

TEST(KeyPointSearch, LongListOnASmallStack) {
    constexpr int kKeyPoints = 1000;
    ScratchDir dir;
    DeepRun run;
    run.validate = false;
    run.in = dir.Write("in.csv", Chain(kKeyPoints));
    run.board = dir.File("board.csv");
    run.counts = dir.File("counts.csv");
    RunWithStack(run, 256 * 1024);
    ASSERT_EQ("", run.failure);
    EXPECT_EQ(1, run.combos);
    EXPECT_EQ(kKeyPoints, run.keyPoints);
    // The first placement (to the right of the first 1) is kept.
    std::string expected = "N";
    for (int i = 1; i <= kKeyPoints; ++i) {
        expected += i % 2 ? ",1,M" : ",1,N";
    }
    EXPECT_EQ(expected + "\r\n", ReadFile(run.board));
}

}  // namespace
}  // namespace brenlow3

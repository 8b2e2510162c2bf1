// Boards whose probabilities are known by hand: the corners, edges and
// shapes of the census, how texts read, settled groups, the cells beside no
// number, mine totals; boards without a placement and what they name; and
// the failures of reading a board.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <limits>
#include <sstream>

#include "brenlow3/board.hpp"
#include "brenlow3/board_file.hpp"
#include "brenlow3/errors.hpp"
#include "brenlow3/probability.hpp"
#include "brute_force.hpp"
#include "expect_error.hpp"

namespace brenlow3_probability_tests {
namespace {

using brenlow3::CellPosition;
using brenlow3::Inconsistency;
using brenlow3::MineProbabilities;

struct BoardCase {
    const char* name;
    const char* board;  // file bytes
    std::optional<std::int64_t> total;
    const char* placements;
    // Rows split by ";", cells by ",": the exact probability of each "?"
    // cell ("1/3", "0", "1"), "." for every other cell. Empty when the board
    // has no counted placement.
    const char* expected;
};

void PrintTo(const BoardCase& c, std::ostream* os) { *os << c.name; }

std::vector<std::vector<std::string>> Split(const std::string& text) {
    std::vector<std::vector<std::string>> rows;
    std::stringstream lines(text);
    std::string line;
    while (std::getline(lines, line, ';')) {
        std::vector<std::string> cells;
        std::stringstream fields(line);
        std::string field;
        while (std::getline(fields, field, ',')) cells.push_back(field);
        rows.push_back(cells);
    }
    return rows;
}

class KnownBoards : public testing::TestWithParam<BoardCase> {};

TEST_P(KnownBoards, HaveTheirProbabilities) {
    const BoardCase& c = GetParam();
    ScratchFolder folder;
    brenlow3::ProbabilityOptions options;
    options.MineTotal = c.total;
    const MineProbabilities result = brenlow3::ComputeMineProbabilities(folder.Write("b.csv", c.board), options);

    EXPECT_EQ(result.Placements().get_str(), c.placements);
    const auto rows = Split(c.expected);
    ASSERT_EQ(result.Consistent(), !rows.empty()) << result.Reason();
    if (rows.empty()) return;
    ASSERT_EQ(result.Rows(), static_cast<std::int32_t>(rows.size()));
    for (std::int32_t y = 0; y < result.Rows(); ++y) {
        ASSERT_EQ(result.Columns(), static_cast<std::int32_t>(rows[static_cast<std::size_t>(y)].size())) << "row " << y + 1;
        for (std::int32_t x = 0; x < result.Columns(); ++x) {
            const std::string& want = rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
            ASSERT_EQ(result.IsUnknown(y, x), want != ".") << "cell " << y + 1 << "," << x + 1;
            if (want != ".") {
                EXPECT_EQ(result.Exact(y, x), mpq_class(want)) << "cell " << y + 1 << "," << x + 1;
            }
        }
    }
}

// The in-memory call on the board of the same bytes: the same placements
// and the same exact probability of every cell.
TEST_P(KnownBoards, InMemoryProbabilitiesAreTheFilesOwn) {
    const BoardCase& c = GetParam();
    ScratchFolder folder;
    brenlow3::ProbabilityOptions options;
    options.MineTotal = c.total;
    const MineProbabilities file = brenlow3::ComputeMineProbabilities(folder.Write("b.csv", c.board), options);
    const brenlow3::ProbabilityResult memory =
        brenlow3::Probabilities(brenlow3::Board::FromCsv(c.board), options);
    EXPECT_EQ(file.Placements(), memory.Placements());
    EXPECT_EQ(file.Cause(), memory.Cause());
    ASSERT_EQ(file.Rows(), memory.Rows());
    ASSERT_EQ(file.Columns(), memory.Columns());
    for (std::int32_t y = 0; y < file.Rows(); ++y) {
        for (std::int32_t x = 0; x < file.Columns(); ++x) {
            ASSERT_EQ(file.IsUnknown(y, x), memory.IsUnknown(y, x));
            if (file.IsUnknown(y, x) && file.Consistent()) {
                EXPECT_EQ(file.Exact(y, x), memory.Exact(y, x)) << "cell " << y + 1 << "," << x + 1;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Census, KnownBoards,
    testing::Values(
        // A corner number sees three cells, an edge number five, a number on
        // a one-row board two.
        BoardCase{"CornerOne", "1,?\r\n?,?\r\n", {}, "3", ".,1/3;1/3,1/3"},
        BoardCase{"CornerThree", "3,?\r\n?,?\r\n", {}, "1", ".,1;1,1"},
        BoardCase{"CornerFour", "4,?\r\n?,?\r\n", {}, "0", ""},
        BoardCase{"FarCorner", "?,?\r\n?,1\r\n", {}, "3", "1/3,1/3;1/3,."},
        BoardCase{"TopEdge", "?,2,?\r\n?,?,?\r\n", {}, "10", "2/5,.,2/5;2/5,2/5,2/5"},
        BoardCase{"OneRow", "?,1,?\r\n", {}, "2", "1/2,.,1/2"},
        // A board is at least two columns wide, and as wide as its widest line.
        BoardCase{"OneColumn", "?\r\n1\r\n?\r\n", {}, "2", "1/2,.;.,.;1/2,."},
        BoardCase{"RaggedLines", "1\r\n?,?,?\r\n", {}, "4", ".,.,.;1/2,1/2,1/2"},
        // Mines count, numbered, safe and blank cells do not.
        BoardCase{"MarkedMine", "1,M\r\n?,?\r\n", {}, "1", ".,.;0,0"},
        BoardCase{"NumberedNeighbour", "1,1\r\n?,?\r\n", {}, "2", ".,.;1/2,1/2"},
        BoardCase{"NoNumbers", "N,?\r\n,?\r\n", {}, "4", ".,1/2;.,1/2"},
        BoardCase{"NothingUnknown", "1,M\r\n", {}, "1", ".,."},
        // How texts read: the number a text begins with, halves to even.
        BoardCase{"TextWithoutNumber", "x,?\r\n?,?\r\n", {}, "1", ".,0;0,0"},
        BoardCase{"LowerCaseM", "m,?\r\n?,?\r\n", {}, "1", ".,0;0,0"},
        BoardCase{"BlanksBefore", " 3,?\r\n?,?\r\n", {}, "1", ".,1;1,1"},
        BoardCase{"HalfToEvenDown", "2.5,?\r\n?,?\r\n", {}, "3", ".,2/3;2/3,2/3"},
        BoardCase{"HalfToEvenUp", "3.5,?\r\n?,?\r\n", {}, "0", ""},
        BoardCase{"Negative", "-1,?\r\n?,?\r\n", {}, "0", ""},
        BoardCase{"MetWithoutUnknowns", "2,M\r\nM,N\r\n", {}, "1", ".,.;.,."},
        BoardCase{"UnmetWithoutUnknowns", "2,M\r\nN,N\r\n", {}, "0", ""},
        // Two cells with one mine between them whichever way: a settled
        // count that is not a certain cell.
        BoardCase{"SettledPair", "?,?\r\n1,N\r\n", {}, "2", "1/2,1/2;.,."},
        // Mine totals: the cells beside no number take what the numbers leave.
        BoardCase{"FreeCellsNoTotal", "1,?,?\r\n?,?,?\r\n", {}, "12", ".,1/3,1/2;1/3,1/3,1/2"},
        BoardCase{"FreeCellsTotalOne", "1,?,?\r\n?,?,?\r\n", 1, "3", ".,1/3,0;1/3,1/3,0"},
        BoardCase{"FreeCellsTotalTwo", "1,?,?\r\n?,?,?\r\n", 2, "6", ".,1/3,1/2;1/3,1/3,1/2"},
        BoardCase{"FreeCellsTotalThree", "1,?,?\r\n?,?,?\r\n", 3, "3", ".,1/3,1;1/3,1/3,1"},
        BoardCase{"MarkedMinesInTheTotal", "M,?\r\n", 2, "1", ".,1"},
        BoardCase{"TotalWithoutUnknowns", "1,M\r\n", 1, "1", ".,."},
        BoardCase{"OnlyFreeCells", "?,?,?\r\n?,N,?\r\n", 2, "10", "2/5,2/5,2/5;2/5,.,2/5"},
        BoardCase{"TotalZero", "?,?\r\n", 0, "1", "0,0"},
        BoardCase{"TotalBelowMarked", "M,?\r\n", 0, "0", ""},
        BoardCase{"TotalAboveEverything", "M,?,N\r\n", 3, "0", ""},
        BoardCase{"TotalTheNumbersCannotReach", "1,?\r\n?,?\r\n", 2, "0", ""}),
    [](const testing::TestParamInfo<BoardCase>& info) { return std::string(info.param.name); });

// Three cells, each pair of them beside a 1 that sees only that pair: every
// bound holds on its own, yet the three sums are odd together.
const std::string kOddTriangle = "?,1,?,N\r\n1,N,1,N\r\nN,?,N,N\r\n";

struct ConflictCase {
    const char* name;
    std::string board;
    std::optional<std::int64_t> total;
    Inconsistency cause;
    std::vector<CellPosition> conflict;
    const char* reasonPart;
};

void PrintTo(const ConflictCase& c, std::ostream* os) { *os << c.name; }

class BoardsWithoutPlacement : public testing::TestWithParam<ConflictCase> {};

TEST_P(BoardsWithoutPlacement, SayWhy) {
    const ConflictCase& c = GetParam();
    ScratchFolder folder;
    brenlow3::ProbabilityOptions options;
    options.MineTotal = c.total;
    const MineProbabilities result = brenlow3::ComputeMineProbabilities(folder.Write("b.csv", c.board), options);
    ASSERT_FALSE(result.Consistent());
    EXPECT_EQ(result.Cause(), c.cause);
    EXPECT_EQ(result.Conflict(), c.conflict);
    EXPECT_NE(result.Reason().find(c.reasonPart), std::string::npos) << result.Reason();
    EXPECT_EQ(result.Placements(), 0);
    // No probability exists; the "?" cells stay unknown cells.
    EXPECT_TRUE(result.IsUnknown(0, 0));
    EXPECT_THROW(result.Exact(0, 0), std::out_of_range);
    EXPECT_TRUE(result.SafeCells().empty());
    EXPECT_TRUE(result.MineCells().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BoardsWithoutPlacement,
    testing::Values(
        ConflictCase{"OddTriangle", kOddTriangle, {}, Inconsistency::Numbers, {{0, 1}, {1, 0}, {1, 2}},
                     "numbers at 1,2 2,1 2,3"},
        ConflictCase{"OddTriangleWithTotal", kOddTriangle, 1, Inconsistency::Numbers, {{0, 1}, {1, 0}, {1, 2}},
                     "1,2 2,1 2,3"},
        // Only the component without a placement is named: here the second.
        ConflictCase{"SecondComponent", "?,1,N,N,N,?\r\n?,?,N,N,N,3\r\n", {}, Inconsistency::Numbers, {{1, 5}},
                     "number at 2,6"},
        // Of two such components, the first in reading order.
        ConflictCase{"FirstOfTwo", "?,4,N,N,N,?\r\nN,N,N,N,N,3\r\n?,?,N,N,N,?\r\n", {}, Inconsistency::Numbers,
                     {{0, 1}}, "number at 1,2"},
        ConflictCase{"TotalBelowMarked", "?,M,M\r\n", 1, Inconsistency::MineTotal, {}, "less than the 2 mines marked"},
        // Within the board's three cells, beyond its "M" and "?" cells.
        ConflictCase{"TotalAboveEverything", "?,M,N\r\n", 3, Inconsistency::MineTotal, {},
                     "more than the 1 marked mines and 1 unknown cells"},
        ConflictCase{"TotalTheNumbersCannotReach", "?,1\r\n?,?\r\n", 3, Inconsistency::MineTotal, {},
                     "has 3 mines in all; they have exactly 1"}),
    [](const testing::TestParamInfo<ConflictCase>& info) { return std::string(info.param.name); });

// A mine total no board of that size holds, below 0 or above its rows x
// columns cells, is an ArgumentError from every entry, before any work (the
// board's numbers are not read, the memory budget is not asked); every total
// from 0 to the cells is a result, one the "M" and "?" cells cannot meet an
// inconsistent one.
struct TotalCase {
    const char* name;
    std::int64_t total;
    const char* refusal;  // the error's text; null: a result
    Inconsistency cause;  // of the result
    const char* placements;
};

void PrintTo(const TotalCase& c, std::ostream* os) { *os << c.name; }

class MineTotalRange : public testing::TestWithParam<TotalCase> {};

TEST_P(MineTotalRange, OnlyATotalTheBoardsSizeCannotHoldIsRefused) {
    const TotalCase& c = GetParam();
    ScratchFolder folder;
    // Four cells, one of them "M", three "?".
    const std::string path = folder.Write("b.csv", "?,?\r\n?,M\r\n");
    // The same size with a number that does not fit 16 bits.
    const std::string unreadable = folder.Write("big.csv", "?,?\r\n?,40000\r\n");
    brenlow3::ProbabilityOptions options;
    options.MineTotal = c.total;
    if (c.refusal) {
        brenlow3::ProbabilityOptions tight = options;
        tight.MemoryBudget = 1;
        using brenlow3::ErrorKind;
        using brenlow3::testing::ExpectError;
        const auto board = brenlow3::ReadBoardFile(path);
        const auto texts = brenlow3::ReadBoardTexts(path);
        EXPECT_EQ(ExpectError(ErrorKind::Argument, c.refusal,
                              [&] { (void)brenlow3::ComputeMineProbabilities(board, options); })
                      .text,
                  c.refusal);
        EXPECT_EQ(ExpectError(ErrorKind::Argument, c.refusal,
                              [&] { (void)brenlow3::ComputeMineProbabilities(texts, tight); })
                      .text,
                  c.refusal);
        EXPECT_EQ(ExpectError(ErrorKind::Argument, c.refusal,
                              [&] { (void)brenlow3::ComputeMineProbabilities(unreadable, options); })
                      .text,
                  unreadable + ": " + c.refusal);
        EXPECT_THROW((void)brenlow3::Probabilities(board, tight), brenlow3::ArgumentError);
        return;
    }
    for (const MineProbabilities& result :
         {brenlow3::ComputeMineProbabilities(path, options),
          brenlow3::ComputeMineProbabilities(brenlow3::ReadBoardFile(path), options)}) {
        EXPECT_EQ(result.Cause(), c.cause);
        EXPECT_EQ(result.Placements().get_str(), c.placements);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MineTotalRange,
    testing::Values(
        TotalCase{"MinusOne", -1, "the mine total -1 is negative", Inconsistency::None, ""},
        TotalCase{"Lowest", std::numeric_limits<std::int64_t>::min(), "the mine total -9223372036854775808 is negative",
                  Inconsistency::None, ""},
        TotalCase{"OneMoreThanTheCells", 5, "the mine total 5 is more than the board's 4 cells", Inconsistency::None,
                  ""},
        TotalCase{"Highest", std::numeric_limits<std::int64_t>::max(),
                  "the mine total 9223372036854775807 is more than the board's 4 cells", Inconsistency::None, ""},
        // Below the "M" cell: a result without a placement, not a refusal.
        TotalCase{"Zero", 0, nullptr, Inconsistency::MineTotal, "0"},
        TotalCase{"Two", 2, nullptr, Inconsistency::None, "3"},
        TotalCase{"EveryCell", 4, nullptr, Inconsistency::None, "1"}),
    [](const testing::TestParamInfo<TotalCase>& info) { return std::string(info.param.name); });

TEST(ReadingFailures, NameTheFileAndTheCell) {
    ScratchFolder folder;
    const std::string path = folder.Write("big.csv", "1,?\r\n?,?,40000\r\n");
    const brenlow3::testing::CaughtError e = brenlow3::testing::ExpectError(
        brenlow3::ErrorKind::Overflow, "", [&] { static_cast<void>(brenlow3::ComputeMineProbabilities(path)); });
    EXPECT_EQ(e.file, path);
    EXPECT_EQ(e.row, 2);
    EXPECT_EQ(e.column, 3);
    EXPECT_EQ(e.text, path + ": cell 2,3: \"40000\" does not fit a 16-bit number");
    EXPECT_THROW(brenlow3::ComputeMineProbabilities(folder.Path() + "/missing.csv"), brenlow3::FileError);
    EXPECT_THROW(brenlow3::ComputeMineProbabilities(folder.Write("empty.csv", "")), brenlow3::FileError);
    // The edges of the 16-bit range read; a number that big is just unmet.
    const MineProbabilities edge = brenlow3::ComputeMineProbabilities(folder.Write("edge.csv", "32767,?\r\n-32768,?\r\n"));
    EXPECT_FALSE(edge.Consistent());
}

// A board file is read with the limits of a solve run, each failure naming
// the file; the compact texts and a Board give the same probabilities.
TEST(ReadingFailures, TheLimitsOfARun) {
    ScratchFolder folder;
    struct Limit {
        std::string content;
        brenlow3::ErrorKind kind;
    };
    for (const Limit& limit : {Limit{std::string(32768, '\n') + "?", brenlow3::ErrorKind::Overflow},
                               Limit{std::string(89478484, ','), brenlow3::ErrorKind::Capacity}}) {
        const std::string path = folder.Write("large.csv", limit.content);
        try {
            static_cast<void>(brenlow3::ComputeMineProbabilities(path));
            ADD_FAILURE() << "no failure";
        } catch (const brenlow3::Error& e) {
            EXPECT_EQ(limit.kind, e.Kind()) << e.what();
            EXPECT_EQ(path, e.File());
        }
    }
    const std::string path = folder.Write("b.csv", "1,?,?\r\n?,?\r\n,,2,?\r\n");
    const MineProbabilities fromTexts = brenlow3::ComputeMineProbabilities(brenlow3::ReadBoardTexts(path));
    const MineProbabilities fromBoard = brenlow3::ComputeMineProbabilities(brenlow3::ReadBoardFile(path));
    ASSERT_EQ(fromBoard.Rows(), fromTexts.Rows());
    ASSERT_EQ(fromBoard.Columns(), fromTexts.Columns());
    EXPECT_EQ(fromBoard.Placements(), fromTexts.Placements());
    for (std::int32_t y = 0; y < fromBoard.Rows(); ++y) {
        for (std::int32_t x = 0; x < fromBoard.Columns(); ++x) {
            ASSERT_EQ(fromBoard.IsUnknown(y, x), fromTexts.IsUnknown(y, x));
            if (fromBoard.IsUnknown(y, x)) {
                EXPECT_EQ(fromBoard.Exact(y, x), fromTexts.Exact(y, x));
            }
        }
    }
}

// Memory that runs out while a board file is read or counted is a
// MemoryError naming the file. Run in a child whose address space is limited.
TEST(ReadingFailures, OutOfMemoryIsAMemoryErrorNamingTheFile) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "address space limits do not work with the sanitizers";
#endif
    ScratchFolder folder;
    std::string board;
    for (int i = 0; i < (1 << 22); ++i) board += "?,";
    const std::string path = folder.Write("wide.csv", board);
    int report[2];
    ASSERT_EQ(0, ::pipe(report));
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(report[0]);
        const struct rlimit limit {48u << 20, 48u << 20};
        ::setrlimit(RLIMIT_AS, &limit);
        std::string text = "no failure";
        try {
            static_cast<void>(brenlow3::ComputeMineProbabilities(path));
        } catch (const brenlow3::Error& e) {
            text = std::string(e.KindName()) + ": " + e.what();
        } catch (const std::exception& e) {
            text = std::string("other: ") + e.what();
        }
        const ssize_t put = ::write(report[1], text.data(), text.size());
        ::_exit(put == static_cast<ssize_t>(text.size()) ? 0 : 1);
    }
    ::close(report[1]);
    std::string text;
    char buffer[512];
    for (ssize_t got; (got = ::read(report[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(got));
    ::close(report[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(0u, text.rfind("memory: " + path + ": out of memory", 0)) << text;
}

TEST(CellQueries, RefuseCellsWithoutAProbability) {
    ScratchFolder folder;
    const MineProbabilities result = brenlow3::ComputeMineProbabilities(folder.Write("b.csv", "1,?\r\n?,M\r\n"));
    EXPECT_FALSE(result.IsUnknown(0, 0));
    EXPECT_THROW(result.Probability(0, 0), std::out_of_range);  // a number
    EXPECT_THROW(result.Exact(1, 1), std::out_of_range);        // a mine
    EXPECT_THROW(result.IsUnknown(2, 0), std::out_of_range);    // off the board
    EXPECT_EQ(result.Decimal(0, 1), "0.000000");
    EXPECT_EQ(result.Decimal(0, 1, 3), "0.000");
}

}  // namespace
}  // namespace brenlow3_probability_tests

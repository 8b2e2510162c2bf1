// Boards in memory and the in-memory solve: boards from rows and back to
// text, rows and messages as ranges, and what Solve gives on small boards
// whose outcome is known: the solved board, the counts, the key points of
// the last listing, the messages and the marks (deduced, guessed,
// contradicted), and its failures.
#include <gtest/gtest.h>

#include <ranges>
#include <sstream>
#include <stop_token>

#include "expect_error.hpp"
#include "support/test_support.hpp"
#include "search_options.hpp"

namespace brenlow3 {
namespace {

using testing::CaughtError;
using testing::ExpectError;

using testing::RowsOf;

// --- Boards from rows, to text, as ranges ---

struct RowsCase {
    const char* name;
    std::vector<std::vector<std::string>> rows;
    std::string csv;  // the same board as the bytes of a board file
};

void PrintTo(const RowsCase& c, std::ostream* os) { *os << c.name; }

class BoardFromRows : public ::testing::TestWithParam<RowsCase> {};

TEST_P(BoardFromRows, IsTheBoardOfTheRowsAsABoardFile) {
    const Board rows = Board::FromRows(GetParam().rows);
    EXPECT_EQ(RowsOf(Board::FromCsv(GetParam().csv)), RowsOf(rows));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BoardFromRows,
    ::testing::Values(RowsCase{"Square", {{"1", "?"}, {"?", "M"}}, "1,?\r\n?,M\r\n"},
                      RowsCase{"ShortRowsPadded", {{"1", "2", "3"}, {"M"}, {}}, "1,2,3\r\nM\r\n\r\n"},
                      RowsCase{"OneColumnIsTwo", {{"3"}, {"?"}}, "3\r\n?\r\n"},
                      RowsCase{"TextsKeptExactly", {{" 1 ", "", "x"}}, " 1 ,,x"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BoardFromRows, ATextABoardFileCannotHoldIsAConversionErrorNamingTheCell) {
    for (const std::string& text : {std::string("1,2"), std::string("a\rb"), std::string("\n")}) {
        try {
            static_cast<void>(Board::FromRows({{"1", "?"}, {"?", text}}));
            ADD_FAILURE() << "no failure for " << text;
        } catch (const ConversionError& error) {
            EXPECT_EQ(2, error.Row());
            EXPECT_EQ(2, error.Column());
        }
    }
}

TEST(BoardFromRows, NoRowsIsTheEmptyBoardFile) {
    EXPECT_EQ("the board file is empty (input past end of file)",
              ExpectError(ErrorKind::File, "", [] { static_cast<void>(Board::FromRows({})); }).text);
}

// The limits of a board file hold for the bytes in memory: one line of 8190
// fields and 32766 empty ones are, with the frame, 32769 x 8192 cells, beyond
// what a run holds; it fails before a cell is made.
TEST(BoardFromCsv, ABoardBeyondTheCellsOfARunIsACapacityError) {
    const std::string wide(8189, ',');
    EXPECT_EQ("wide: a board of 32767 rows and 8190 columns has more than 268435456 cells",
              ExpectError(ErrorKind::Capacity, "", [&] {
                  static_cast<void>(Board::FromCsv(wide + std::string(32767, '\n'), "wide"));
              }).text);
}

TEST(BoardToCsv, WritesEveryTextAsItStandsWithCrLfLines) {
    Board board;
    board.Size(1, 2);
    board.Value(0, 0, "1");
    board.Value(0, 2, "N");
    board.Value(1, 1, " x ");
    const std::string expected = "1,,N\r\n, x ,\r\n";
    EXPECT_EQ(expected, board.ToCsv());
    std::ostringstream out;
    board.WriteCsv(out);
    EXPECT_EQ(expected, out.str());
    EXPECT_EQ(RowsOf(board), RowsOf(Board::FromCsv(board.ToCsv())));
}

TEST(BoardToCsv, ABoardNeverSizedIsNoBytes) {
    const Board board;
    EXPECT_EQ("", board.ToCsv());
    std::ostringstream out;
    board.WriteCsv(out);
    EXPECT_EQ("", out.str());
}

static_assert(std::ranges::random_access_range<const Board>);
static_assert(std::ranges::sized_range<const Board>);
static_assert(std::ranges::random_access_range<Board::Row>);
static_assert(std::ranges::forward_range<const MessageList>);

TEST(BoardRanges, RowsAndCellsInReadingOrder) {
    const Board board = Board::FromCsv("1,?,M\r\n,N,2\r\n");
    std::vector<std::string> seen;
    std::int32_t y = 0;
    for (const Board::Row row : board) {
        ASSERT_EQ(3u, row.size());
        std::int32_t x = 0;
        for (const std::string& text : row) {
            EXPECT_EQ(&board.Value(y, x), &text);  // the cell itself, not a copy
            seen.push_back(text);
            ++x;
        }
        ++y;
    }
    EXPECT_EQ(2, y);
    EXPECT_EQ((std::vector<std::string>{"1", "?", "M", "", "N", "2"}), seen);
    EXPECT_EQ(2, std::ranges::distance(board));
    EXPECT_EQ("2", board.begin()[1][2]);
    EXPECT_EQ("N", board.RowAt(1)[1]);
    EXPECT_EQ(2, board.RowCount());
    EXPECT_EQ(3, board.ColumnCount());
    EXPECT_THROW(static_cast<void>(board.RowAt(2)), SubscriptError);
    EXPECT_THROW(static_cast<void>(board.RowAt(-1)), SubscriptError);
}

TEST(BoardRanges, ABoardNeverSizedHasNoRows) {
    const Board board;
    EXPECT_EQ(board.begin(), board.end());
    EXPECT_EQ(0, board.RowCount());
    EXPECT_THROW(static_cast<void>(board.RowAt(0)), SubscriptError);
}

TEST(MessageListRange, EntriesInListOrderWithTheirKeys) {
    MessageList list;
    list.Add("1", "first");
    list.Add("b", "second");
    std::vector<std::string> seen;
    for (const MessageList::Entry& entry : list) {
        seen.push_back(entry.Key + "=" + entry.Text);
    }
    EXPECT_EQ((std::vector<std::string>{"1=first", "b=second"}), seen);
    EXPECT_EQ(MessageList(), MessageList());
    EXPECT_NE(MessageList(), list);
}

// --- Solve ---

using M = CellMark;

}  // namespace

void PrintTo(CellMark mark, std::ostream* os) { *os << CellMarkName(mark); }

namespace {

// Marks row by row.
std::vector<std::vector<CellMark>> MarkRows(const Grid<CellMark>& marks) {
    std::vector<std::vector<CellMark>> rows(static_cast<std::size_t>(marks.Rows()));
    for (std::int32_t y = 0; y < marks.Rows(); ++y) {
        for (std::int32_t x = 0; x < marks.Columns(); ++x) {
            rows[static_cast<std::size_t>(y)].push_back(marks.At(y, x));
        }
    }
    return rows;
}

std::vector<std::string> Texts(const MessageList& list) {
    std::vector<std::string> texts;
    for (const MessageList::Entry& entry : list) {
        texts.push_back(entry.Text);
    }
    return texts;
}

struct MarksCase {
    const char* name;
    std::string board;
    bool validate;
    std::string solved;
    std::vector<std::vector<CellMark>> marks;
};

void PrintTo(const MarksCase& c, std::ostream* os) { *os << c.name; }

class SolveMarks : public ::testing::TestWithParam<MarksCase> {};

TEST_P(SolveMarks, TellDeducedFromGuessedAndContradicted) {
    SolveOptions options;
    options.Validate = GetParam().validate;
    const SolveResult result = Solve(Board::FromCsv(GetParam().board), options);
    EXPECT_EQ(GetParam().solved, result.SolvedBoard.ToCsv());
    EXPECT_EQ(GetParam().marks, MarkRows(result.Marks));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SolveMarks,
    ::testing::Values(
        // The first pass: the 1 has its mine, its unknowns are safe.
        MarksCase{"DeducedSafe", "1,?\r\nM,?\r\n", false, "1,N\r\nM,N\r\n",
                  {{M::Given, M::Safe}, {M::Given, M::Safe}}},
        // The first pass: the 2 lacks one mine and has one unknown.
        MarksCase{"DeducedMine", "2,?\r\nM,N\r\n", false, "2,M\r\nM,N\r\n",
                  {{M::Given, M::Mine}, {M::Given, M::Given}}},
        // Nothing follows from the 1 alone: the search places its mine on
        // the first unknown by direction (to the right), and the pass after
        // the placement makes the other one safe.
        MarksCase{"GuessedAndDeducedAfterTheGuess", "?,1,?\r\n", false, "N,1,M\r\n",
                  {{M::GuessSafe, M::Given, M::GuessMine}}},
        // Validation leaves the board its last placement gave.
        MarksCase{"ValidationKeepsTheLastPlacement", "?,1,?\r\n", true, "M,1,N\r\n",
                  {{M::GuessMine, M::Given, M::GuessSafe}}},
        // The 1 at the top left has two mines around it: it, its mines and
        // its unknown neighbour are the contradiction; the unknowns beyond
        // it stay unknown.
        MarksCase{"Contradiction", "1,M,?\r\n?,M,?\r\n", false, "1,M,?\r\n?,M,?\r\n",
                  {{M::Conflict, M::Conflict, M::Unknown}, {M::Conflict, M::Conflict, M::Unknown}}},
        MarksCase{"ContradictionOfTheFirstPassInValidation", "1,M,?\r\n?,M,?\r\n", true,
                  "1,M,?\r\n?,M,?\r\n",
                  {{M::Conflict, M::Conflict, M::Unknown}, {M::Conflict, M::Conflict, M::Unknown}}},
        // A mine that is not a neighbour of the contradicted cell is not part of it.
        MarksCase{"OnlyTheNeighboursOfTheNamedCell", "2,M,M\r\n", false, "2,M,M\r\n",
                  {{M::Conflict, M::Conflict, M::Given}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Solve, CountsKeyPointsAndMessagesOfAContradictedBoard) {
    // The pass stops at the contradiction of the 1 at the top left; the
    // listing repeats it and still lists the 1 at (1,3), with five ways to
    // place its mine. No search follows.
    const SolveResult result = Solve(Board::FromCsv("1,M,?,?,?\r\n?,M,?,1,?\r\n"));
    EXPECT_EQ((std::vector<KeyPoint>{{1, 3, 5}}), result.KeyPoints);
    EXPECT_EQ("0,0,0,0,0\r\n0,0,0,5,0\r\n", testing::CountsCsv(result.Counts));
    EXPECT_EQ(std::vector<std::string>(
                  {"Cell 1,1 is surrounded by more mines than indicated",
                   "Cell 1,1 is surrounded by more mines than indicated"}),
              Texts(result.Messages));
    EXPECT_EQ(0, result.Stats.CCounter);
    EXPECT_EQ(2, result.Stats.TotNumCount);
    EXPECT_EQ(2, result.Stats.TotMineCount);
    EXPECT_EQ(6, result.Stats.TotQCount);
}

TEST(Solve, AKeyPointSearchThatRunsToItsEndLeavesNoKeyPoint) {
    const SolveResult result = Solve(Board::FromCsv("?,1,?\r\n"));
    EXPECT_EQ("0,2,0\r\n", testing::CountsCsv(result.Counts));
    EXPECT_TRUE(result.KeyPoints.empty());
    EXPECT_EQ(1, result.Stats.KPCycles);
    EXPECT_EQ(1, result.Stats.CCounter);
    EXPECT_TRUE(Texts(result.Messages).empty());
}

TEST(Solve, StatisticsAndMessagesAreSolveBoardsButRunTime) {
    testing::ScratchDir dir;
    for (const std::string& text :
         {std::string("?,1,?\r\n?,?,2\r\n1,?,?\r\n"), std::string("1,M,?\r\n?,M,?\r\n")}) {
        for (const bool validate : {false, true}) {
            Solver solver;
            solver.SolveBoard(dir.Write("in.csv", text), dir.File("board.csv"), dir.File("counts.csv"),
                              brenlow3::testing::SearchOptions(validate));
            SolveOptions options;
            options.Validate = validate;
            SolveResult result = Solve(Board::FromCsv(text), options);
            Statistics expected = StatisticsOf(solver);
            expected.RunTime = result.Stats.RunTime;
            EXPECT_EQ(expected, result.Stats) << text;
            EXPECT_EQ(*solver.Messages(), result.Messages) << text;
            EXPECT_EQ(testing::ReadFile(dir.File("board.csv")), result.SolvedBoard.ToCsv());
            EXPECT_EQ(testing::ReadFile(dir.File("counts.csv")), testing::CountsCsv(result.Counts));
        }
    }
}

TEST(Solve, ABoardOfOneColumnSolvesAsItsFileWithTwo) {
    Board board;
    board.Size(1, 0);
    board.Value(0, 0, "1");
    board.Value(1, 0, "?");
    const SolveResult result = Solve(board);
    EXPECT_EQ("1,N\r\nM,N\r\n", result.SolvedBoard.ToCsv());
    EXPECT_EQ(2, result.Marks.Columns());
}

TEST(Solve, FailuresNameTheBoardNameGivenOrNoFile) {
    Board board = Board::FromCsv("40000,?\r\n");
    const CaughtError unnamed = ExpectError(ErrorKind::Overflow, "", [&] { static_cast<void>(Solve(board)); });
    EXPECT_EQ("", unnamed.file);
    EXPECT_EQ(1, unnamed.row);
    EXPECT_EQ(1, unnamed.column);
    SolveOptions options;
    options.BoardName = "game 7";
    const CaughtError named = ExpectError(ErrorKind::Overflow, "", [&] { static_cast<void>(Solve(board, options)); });
    EXPECT_EQ("game 7", named.file);
    EXPECT_EQ(0u, named.text.find("game 7: cell 1,1: "));
    // A text holding a comma cannot be a cell of the board's file.
    board.Value(0, 1, "?,?");
    const CaughtError comma = ExpectError(ErrorKind::Conversion, "", [&] { static_cast<void>(Solve(board, options)); });
    EXPECT_EQ("game 7", comma.file);
    EXPECT_EQ(1, comma.row);
    EXPECT_EQ(2, comma.column);
    // A board never sized is the empty board file.
    EXPECT_THROW(static_cast<void>(Solve(Board())), FileError);
}

TEST(Solve, AStoppedTokenOrATimeLimitOfNothingCancelsTheRun) {
    const Board board = Board::FromCsv("?,1,?\r\n");
    std::stop_source stop;
    stop.request_stop();
    SolveOptions stopped;
    stopped.Cancellation = stop.get_token();
    stopped.BoardName = "b";
    EXPECT_EQ("b: the run was cancelled",
              ExpectError(ErrorKind::Cancelled, "", [&] { static_cast<void>(Solve(board, stopped)); }).text);
    for (const double seconds : {0.0, -1.0}) {
        SolveOptions limited;
        limited.TimeLimit = seconds;
        std::ostringstream text;
        text << "the run was cancelled: its time limit of " << seconds << " s was up";
        EXPECT_EQ(text.str(),
                  ExpectError(ErrorKind::Cancelled, "", [&] { static_cast<void>(Solve(board, limited)); }).text);
    }
    SolveOptions ample;
    ample.TimeLimit = 1e12;  // never reached
    EXPECT_EQ("N,1,M\r\n", Solve(board, ample).SolvedBoard.ToCsv());
}

TEST(CellMarks, WordsOfTheMarksBoard) {
    Grid<CellMark> marks(1, 7);
    for (std::int32_t x = 0; x < 7; ++x) {
        marks.At(0, x) = static_cast<CellMark>(x);
    }
    EXPECT_EQ("given,unknown,mine,safe,guess-mine,guess-safe,conflict\r\n", MarksBoard(marks).ToCsv());
    EXPECT_THROW(static_cast<void>(marks.At(1, 0)), SubscriptError);
}

}  // namespace
}  // namespace brenlow3

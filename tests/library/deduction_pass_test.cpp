// The deduction pass: the rules for one numbered cell, the sweeps that
// repeat them, the stop at the first contradiction, and the copies that keep
// the caller's queue and board as they were.
#include <gtest/gtest.h>

#include "expect_error.hpp"
#include "support/test_support.hpp"

namespace brenlow3 {
namespace {

using testing::CaughtError;
using testing::ExpectError;

using testing::BoardOf;
using testing::EntriesOf;
using testing::MessagesOf;
using testing::QueueOfNumbered;
using testing::RowsOf;

// Small boards written as rows of text go through the solver's deduction pass, and the board and
// messages that come back are compared with the expected ones. The parameterised suites queue the
// numbered cells of the board itself, while the single tests load a queue by hand where its order
// or contents matter. Messages count rows and columns from 1, whereas queue and board positions
// count from 0.
const std::string kPosition = " cannot have indicated number of mines based on board position";
const std::string kOther = " cannot have indicated number of mines based on other calcs";
const std::string kSurrounded = " is surrounded by more mines than indicated";

// Each call has a solver of its own, so nothing can carry over from one case to the next.
Board Pass(const Queue& queue, const Board& board) {
    const ReferenceSolver solver;
    return ReferenceInternals::ProcessQueue(solver, queue, board);
}

// Empty messages mean that the pass must end without a contradiction, even if unknowns remain.
struct PassCase {
    const char* name;
    std::vector<std::string> rows;
    std::vector<std::string> result;
    std::vector<std::string> messages;
};

// GoogleTest finds this overload by the type of its argument and prints the name in a failure
// instead of the bytes of the struct.
void PrintTo(const PassCase& c, std::ostream* os) { *os << c.name; }

class DeductionPass : public ::testing::TestWithParam<PassCase> {};

TEST_P(DeductionPass, SettlesWhatFollowsAndReportsTheFirstContradiction) {
    const Board board = BoardOf(GetParam().rows);
    const Board result = Pass(QueueOfNumbered(board), board);
    EXPECT_EQ(GetParam().result, RowsOf(result));
    EXPECT_EQ(GetParam().messages, MessagesOf(result));
}

// Each number is weighed against the mines and unknowns around it. In TwoWithOneMineNoUnknown the
// 2 has eight neighbours, so its position allows it, but 1 mine + 0 unknowns is below 2. Halves go
// to the even number: 1.5 and 2.5 both read 2, while 3.5 reads 4, one more than the three
// neighbours of a corner. The case names become parts of test names, so they must be unique and
// hold no spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Rules, DeductionPass,
    ::testing::Values(
        // More mines than neighbours on the board: the board-position reason
        // comes first even though the other-calcs test would fail as well.
        PassCase{"CornerFour", {"4,N", "N,N"}, {"4,N", "N,N"}, {"Cell 1,1" + kPosition}},
        PassCase{"CornerFourAmongUnknowns", {"4,?", "?,?"}, {"4,?", "?,?"}, {"Cell 1,1" + kPosition}},
        PassCase{"TwoWithOneMineNoUnknown", {"N,N,N", "N,2,M", "N,N,N"}, {"N,N,N", "N,2,M", "N,N,N"},
                 {"Cell 2,2" + kOther}},
        PassCase{"OneWithTwoMines", {"M,1,M"}, {"M,1,M"}, {"Cell 1,2" + kSurrounded}},
        PassCase{"MinesCompleteUnknownsBecomeSafe", {"M,?,N", "?,1,?"}, {"M,N,N", "N,1,N"}, {}},
        PassCase{"MissingMineGoesOnTheLastUnknown", {"M,2,?"}, {"M,2,M"}, {}},
        PassCase{"AllUnknownsAreMines", {"?,?,?", "?,8,?", "?,?,?"}, {"M,M,M", "M,8,M", "M,M,M"}, {}},
        PassCase{"ZeroClearsEveryUnknown", {"?,?,?", "?,0,?", "?,?,?"}, {"N,N,N", "N,0,N", "N,N,N"}, {}},
        PassCase{"ZeroWithAMine", {"?,M", "0,?"}, {"?,M", "0,?"}, {"Cell 2,1" + kSurrounded}},
        // Numbers come from the leading reading of the text.
        PassCase{"LowerCaseMReadsZero", {"m,?", "?,?"}, {"m,N", "N,N"}, {}},
        PassCase{"TextWithoutNumberReadsZero", {"X,?"}, {"X,N"}, {}},
        PassCase{"NumberWithTrailingText", {"3x,?", "?,?"}, {"3x,M", "M,M"}, {}},
        PassCase{"OneAndAHalfReadsTwo", {"1.5,?", "?,N"}, {"1.5,M", "M,N"}, {}},
        PassCase{"TwoAndAHalfReadsTwo", {"2.5,?", "?,N"}, {"2.5,M", "M,N"}, {}},
        PassCase{"ThreeAndAHalfReadsFour", {"3.5,?", "?,?"}, {"3.5,?", "?,?"}, {"Cell 1,1" + kPosition}},
        PassCase{"NegativeNumber", {"-1,?"}, {"-1,?"}, {"Cell 1,1" + kSurrounded}},
        PassCase{"MinesAlreadyRight", {"M,1,N"}, {"M,1,N"}, {}},
        PassCase{"MessageNamesRowTen", {"N", "N", "N", "N", "N", "N", "N", "N", "N", "2"},
                 {"N", "N", "N", "N", "N", "N", "N", "N", "N", "2"},
                 {"Cell 10,1" + kPosition}},
        PassCase{"MessageNamesColumnTwelve", {"N,N,N,N,N,N,N,N,N,N,N,M,1,M"},
                 {"N,N,N,N,N,N,N,N,N,N,N,M,1,M"}, {"Cell 1,13" + kSurrounded}}),
    [](const auto& info) { return info.param.name; });

// OnlyUndecidedCells requires the pass to return when a sweep settles nothing, instead of
// repeating it for ever. In ChainAgainstTheQueueOrder the first sweep settles only the last 1,
// whose mine is known, so column 5 becomes safe. The second sweep then gives the middle 1 its mine
// in column 3, and the third makes column 1 safe. In ContradictionFoundInALaterSweep the 2 ends
// with no mine and one unknown, and 0 + 1 is below 2.
INSTANTIATE_TEST_SUITE_P(
    Sweeps, DeductionPass,
    ::testing::Values(
        PassCase{"OnlyUndecidedCells", {"?,1,?", "N,N,N"}, {"?,1,?", "N,N,N"}, {}},
        // (0,0) is deferred; (1,2) then clears two of its unknowns, so a
        // second sweep starts at (0,0) and places its mine.
        PassCase{"DeferredCellSettledInTheNextSweep", {"1,?,?", "?,N,0"}, {"1,N,N", "M,N,0"}, {}},
        // Knowledge travels right to left against the queue order: one
        // sweep per step.
        PassCase{"ChainAgainstTheQueueOrder", {"?,1,?,1,?,1,M"}, {"N,1,M,1,N,1,M"}, {}},
        PassCase{"LongChainAgainstTheQueueOrder", {"?,1,?,1,?,1,?,1,?,1,?,1,?,1,?,1,M"},
                 {"M,1,N,1,M,1,N,1,M,1,N,1,M,1,N,1,M"}, {}},
        // Cells settled before the contradiction stay settled; later
        // contradicted cells are never looked at.
        PassCase{"StopsAtTheFirstMessage", {"0,?,M,1,M,N,4"}, {"0,N,M,1,M,N,4"},
                 {"Cell 1,4" + kSurrounded}},
        // The contradiction appears only in the second sweep.
        // (1,1) and (1,2) are deferred; (3,0) then places a mine next to
        // (1,1), which in the second sweep clears two of the unknowns that
        // (1,2) needs.
        PassCase{"ContradictionFoundInALaterSweep",
                 {"N,?,?,?,N", "N,1,2,N,N", "?,N,N,N,N", "1,N,N,N,N"},
                 {"N,N,N,?,N", "N,1,2,N,N", "M,N,N,N,N", "1,N,N,N,N"}, {"Cell 2,3" + kOther}}),
    [](const auto& info) { return info.param.name; });

TEST(DeductionPass, EmptyQueueGivesAnUnchangedCopy) {
    const Board board = BoardOf({"0,?", "?,4"});
    Queue emptied;
    emptied.LoadQ(0, 0);
    // The only entry is taken out again, so this queue is empty after use, unlike the one that was
    // never loaded.
    emptied.RemoveQ(0, 0);
    const Queue neverLoaded;
    // The cast gives both pointers the same type, without which the type of the braced list could
    // not be deduced.
    for (const Queue* queue : {static_cast<const Queue*>(&emptied), &neverLoaded}) {
        const Board result = Pass(*queue, board);
        EXPECT_EQ((std::vector<std::string>{"0,?", "?,4"}), RowsOf(result));
        // A result without messages still has to own a list, and the assertion stops the test
        // before the count is read.
        ASSERT_NE(nullptr, result.Messages());
        EXPECT_EQ(0, result.MessageCount());
    }
}

// The right-hand 0 would clear its unknown as well, but it is not queued, so the cell beside it
// stays open.
TEST(DeductionPass, ExaminesTheQueuedCellsOnly) {
    const Board board = BoardOf({"0,?,?,0"});
    Queue queue;
    queue.LoadQ(0, 0);
    EXPECT_EQ((std::vector<std::string>{"0,N,?,0"}), RowsOf(Pass(queue, board)));
}

// Both fours are impossible, having one neighbour each. The right one is loaded first, so it alone
// is reported.
TEST(DeductionPass, FollowsTheOrderOfTheGivenQueue) {
    const Board board = BoardOf({"4,N,N,4"});
    Queue queue;
    queue.LoadQ(0, 3);
    queue.LoadQ(0, 0);
    EXPECT_EQ((std::vector<std::string>{"Cell 1,4" + kPosition}), MessagesOf(Pass(queue, board)));
}

TEST(DeductionPass, DropsQueuedCellsThatAreNotNumbered) {
    // The trailing comma makes a fifth, empty cell. Were it taken for a 0, it would clear the last
    // two unknowns of the second row, which must stay open.
    const Board board = BoardOf({"0,?,M,N,", "?,?,?,?,?"});
    Queue queue;
    for (std::int32_t x = 1; x <= 4; ++x) {
        queue.LoadQ(0, x);
    }
    // The 0 comes last, so the pass reaches it only if the four entries before it are dropped
    // without ending the sweep.
    queue.LoadQ(0, 0);
    const Board result = Pass(queue, board);
    EXPECT_EQ((std::vector<std::string>{"0,N,M,N,", "N,N,?,?,?"}), RowsOf(result));
    EXPECT_EQ(0, result.MessageCount());
}

struct CarriedMessageCase {
    const char* name;
    std::vector<std::string> rows;
    std::vector<std::string> result;
    std::vector<std::string> messages;
};

void PrintTo(const CarriedMessageCase& c, std::ostream* os) { *os << c.name; }

class DeductionPassOnContradictedBoard : public ::testing::TestWithParam<CarriedMessageCase> {};

// A message already on the board ends the pass as a new contradiction would, but only after the
// first queued cell has been examined. The message therefore has to be written before the pass
// starts.
TEST_P(DeductionPassOnContradictedBoard, ExaminesOnlyTheHeadOfTheQueue) {
    Board board = BoardOf(GetParam().rows);
    board.WriteMessage("earlier");
    const Board result = Pass(QueueOfNumbered(board), board);
    EXPECT_EQ(GetParam().result, RowsOf(result));
    EXPECT_EQ(GetParam().messages, MessagesOf(result));
}

// In the first case the leading 0 clears its neighbour, while the second 0 leaves the last unknown
// alone. In UndecidedHead the 1 has two unknowns and settles nothing, and the 0 behind it still
// gets no turn.
INSTANTIATE_TEST_SUITE_P(
    Cases, DeductionPassOnContradictedBoard,
    ::testing::Values(
        CarriedMessageCase{"HeadStillSettlesItsNeighbours", {"0,?,N,0,?"}, {"0,N,N,0,?"}, {"earlier"}},
        CarriedMessageCase{"HeadAddsItsOwnMessage", {"4,?,N,0,?"}, {"4,?,N,0,?"},
                           {"earlier", "Cell 1,1" + kPosition}},
        CarriedMessageCase{"UndecidedHead", {"?,1,?,N,0,?"}, {"?,1,?,N,0,?"}, {"earlier"}}),
    [](const auto& info) { return info.param.name; });

// One board is solved without a contradiction and the other stops at one, so the caller's objects
// are checked after both ways of ending.
TEST(DeductionPass, LeavesTheCallersQueueAndBoardAsTheyWere) {
    for (const std::vector<std::string>& rows :
         {std::vector<std::string>{"1,?,?", "?,N,0"}, std::vector<std::string>{"0,?,M,1,M,N,4"}}) {
        const Board board = BoardOf(rows);
        const Queue queue = QueueOfNumbered(board);
        const auto entriesBefore = EntriesOf(queue);
        const auto listBefore = board.Messages();

        const Board result = Pass(queue, board);
        EXPECT_NE(rows, RowsOf(result));  // the pass did change its copy
        EXPECT_EQ(entriesBefore, EntriesOf(queue));
        EXPECT_EQ(rows, RowsOf(board));
        EXPECT_EQ(0, board.MessageCount());
        EXPECT_EQ(listBefore, board.Messages());
        // With a shared list, a contradiction found by the pass would also show up on the caller's
        // board.
        EXPECT_NE(board.Messages(), result.Messages());
    }
}

// The flag is set before the pass and must not hold it up: the 1 already has its mine, so its
// unknown still becomes safe.
TEST(DeductionPass, ResultKeepsTheFlagsOfTheGivenBoard) {
    Board board = BoardOf({"?,1,M"});
    board.FailFlag(true);
    const Board result = Pass(QueueOfNumbered(board), board);
    EXPECT_EQ((std::vector<std::string>{"N,1,M"}), RowsOf(result));
    EXPECT_TRUE(result.FailFlag());
    EXPECT_TRUE(result.Sized());
}

// 40000 is above 32767, the largest signed 16-bit number. The 1 is merely deferred, so the first
// sweep goes on to the cell at 0-based (1,2), which the error names as 2,3.
TEST(DeductionPass, NumberOutsideSixteenBitsFailsNamingTheCell) {
    const Board board = BoardOf({"1,?,N", "?,N,40000"});
    const CaughtError error =
        ExpectError(ErrorKind::Overflow, "\"40000\"", [&] { Pass(QueueOfNumbered(board), board); });
    EXPECT_EQ(2, error.row);
    EXPECT_EQ(3, error.column);
    EXPECT_EQ((std::vector<std::string>{"1,?,N", "?,N,40000"}), RowsOf(board));
}

}  // namespace
}  // namespace brenlow3

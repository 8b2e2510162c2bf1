// Board: sizing, resizing, cell access and its failures, the message list
// and its keys, and Import as a deep copy.
#include <gtest/gtest.h>

#include <limits>

#include "expect_error.hpp"
#include "support/test_support.hpp"

namespace brenlow3 {
namespace {

using testing::CaughtError;
using testing::ExpectError;

using testing::BoardOf;
using testing::MessagesOf;
using testing::RowsOf;

// Message positions start at 1, so the loop runs from 1 up to and including Count. The board needs
// a message list: on one that was never sized, Messages() is null and this would dereference it.
std::vector<std::string> KeysOf(const Board& board) {
    std::vector<std::string> keys;
    for (std::int32_t i = 1; i <= board.Messages()->Count(); ++i) {
        keys.push_back(board.Messages()->Key(i));
    }
    return keys;
}

// Accessors differ in what they do without cells. The flags and the message count give false and
// 0, while cell access and both size queries throw.
TEST(Board, NewBoardHasNoCellsNoListAndFalseFlags) {
    Board board;
    EXPECT_FALSE(board.Sized());
    EXPECT_FALSE(board.FailFlag());
    EXPECT_EQ(nullptr, board.Messages());
    EXPECT_EQ(0, board.MessageCount());
    EXPECT_THROW(static_cast<void>(board.Value(0, 0)), SubscriptError);
    // The three-argument Value is the write. It must fail as the read does and not bring a cell
    // into being.
    EXPECT_THROW(board.Value(0, 0, "1"), SubscriptError);
    EXPECT_THROW(static_cast<void>(board.SizeOfX()), SubscriptError);
    EXPECT_THROW(static_cast<void>(board.SizeOfY()), SubscriptError);
    // There is no list to append to yet.
    EXPECT_THROW(board.WriteMessage("Cell 1,1 x"), Error);
}

TEST(Board, SizeMakesBlankCellsWithinInclusiveBounds) {
    Board board;
    // The arguments are the largest row index, then the largest column index, so (2, 3) makes 3
    // rows of 4 cells. A blank row of four cells reads back as three commas.
    board.Size(2, 3);
    EXPECT_TRUE(board.Sized());
    EXPECT_EQ(2, board.SizeOfY());
    EXPECT_EQ(3, board.SizeOfX());
    ASSERT_NE(nullptr, board.Messages());
    EXPECT_EQ(0, board.Messages()->Count());
    EXPECT_EQ((std::vector<std::string>{",,,", ",,,", ",,,"}), RowsOf(board));
    // The largest indexes are cells; one past them is not.
    board.Value(2, 3, "M");
    EXPECT_EQ("M", board.Value(2, 3));
    // One index is valid in each of these two reads, so the row bound and the column bound are
    // tested separately.
    EXPECT_THROW(static_cast<void>(board.Value(3, 0)), SubscriptError);
    EXPECT_THROW(static_cast<void>(board.Value(0, 4)), SubscriptError);
}

TEST(Board, SizeAgainStartsAfreshButKeepsFailFlag) {
    Board board = BoardOf({"1,?", "M,N"});
    board.WriteMessage("first");
    board.FailFlag(true);
    // Holding the old list across Size keeps it alive, so its address can't be reused and the
    // inequality below really means a second list.
    const auto oldList = board.Messages();

    board.Size(0, 2);
    EXPECT_EQ((std::vector<std::string>{",,"}), RowsOf(board));
    ASSERT_NE(nullptr, board.Messages());
    EXPECT_EQ(0, board.Messages()->Count());
    EXPECT_TRUE(board.FailFlag());
    // A new list: whoever held the old one still sees its entries.
    EXPECT_NE(oldList, board.Messages());
    EXPECT_EQ(1, oldList->Count());
}

// One width to resize to, with the rows expected afterwards. newX is the largest column index, not
// a count: 4 means five columns.
struct ResizeCase {
    const char* name;
    std::int32_t newX;
    std::vector<std::string> rows;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name in a failure instead
// of the raw bytes of the struct.
void PrintTo(const ResizeCase& c, std::ostream* os) { *os << c.name; }

class BoardResize : public ::testing::TestWithParam<ResizeCase> {};

TEST_P(BoardResize, KeepsTextsInsideBothBoundsAndBlanksNewCells) {
    Board board = BoardOf({"a,b,c", "d,e,f"});
    board.WriteMessage("kept");
    board.FailFlag(true);
    // Clearing the flag by hand lets the later check prove that Resize sets it again. The cells
    // stay usable meanwhile, since SizeOfY is called next with the flag off.
    board.Sized(false);

    // The current row bound is passed back unchanged, because Resize refuses any other.
    board.Resize(board.SizeOfY(), GetParam().newX);
    EXPECT_EQ(GetParam().rows, RowsOf(board));
    EXPECT_EQ(1, board.SizeOfY());
    EXPECT_EQ(GetParam().newX, board.SizeOfX());
    EXPECT_TRUE(board.Sized());
    // Unlike Size, Resize keeps the messages.
    EXPECT_EQ((std::vector<std::string>{"kept"}), MessagesOf(board));
    EXPECT_TRUE(board.FailFlag());
}

// The start is three columns wide, so the cases cover growing, staying equal, shrinking, and the
// smallest width of one column. The names become parts of test names and so must be plain letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, BoardResize,
    ::testing::Values(ResizeCase{"TwoMoreColumns", 4, {"a,b,c,,", "d,e,f,,"}},
                      ResizeCase{"SameWidth", 2, {"a,b,c", "d,e,f"}},
                      ResizeCase{"NarrowerDropsColumns", 1, {"a,b", "d,e"}},
                      ResizeCase{"ColumnZeroOnly", 0, {"a", "d"}}),
    [](const auto& info) { return info.param.name; });

// The row bound here is 1, so 0 and 2 miss it by one on either side. The column bound 3 would be
// acceptable by itself, which leaves the row as the cause of the failure.
TEST(Board, ResizeCannotChangeTheRowBound) {
    Board board = BoardOf({"a,b", "c,d"});
    EXPECT_THROW(board.Resize(0, 3), SubscriptError);
    EXPECT_THROW(board.Resize(2, 3), SubscriptError);
    EXPECT_EQ((std::vector<std::string>{"a,b", "c,d"}), RowsOf(board));
}

TEST(Board, CellsOutsideTheBoundsFailAndLeaveTheBoardAlone) {
    // Pairs are row, then column, for a board whose valid indexes are 0 to 1 and 0 to 2. {0, 3}
    // shows why both axes need their own check: as a row-major offset, 0 * 3 + 3 = 3 would land on
    // cell (1, 0).
    const std::pair<std::int32_t, std::int32_t> outside[] = {
        {2, 0}, {0, 3}, {-1, 0}, {0, -1}, {-1, -1}, {2, 3}, {100, 100}};
    for (const auto& [y, x] : outside) {
        SCOPED_TRACE(::testing::Message() << "cell " << y << "," << x);
        // A fresh board for every pair keeps a stray write by one pair from spilling into the
        // next.
        Board board = BoardOf({"1,?,M", "N,,2"});
        EXPECT_THROW(static_cast<void>(board.Value(y, x)), SubscriptError);
        EXPECT_THROW(board.Value(y, x, "M"), SubscriptError);
        EXPECT_EQ((std::vector<std::string>{"1,?,M", "N,,2"}), RowsOf(board));
    }
}

TEST(Board, OutOfRangeFailureNamesTheCellFromOne) {
    Board board = BoardOf({"1,?", "N,2"});
    // Value takes indexes from 0, so (4, 6) is reported as 5,7, both in the text and in the row
    // and column the error carries.
    const CaughtError error =
        ExpectError(ErrorKind::Subscript, "cell 5,7", [&] { static_cast<void>(board.Value(4, 6)); });
    EXPECT_EQ(5, error.row);
    EXPECT_EQ(7, error.column);
}

TEST(Board, MessagesAreKeyedByTheirPositionFromOne) {
    Board board;
    board.Size(0, 1);
    // Twelve entries take the keys past one digit. Keys are decimal text, while Key and Item look
    // up by number, so 0 and 13 fall just outside.
    for (int i = 1; i <= 12; ++i) {
        board.WriteMessage("message " + std::to_string(i));
        EXPECT_EQ(i, board.MessageCount());
    }
    const auto& list = *board.Messages();
    EXPECT_EQ("1", list.Key(1));
    EXPECT_EQ("3", list.Key(3));
    EXPECT_EQ("12", list.Key(12));
    EXPECT_EQ("message 1", list.Item(1));
    EXPECT_EQ("message 12", list.Item(12));
    EXPECT_THROW(static_cast<void>(list.Item(0)), SubscriptError);
    EXPECT_THROW(static_cast<void>(list.Item(13)), SubscriptError);
    EXPECT_THROW(static_cast<void>(list.Key(13)), SubscriptError);
}

TEST(Board, MessagesReadsTheListItselfNotACopy) {
    Board board;
    board.Size(1, 1);
    const auto list = board.Messages();
    // The entry goes in through the holder's pointer, bypassing WriteMessage, and the board must
    // still show it.
    list->Add("1", "appended by a holder");
    EXPECT_EQ((std::vector<std::string>{"appended by a holder"}), MessagesOf(board));
    board.WriteMessage("appended by the board");
    EXPECT_EQ(2, list->Count());

    // Assigning the property replaces the reference.
    auto other = std::make_shared<MessageList>();
    board.Messages(other);
    EXPECT_EQ(0, board.MessageCount());
    EXPECT_EQ(2, list->Count());
}

TEST(Board, ImportMakesAnExactCopyWithMessagesRekeyed) {
    Board source = BoardOf({"1,?,M", " 3,N,"});
    source.FailFlag(true);
    // Keys that are not positions: Import appends anew, so the copy gets "1", "2".
    auto list = std::make_shared<MessageList>();
    list->Add("7", "Cell 1,1 first");
    list->Add("x", "Cell 2,1 second");
    source.Messages(list);

    Board copy;
    // The target was never sized, so its bounds, its list and its flag all have to come from the
    // source.
    copy.Import(source);
    EXPECT_EQ(RowsOf(source), RowsOf(copy));
    EXPECT_EQ(1, copy.SizeOfY());
    EXPECT_EQ(2, copy.SizeOfX());
    EXPECT_TRUE(copy.Sized());
    EXPECT_TRUE(copy.FailFlag());
    EXPECT_EQ((std::vector<std::string>{"Cell 1,1 first", "Cell 2,1 second"}), MessagesOf(copy));
    EXPECT_EQ((std::vector<std::string>{"1", "2"}), KeysOf(copy));
    // The source is left as it was.
    EXPECT_EQ("7", source.Messages()->Key(1));
}

// The target starts larger, with a message and the flag set, so anything Import failed to replace
// would show. Unlike Size, Import overwrites the fail flag, here with the source's false.
TEST(Board, ImportReplacesEverythingTheTargetHeld) {
    Board target = BoardOf({"a,b,c,d", "e,f,g,h", "i,j,k,l"});
    target.WriteMessage("old");
    target.FailFlag(true);
    const Board source = BoardOf({"1,?"});

    target.Import(source);
    EXPECT_EQ((std::vector<std::string>{"1,?"}), RowsOf(target));
    EXPECT_EQ(0, target.MessageCount());
    EXPECT_FALSE(target.FailFlag());
    EXPECT_THROW(static_cast<void>(target.Value(1, 0)), SubscriptError);
}

// Changes are made on one side and checked on the other, first from the copy, then from the
// source, since sharing could show in either direction.
TEST(Board, CopyAndSourceShareNothingAfterImport) {
    Board source = BoardOf({"1,?", "?,M"});
    source.WriteMessage("shared?");
    Board copy;
    copy.Import(source);

    copy.Value(0, 1, "N");
    copy.WriteMessage("only on the copy");
    copy.FailFlag(true);
    EXPECT_EQ((std::vector<std::string>{"1,?", "?,M"}), RowsOf(source));
    EXPECT_EQ((std::vector<std::string>{"shared?"}), MessagesOf(source));
    EXPECT_FALSE(source.FailFlag());
    EXPECT_NE(source.Messages(), copy.Messages());

    source.Value(1, 0, "M");
    source.WriteMessage("only on the source");
    EXPECT_EQ((std::vector<std::string>{"1,N", "?,M"}), RowsOf(copy));
    EXPECT_EQ((std::vector<std::string>{"shared?", "only on the copy"}), MessagesOf(copy));
}

// A board moved from is as one never sized: every cell operation fails as
// there, and it can be sized again. Moving into a board drops what it held.
TEST(Board, MovedFromBoardIsANewBoard) {
    for (const bool assign : {false, true}) {
        SCOPED_TRACE(assign ? "move assignment" : "move construction");
        Board source = BoardOf({"1,?", "?,M"});
        source.WriteMessage("Cell 1,1 x");
        source.FailFlag(true);
        // The target already holds a different board, so the checks below also prove that its old
        // cell is gone.
        Board target = BoardOf({"M"});
        if (assign) {
            target = std::move(source);
        } else {
            Board moved(std::move(source));
            // Construction is tested through a middle board and then moved on, so both ways end in
            // target and share the same checks.
            target = std::move(moved);
        }
        EXPECT_EQ((std::vector<std::string>{"1,?", "?,M"}), RowsOf(target));
        EXPECT_EQ((std::vector<std::string>{"Cell 1,1 x"}), MessagesOf(target));
        EXPECT_TRUE(target.FailFlag());

        // NOLINTBEGIN(bugprone-use-after-move): the state after a move is the point.
        EXPECT_FALSE(source.Sized());
        EXPECT_FALSE(source.FailFlag());
        EXPECT_EQ(nullptr, source.Messages());
        EXPECT_EQ(0, source.MessageCount());
        EXPECT_THROW(static_cast<void>(source.Value(0, 0)), SubscriptError);
        EXPECT_THROW(source.Value(1, 1, "N"), SubscriptError);
        EXPECT_THROW(static_cast<void>(source.SizeOfX()), SubscriptError);
        EXPECT_THROW(static_cast<void>(source.SizeOfY()), SubscriptError);
        EXPECT_THROW(source.Resize(1, 3), SubscriptError);
        EXPECT_THROW(source.WriteMessage("x"), SubscriptError);
        // The importing board is new and valid as a target, so the failure comes from the source
        // having no cells.
        EXPECT_THROW(Board().Import(source), SubscriptError);
        source.Size(0, 1);
        EXPECT_EQ((std::vector<std::string>{","}), RowsOf(source));
        // NOLINTEND(bugprone-use-after-move)
    }
}

// Beyond the largest board a run holds, (rows + 2) x (columns + 2) above
// 2^28, Size and Resize fail with the CapacityError of a run and leave the
// board as it was; no room is asked for.
TEST(Board, SizeBeyondTheLargestBoardIsACapacityError) {
    // Bounds are largest indexes, while the text names counts, each one higher. For the first case
    // that count is 2147483648, which no longer fits 32 bits.
    struct Bounds {
        std::int32_t y;
        std::int32_t x;
        const char* text;
    };
    // The margin of two decides the close cases. 32767 x 8191 alone is below 2^28, but 32769 x
    // 8193 = 268476417 is above it. For one row, 3 x 89478486 = 268435458 is just over, and one
    // column fewer would give 268435455, which fits.
    for (const Bounds& b : {
             Bounds{std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::max(),
                    "a board of 2147483648 rows and 2147483648 columns has more than 268435456 cells"},
             Bounds{32766, 8190, "a board of 32767 rows and 8191 columns has more than 268435456 cells"},
             Bounds{0, 89478483, "a board of 1 row and 89478484 columns has more than 268435456 cells"},
             Bounds{20000, 20000, "a board of 20001 rows and 20001 columns has more than 268435456 cells"},
         }) {
        SCOPED_TRACE(b.text);
        Board board = BoardOf({"1,?"});
        try {
            board.Size(b.y, b.x);
            ADD_FAILURE() << "no failure";
        } catch (const CapacityError& error) {
            EXPECT_EQ(b.text, std::string(error.what()));
        }
        // The board has a single row, and Resize accepts no other row bound, so Resize is tried
        // just with the bounds whose y is 0.
        if (b.y == 0) {
            try {
                board.Resize(0, b.x);
                ADD_FAILURE() << "no failure";
            } catch (const CapacityError& error) {
                EXPECT_EQ(b.text, std::string(error.what()));
            }
        }
        EXPECT_EQ((std::vector<std::string>{"1,?"}), RowsOf(board));
    }
    // The largest lines of a run fit.
    Board board;
    board.Size(32766, 2);
    // With the margin this is 32769 x 8 = 262152 cells, far below the limit.
    board.Resize(32766, 5);
    EXPECT_EQ(5, board.SizeOfX());
}

// The cell of a failure is named from 1; one whose 1-based row or column does
// not fit 32 bits is named in the text, with no arithmetic past 32 bits.
TEST(Board, CellOutsideIsNamedFromOne) {
    Board board = BoardOf({"1,?"});
    try {
        static_cast<void>(board.Value(1, 0));
        ADD_FAILURE() << "no failure";
    } catch (const SubscriptError& error) {
        EXPECT_EQ(2, error.Row());
        EXPECT_EQ(1, error.Column());
    }
    // As a column index from 0, this is column 2147483648 counted from 1, one more than the type
    // holds.
    constexpr std::int32_t kMost = std::numeric_limits<std::int32_t>::max();
    try {
        board.Value(0, kMost, "x");
        ADD_FAILURE() << "no failure";
    } catch (const SubscriptError& error) {
        // Rows are numbered from 1, so 0 can't be a real row: the error carries no cell here, and
        // the text alone names it.
        EXPECT_EQ(0, error.Row());
        EXPECT_EQ("cell 1,2147483648 is outside the board", std::string(error.what()));
    }
}

}  // namespace
}  // namespace brenlow3

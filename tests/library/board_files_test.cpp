// Board files: line ends and fields when reading, the width of the board,
// the limits of the reader, what the loading of a run counts and queues, and
// the two output formats.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <limits>
#include <thread>
#include <utility>

#include "board/board_file_io.hpp"
#include "expect_error.hpp"
#include "support/test_support.hpp"

namespace brenlow3 {
namespace {

using testing::CaughtError;
using testing::ExpectError;

using testing::EntriesOf;
using testing::FilesIn;
using testing::ReadFile;
using testing::RowsOf;
using testing::ScratchDir;

// One reading example: the raw bytes of a file and the rows the board must show for them. Each
// expected row is joined with commas and already padded to the board's width, so "3\r\nM\r\n"
// expects "3," and "M,".
struct ReadCase {
    const char* name;
    std::string content;
    std::vector<std::string> rows;
};

// GoogleTest finds this overload by argument lookup, so it must stay in the namespace of the
// struct. It makes a failing case show its short name instead of a dump of the object's bytes.
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class BoardFileRead : public ::testing::TestWithParam<ReadCase> {};

// The base check for every case: the file is written with its exact bytes, read back, and each
// board row is joined with commas for comparison. Padding therefore shows up as trailing commas.
TEST_P(BoardFileRead, GivesOneRowPerLineAndOneColumnPerField) {
    ScratchDir dir;
    const Board board = ReadBoardFile(dir.Write("in.csv", GetParam().content));
    EXPECT_EQ(GetParam().rows, RowsOf(board));
}

// The compact texts of a file hold the same board, cell for cell.
TEST_P(BoardFileRead, CompactTextsHoldTheSameBoard) {
    ScratchDir dir;
    const std::string path = dir.Write("in.csv", GetParam().content);
    const Board board = ReadBoardFile(path);
    const BoardTexts texts = ReadBoardTexts(path);
    EXPECT_EQ(path, texts.File());
    // The board's sizes are the highest indexes, while the texts give counts, hence the + 1. A
    // board of two rows has SizeOfY() 1 and Rows() 2. Both checks are fatal because the loops
    // below use these bounds to index both objects.
    ASSERT_EQ(board.SizeOfY() + 1, texts.Rows());
    ASSERT_EQ(board.SizeOfX() + 1, texts.Columns());
    for (std::int32_t y = 0; y < texts.Rows(); ++y) {
        std::vector<std::string> fields;
        // Only fields present in the line are visited, with x counting up from 0. Comparing x with
        // the number collected so far catches a skipped, repeated or reordered field.
        texts.ForEachField(y, [&](std::int32_t x, std::string_view text) {
            EXPECT_EQ(static_cast<std::int32_t>(fields.size()), x);
            fields.emplace_back(text);
        });
        EXPECT_EQ(static_cast<std::int32_t>(fields.size()), texts.FieldCount(y));
        // This loop runs over the full width, past the line's own fields. For "M" in a board five
        // columns wide, FieldCount is 1 and columns 1 to 4 must read as empty, just as the padded
        // board has them.
        for (std::int32_t x = 0; x < texts.Columns(); ++x) {
            EXPECT_EQ(board.Value(y, x), texts.Text(y, x)) << y << "," << x;
            if (x >= texts.FieldCount(y)) {
                EXPECT_EQ("", texts.Text(y, x));
            }
        }
    }
}

// The same bytes in memory give the same board, and written back they give
// the rows as the board holds them, each ended by CR LF.
TEST_P(BoardFileRead, FromCsvGivesTheSameBoardAndToCsvItsRows) {
    ScratchDir dir;
    const Board file = ReadBoardFile(dir.Write("in.csv", GetParam().content));
    const Board memory = Board::FromCsv(GetParam().content);
    EXPECT_EQ(RowsOf(file), RowsOf(memory));
    // The expected output is built from the padded rows, not from the input, since line ends and
    // widths are normalised: "1,?\r?,M\r" comes back with CR LF, and "3\r\n" comes back as
    // "3,\r\n".
    std::string rows;
    for (const std::string& row : GetParam().rows) {
        rows += row + "\r\n";
    }
    EXPECT_EQ(rows, memory.ToCsv());
    // Once normalised, the text is stable: padding and line ends written by ToCsv must not add
    // rows or columns when read again.
    EXPECT_EQ(RowsOf(memory), RowsOf(Board::FromCsv(memory.ToCsv())));
}

// The final lambda turns each case name into part of the test name, so names must be unique and
// hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, BoardFileRead,
    ::testing::Values(
        ReadCase{"CrLf", "1,?\r\n?,M\r\n", {"1,?", "?,M"}},
        ReadCase{"LastLineWithoutLineEnd", "1,?\r\n?,M", {"1,?", "?,M"}},
        ReadCase{"LoneCr", "1,?\r?,M\r", {"1,?", "?,M"}},
        ReadCase{"LoneLf", "1,?\n?,M\n", {"1,?", "?,M"}},
        // CR then CR LF: two line ends, so an empty row between.
        ReadCase{"CrThenCrLf", "1,2\r\r\n3,4", {"1,2", ",", "3,4"}},
        ReadCase{"LfThenCr", "1,2\n\r3,4", {"1,2", ",", "3,4"}},
        ReadCase{"TwoLineEndsAtTheEndAddARow", "1,2\r\n\r\n", {"1,2", ","}},
        ReadCase{"EmptyLineInTheMiddle", "1,2\r\n\r\n3,4\r\n", {"1,2", ",", "3,4"}},
        ReadCase{"OnlyALineEnd", "\r\n", {","}},
        ReadCase{"TrailingCommaAddsAnEmptyField", "1,2,\r\n", {"1,2,"}},
        ReadCase{"EmptyFieldsInside", "1,,3\r\n,,\r\n", {"1,,3", ",,"}},
        ReadCase{"SingleFieldStillTwoColumns", "3\r\nM\r\n", {"3,", "M,"}},
        ReadCase{"ShortLinesPaddedToTheWidest", "1,2,3\r\nM\r\n1,2,3,4,5\r\n",
                 {"1,2,3,,", "M,,,,", "1,2,3,4,5"}},
        ReadCase{"WidestLineLast", "x\r\n?,?,?,?", {"x,,,", "?,?,?,?"}},
        // Fields are taken exactly: blanks, odd texts and lower case stay.
        ReadCase{"FieldsKeptExactly", " 1 , ? ,m,N ,\"3\"\r\n", {" 1 , ? ,m,N ,\"3\""}}),
    [](const auto& info) { return info.param.name; });

// Builds count copies of line, each ended by CR LF; the + 2 in the reservation is for those two
// bytes. Lines(3, "1,?") gives 15 bytes and three lines, with no extra empty row after the last
// end.
std::string Lines(int count, const std::string& line) {
    std::string content;
    content.reserve(static_cast<std::size_t>(count) * (line.size() + 2));
    for (int i = 0; i < count; ++i) {
        content += line;
        content += "\r\n";
    }
    return content;
}

// The upper edge of the row limit, checked for the file and the in-memory path alike. 32767 lines
// give a highest row index of 32766, and the single field per line still gives two columns, so
// SizeOfX() is 1.
TEST(BoardFileRead, AcceptsTheLargestNumberOfLines) {
    ScratchDir dir;
    for (const Board& board : {ReadBoardFile(dir.Write("in.csv", Lines(32767, "?"))),
                               Board::FromCsv(Lines(32767, "?"))}) {
        EXPECT_EQ(32766, board.SizeOfY());
        EXPECT_EQ(1, board.SizeOfX());
        EXPECT_EQ("?", board.Value(32766, 0));
    }
}

// One failing input and the kind of error it must raise. The same struct serves the file suite and
// the in-memory suite; create matters only to the first, as bytes in memory cannot be missing.
struct ReadFailureCase {
    const char* name;
    std::string content;
    bool create;  // false: the file is not there at all
    ErrorKind kind;
};

void PrintTo(const ReadFailureCase& c, std::ostream* os) { *os << c.name; }

class BoardFileReadFailure : public ::testing::TestWithParam<ReadFailureCase> {};

// The error must carry the path as given to the reader in its file member, whether the failure
// comes from opening the file or from its content.
TEST_P(BoardFileReadFailure, FailsNamingTheFile) {
    ScratchDir dir;
    const std::string path =
        GetParam().create ? dir.Write("in.csv", GetParam().content) : dir.File("missing.csv");
    const CaughtError error = ExpectError(GetParam().kind, path, [&] { static_cast<void>(ReadBoardFile(path)); });
    EXPECT_EQ(path, error.file);
}

// The bytes in memory fail as the file fails, naming the name given, or
// no file without one.
class BoardBytesReadFailure : public ::testing::TestWithParam<ReadFailureCase> {};

TEST_P(BoardBytesReadFailure, FromCsvFailsAsTheFileFails) {
    ScratchDir dir;
    const std::string path = dir.Write("in.csv", GetParam().content);
    // Stays empty if reading the file does not throw. The last comparison below then fails,
    // because its right side holds at least the path and a colon. The kind is not checked here but
    // by ExpectError on the in-memory calls.
    std::string fileFailure;
    try {
        static_cast<void>(ReadBoardFile(path));
    } catch (const Error& error) {
        fileFailure = error.what();
    }
    // With the path passed as the name, the message from memory must equal the one from the file,
    // character for character.
    EXPECT_EQ(fileFailure, ExpectError(GetParam().kind, "", [&] {
                               static_cast<void>(Board::FromCsv(GetParam().content, path));
                           }).text);
    const CaughtError unnamed =
        ExpectError(GetParam().kind, "", [&] { static_cast<void>(Board::FromCsv(GetParam().content)); });
    EXPECT_EQ("", unnamed.file);
    // Without a name the message lacks only its prefix: the file's message is the path, a colon
    // and a blank, then the unnamed text.
    EXPECT_EQ(fileFailure, path + ": " + unnamed.text);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BoardFileReadFailure,
    ::testing::Values(ReadFailureCase{"EmptyFile", "", true, ErrorKind::File},
                      ReadFailureCase{"MissingFile", "", false, ErrorKind::File},
                      ReadFailureCase{"MoreThan32767Lines", Lines(32768, "1,?"), true,
                                      ErrorKind::Overflow}),
    [](const auto& info) { return info.param.name; });
// The lone LF case shows that the row limit counts line ends of every form, even when all lines
// are empty. The last case has 32767 rows, which the row limit still allows, so it reaches the
// check on cells and fails with Capacity instead of Overflow.
INSTANTIATE_TEST_SUITE_P(
    Cases, BoardBytesReadFailure,
    ::testing::Values(ReadFailureCase{"Empty", "", true, ErrorKind::File},
                      ReadFailureCase{"MoreThan32767Lines", Lines(32768, "1,?"), true,
                                      ErrorKind::Overflow},
                      ReadFailureCase{"MoreThan32767LoneLf", std::string(32768, '\n'), true,
                                      ErrorKind::Overflow},
                      // One line of 8190 fields and 32766 empty ones: with the
                      // frame, 32769 x 8192 cells, more than a run holds.
                      ReadFailureCase{"BeyondTheCellsOfARun",
                                      std::string(8189, ',') + std::string(32767, '\n'), true,
                                      ErrorKind::Capacity}),
    [](const auto& info) { return info.param.name; });

// The board is two by two, but its second line has one field. Cell (1, 1) is thus padding inside
// the board and reads as empty, while the four cells one step beyond each edge must throw.
TEST(BoardTexts, OutsideTheBoardIsASubscriptErrorNamingTheCell) {
    ScratchDir dir;
    const BoardTexts texts = ReadBoardTexts(dir.Write("in.csv", "1,?\r\nM\r\n"));
    EXPECT_EQ("M", texts.Text(1, 0));
    EXPECT_EQ("", texts.Text(1, 1));
    for (const auto& [y, x] : std::vector<std::pair<std::int32_t, std::int32_t>>{
             {-1, 0}, {0, -1}, {2, 0}, {0, 2}}) {
        try {
            static_cast<void>(texts.Text(y, x));
            ADD_FAILURE() << "no failure at " << y << "," << x;
        } catch (const SubscriptError& error) {
            // The error reports 1-based positions while the calls take 0-based ones, so the call
            // (-1, 0) gives row 0, column 1, and (0, 2) gives row 1, column 3.
            EXPECT_EQ(y + 1, error.Row());
            EXPECT_EQ(x + 1, error.Column());
        }
    }
    // A cell whose 1-based row does not fit 32 bits is named in the text.
    try {
        // The largest 32-bit index plus one is 2147483648, which Row() cannot hold. Row() gives 0
        // in that case and the message carries the true number, so the sum must be formed in a
        // wider type.
        static_cast<void>(texts.Text(std::numeric_limits<std::int32_t>::max(), 0));
        ADD_FAILURE() << "no failure";
    } catch (const SubscriptError& error) {
        EXPECT_EQ(0, error.Row());
        EXPECT_EQ("cell 2147483648,1 is outside the board", std::string(error.what()));
    }
    // FieldCount checks its row too: index 2 is one past the last row of this board.
    EXPECT_THROW(static_cast<void>(texts.FieldCount(2)), SubscriptError);
}

// A moved-from BoardTexts has no cells; the texts went with the move.
TEST(BoardTexts, MovedFromTextsHaveNoCells) {
    ScratchDir dir;
    BoardTexts source = ReadBoardTexts(dir.Write("in.csv", "1,?\r\n?,M\r\n"));
    BoardTexts target(std::move(source));
    // NOLINTBEGIN(bugprone-use-after-move): the state after a move is the point.
    EXPECT_EQ(0, source.Rows());
    EXPECT_EQ(0, source.Columns());
    EXPECT_EQ("", source.File());
    EXPECT_THROW(static_cast<void>(source.Text(0, 0)), SubscriptError);
    // Assigning to an object that was itself moved from must make it fully usable again, with the
    // cells and row count it had at the start.
    source = std::move(target);
    EXPECT_EQ(0, target.Rows());
    EXPECT_THROW(static_cast<void>(target.FieldCount(0)), SubscriptError);
    // NOLINTEND(bugprone-use-after-move)
    EXPECT_EQ("M", source.Text(1, 1));
    EXPECT_EQ(2, source.Rows());
}

// The compact reader shares the failure rules of the board reader: an empty file, a missing one
// and a folder are file errors, and one line too many is an overflow naming the file.
TEST(BoardTexts, FailLikeReadBoardFile) {
    ScratchDir dir;
    EXPECT_THROW(static_cast<void>(ReadBoardTexts(dir.Write("empty.csv", ""))), FileError);
    EXPECT_THROW(static_cast<void>(ReadBoardTexts(dir.File("missing.csv"))), FileError);
    EXPECT_THROW(static_cast<void>(ReadBoardTexts(dir.Path().string())), FileError);
    const std::string lines = dir.Write("lines.csv", Lines(32768, "1,?"));
    EXPECT_EQ(lines, ExpectError(ErrorKind::Overflow, "", [&] { static_cast<void>(ReadBoardTexts(lines)); }).file);
    // The 32767 lines before it are a board.
    EXPECT_EQ(32767, ReadBoardTexts(dir.Write("most.csv", Lines(32767, "1,?"))).Rows());
}

// A folder can be opened for reading on Linux, but its bytes cannot be read, so success in opening
// the path is not enough.
TEST(BoardFileRead, AFolderIsNotABoardFile) {
    ScratchDir dir;
    EXPECT_THROW(ReadBoardFile(dir.Path().string()), FileError);
}

// An open descriptor (standard input, a pipe) is read to its end, in pieces
// larger than the reader's buffer, and stays open.
TEST(BoardFileDescriptorRead, ReadsAPipeToItsEnd) {
    int ends[2];
    ASSERT_EQ(0, ::pipe(ends));
    std::string content = "1,?\r\n";
    content += std::string(200000, 'x');
    content += "\n?,M";
    // The writing needs its own thread: a pipe holds a limited amount, so writing over 200000
    // bytes before anyone reads would block forever.
    std::thread writer([&] {
        std::size_t done = 0;
        while (done < content.size()) {
            // A write may take only part of the bytes, so the loop goes on from what is done. On
            // failure it stops and the end is closed all the same; the reader then sees the end of
            // input and the content check fails instead of the test hanging.
            const ssize_t put = ::write(ends[1], content.data() + done, content.size() - done);
            if (put <= 0) {
                break;
            }
            done += static_cast<std::size_t>(put);
        }
        ::close(ends[1]);
    });
    // The constructor itself reads to the end of input, which comes only when the writer closes
    // its end. Joining afterwards therefore cannot deadlock, and it must happen before content
    // goes out of scope.
    BoardFileReader reader(ends[0], "-");
    writer.join();
    EXPECT_EQ(content, reader.Data());
    EXPECT_EQ("-", reader.Path());
    // Lines come back without their line ends, here CR LF, then a lone LF, then none at all.
    // AtEnd() holds only after the last, unended line has been taken.
    EXPECT_EQ("1,?", reader.ReadLine());
    EXPECT_EQ(200000U, reader.ReadLine().size());
    EXPECT_EQ("?,M", reader.ReadLine());
    EXPECT_TRUE(reader.AtEnd());
    // fcntl gives -1 for a closed descriptor, so this shows that the reader left closing to its
    // caller.
    EXPECT_GE(::fcntl(ends[0], F_GETFD), 0);  // still open
    ::close(ends[0]);
}

// These 12 bytes fit into the pipe at once, so no thread is needed. The write end must be closed
// before the read, or the reader would wait for more input.
TEST(BoardFileDescriptorRead, CompactTextsOfAPipe) {
    int ends[2];
    ASSERT_EQ(0, ::pipe(ends));
    const std::string content = "1,?\r\n\r\n?,M,x";
    ASSERT_EQ(static_cast<ssize_t>(content.size()), ::write(ends[1], content.data(), content.size()));
    ::close(ends[1]);
    const BoardTexts texts = ReadBoardTexts(ends[0], "-");
    ::close(ends[0]);
    EXPECT_EQ("-", texts.File());
    EXPECT_EQ(3, texts.Rows());
    EXPECT_EQ(3, texts.Columns());
    // An empty line has no fields at all, yet it counts as a row and is padded to the width of
    // three set by the last line.
    EXPECT_EQ(0, texts.FieldCount(1));
    EXPECT_EQ("x", texts.Text(2, 2));
    EXPECT_EQ("", texts.Text(0, 2));
}

TEST(BoardFileDescriptorRead, FailuresNameTheInput) {
    ScratchDir dir;
    // An open folder is a valid descriptor whose read fails, which tests a failure during reading
    // rather than during opening.
    const int folder = ::open(dir.Path().c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(folder, 0);
    EXPECT_EQ("standard input",
              ExpectError(ErrorKind::File, "", [&] { BoardFileReader reader(folder, "standard input"); }).file);
    ::close(folder);
    // A descriptor that is not open.
    EXPECT_THROW(BoardFileReader(folder, "-"), FileError);
}

// One board text with what loading it must give: three totals and the coordinates, row first, of
// the numbered cells in queue order.
struct LoadCase {
    const char* name;
    std::string content;
    std::int32_t numbered;
    std::int32_t mines;
    std::int32_t unknowns;
    std::vector<BoardCoord> queue;
};

void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.name; }

class BoardLoading : public ::testing::TestWithParam<LoadCase> {};

// The loading sorts each cell by its exact text: "M" is a mine, "?" an unknown, "N" and blank
// count nowhere, and the rest is numbered and queued. The queue length thus equals the numbered
// total.
TEST_P(BoardLoading, CountsTheCellsAndQueuesNumberedCellsInReadingOrder) {
    ScratchDir dir;
    ReferenceSolver solver;
    ReferenceInternals::LoadBoard(solver, dir.Write("in.csv", GetParam().content));
    EXPECT_EQ(GetParam().numbered, solver.TotNumCount());
    EXPECT_EQ(GetParam().mines, solver.TotMineCount());
    EXPECT_EQ(GetParam().unknowns, solver.TotQCount());
    const Queue& queue = ReferenceInternals::WorkQueue(solver);
    EXPECT_EQ(GetParam().queue, EntriesOf(queue));
    if (GetParam().queue.empty()) {
        // An empty queue answers with the coordinate (-1, -1) rather than an error; no real cell
        // can have it.
        EXPECT_EQ((BoardCoord{-1, -1}), queue.AccessQ());
    }
    // The count board has the bounds of the work board and nothing in it.
    const Board& work = ReferenceInternals::WorkBoard(solver);
    const Board& counts = ReferenceInternals::ProbBoard(solver);
    ASSERT_EQ(work.SizeOfY(), counts.SizeOfY());
    ASSERT_EQ(work.SizeOfX(), counts.SizeOfX());
    for (std::int32_t y = 0; y <= counts.SizeOfY(); ++y) {
        for (std::int32_t x = 0; x <= counts.SizeOfX(); ++x) {
            EXPECT_EQ("", counts.Value(y, x));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BoardLoading,
    ::testing::Values(
        LoadCase{"TwoLineBoard", "1,?\r\n?,M\r\n", 1, 1, 2, {{0, 0}}},
        LoadCase{"RowByRowLeftToRight", "?,2\r\n3,M\r\n,1", 3, 1, 1, {{0, 1}, {1, 0}, {2, 1}}},
        // Exact, case-sensitive vocabulary: anything else is a numbered cell.
        LoadCase{"OddTextsAreNumbered", "m,n, 3,x,M \r\nN,,M,?,??\r\n", 6, 1, 1,
                 {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}, {1, 4}}},
        LoadCase{"SafeAndBlankCountNowhere", "N,,N\r\n,N,\r\n", 0, 0, 0, {}},
        LoadCase{"PaddingCellsCountNowhere", "1,2,3\r\n?\r\n", 3, 0, 1, {{0, 0}, {0, 1}, {0, 2}}}),
    [](const auto& info) { return info.param.name; });

// The second board is smaller on purpose. Anything kept from the first would show as a higher
// total, an extra queue entry or leftover rows; a highest row index of 0 means the count board
// shrank to one row as well.
TEST(BoardLoading, StartsAfreshOnEveryLoad) {
    ScratchDir dir;
    ReferenceSolver solver;
    ReferenceInternals::LoadBoard(solver, dir.Write("a.csv", "1,2,3\r\nM,M,?\r\n?,?,?\r\n"));
    ReferenceInternals::LoadBoard(solver, dir.Write("b.csv", "?,1\r\n"));
    EXPECT_EQ(1, solver.TotNumCount());
    EXPECT_EQ(0, solver.TotMineCount());
    EXPECT_EQ(1, solver.TotQCount());
    EXPECT_EQ((std::vector<BoardCoord>{{0, 1}}), EntriesOf(ReferenceInternals::WorkQueue(solver)));
    EXPECT_EQ((std::vector<std::string>{"?,1"}), RowsOf(ReferenceInternals::WorkBoard(solver)));
    EXPECT_EQ(0, ReferenceInternals::ProbBoard(solver).SizeOfY());
}

// The first load sets totals of 1, 1 and 2, so the zeros prove that the failing load cleared them.
// The queue is emptied as well, so no cell of the old board can be taken for work.
TEST(BoardLoading, AFailedLoadLeavesTheTotalsAtZero) {
    ScratchDir dir;
    ReferenceSolver solver;
    ReferenceInternals::LoadBoard(solver, dir.Write("a.csv", "1,?\r\nM,?\r\n"));
    EXPECT_THROW(ReferenceInternals::LoadBoard(solver, dir.File("missing.csv")), FileError);
    EXPECT_EQ(0, solver.TotNumCount());
    EXPECT_EQ(0, solver.TotMineCount());
    EXPECT_EQ(0, solver.TotQCount());
    EXPECT_EQ((BoardCoord{-1, -1}), ReferenceInternals::WorkQueue(solver).AccessQ());
}

// Only cells with empty text are changed, to "N". The second row is "1" and seven blanks and comes
// out with seven "N"; "0", "X", "m" and " 3" with its blank pass through as they are.
TEST(BoardFileWrite, BoardFileWritesSafeForBlankAndSafeOnly) {
    ScratchDir dir;
    const ReferenceSolver solver;
    const Board board = testing::BoardOf({"N,,M,?, 3,m,0,X", "1,,,,,,,"});
    const std::string path = dir.File("out.csv");
    ReferenceInternals::SaveBoard(solver, board, path);
    EXPECT_EQ("N,N,M,?, 3,m,0,X\r\n1,N,N,N,N,N,N,N\r\n", ReadFile(path));
}

// The count format differs from the board format only in what stands for a blank: "0" here. An
// existing "N" is kept, so the two must not be treated as one.
TEST(BoardFileWrite, CountFileWritesZeroForBlankOnly) {
    ScratchDir dir;
    const ReferenceSolver solver;
    const Board board = testing::BoardOf({"N,,M,?, 3,m,0,70", ",1,,,,,,"});
    const std::string path = dir.File("out.csv");
    ReferenceInternals::SaveProbBoard(solver, board, path);
    EXPECT_EQ("N,0,M,?, 3,m,0,70\r\n0,1,0,0,0,0,0,0\r\n", ReadFile(path));
}

TEST(BoardFileWrite, OneColumnBoardHasNoCommas) {
    ScratchDir dir;
    const ReferenceSolver solver;
    Board board;
    // Size takes the highest indexes, so this is three rows by one column. It is built by hand
    // because reading a file gives at least two columns. Each row must then be its one cell and CR
    // LF, with no trailing comma.
    board.Size(2, 0);
    board.Value(1, 0, "2");
    ReferenceInternals::SaveBoard(solver, board, dir.File("b.csv"));
    ReferenceInternals::SaveProbBoard(solver, board, dir.File("p.csv"));
    EXPECT_EQ("N\r\n2\r\nN\r\n", ReadFile(dir.File("b.csv")));
    EXPECT_EQ("0\r\n2\r\n0\r\n", ReadFile(dir.File("p.csv")));
}

TEST(BoardFileWrite, ReplacesAnExistingFileWholeAndLeavesNothingElse) {
    ScratchDir dir;
    const ReferenceSolver solver;
    // The old content is far longer than the new, so writing over it without cutting it off would
    // leave a tail of x. The folder listing then shows that no helper file remains beside the
    // result.
    const std::string path = dir.Write("out.csv", std::string(5000, 'x') + "\r\n");
    ReferenceInternals::SaveBoard(solver, testing::BoardOf({"1,?"}), path);
    EXPECT_EQ("1,?\r\n", ReadFile(path));
    EXPECT_EQ((std::vector<std::string>{"out.csv"}), FilesIn(dir.Path()));
}

TEST(BoardFileWrite, UnwritablePathFailsNamingItAndLeavesNoFile) {
    ScratchDir dir;
    const ReferenceSolver solver;
    const Board board = testing::BoardOf({"1,?"});
    // A folder sits where the second output file should go, so that path exists but cannot be
    // replaced by a file. The first path fails because its parent folder does not exist.
    std::filesystem::create_directory(dir.Path() / "taken");
    const std::string paths[] = {dir.File("no-such-folder/out.csv"), dir.File("taken")};
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        // Both output formats must fail in the same way, so each path is tried with each of them,
        // four failures in all.
        for (const bool counts : {false, true}) {
            try {
                if (counts) {
                    ReferenceInternals::SaveProbBoard(solver, board, path);
                } else {
                    ReferenceInternals::SaveBoard(solver, board, path);
                }
                ADD_FAILURE() << "no failure";
            } catch (const FileError& error) {
                EXPECT_NE(std::string(error.what()).find(path), std::string::npos) << error.what();
            }
        }
    }
    // After the failures the folder must still be there and be the sole entry: a failed save
    // neither removes what stood at the path nor leaves a partly written file behind.
    EXPECT_TRUE(std::filesystem::is_directory(dir.Path() / "taken"));
    EXPECT_EQ((std::vector<std::string>{"taken"}), FilesIn(dir.Path()));
}

}  // namespace
}  // namespace brenlow3

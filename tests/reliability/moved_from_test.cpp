// Every public type of the library after a move: the source is a valid empty
// object, as one never filled, and each of its accessors answers or fails
// with the error a never-filled object gives; none reads through a pointer
// the move took away. Each case fills an object, moves it away (by
// construction or by assignment) and calls every accessor on the source.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include "brenlow3/board.hpp"
#include "brenlow3/board_file.hpp"
#include "brenlow3/errors.hpp"
#include "brenlow3/message_list.hpp"
#include "brenlow3/output_file.hpp"
#include "brenlow3/play.hpp"
#include "brenlow3/probability.hpp"
#include "brenlow3/queue.hpp"
#include "brenlow3/solve.hpp"

namespace brenlow3 {
namespace {

// Moves `source` away by construction or by assignment over a filled
// `target`, and gives what it moved.
template <typename T>
T MoveAway(T& source, bool assign, T target) {
    if (assign) {
        // Assignment has to replace what `target` already holds. Returning the by-value parameter
        // then moves it out, so this path runs the move constructor of `T` as well.
        target = std::move(source);
        return target;
    }
    // Here `target` goes unused: the source is emptied by the constructor alone.
    T moved(std::move(source));
    return moved;
}

// A scratch folder of its own, removed at the end.
class ScratchFolder {
public:
    ScratchFolder() {
        // `mkdtemp` overwrites the six X characters in place, so the pattern must be a writable
        // string. After the call it holds the real folder name.
        std::string pattern = (std::filesystem::temp_directory_path() / "brenlow3-moved-XXXXXX").string();
        // A throw here leaves the constructor unfinished, so the destructor does not run and
        // `remove_all` never sees a path that was not created.
        if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a scratch folder");
        path_ = pattern;
    }
    ~ScratchFolder() {
        // The overload taking an error code reports a failed removal there instead of throwing,
        // which in a destructor would end the test program.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    // A copy would remove the same folder a second time, possibly while the other object still
    // uses it.
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::filesystem::path& Path() const noexcept { return path_; }

private:
    std::filesystem::path path_;
};

// NOLINTBEGIN(bugprone-use-after-move): the state after a move is the point.

void CheckGrid(bool assign) {
    Grid<std::int64_t> source(2, 3, 7);
    const Grid<std::int64_t> moved = MoveAway(source, assign, Grid<std::int64_t>(1, 1, 5));
    // Indexes count from 0, so this is the last cell of the 2 by 3 grid. The 1 by 1 target had no
    // such cell, so the value can come from the source alone.
    EXPECT_EQ(7, moved.At(1, 2));
    EXPECT_EQ(Grid<std::int64_t>(), source);
    // A memberwise move empties a vector but leaves plain numbers as they were. The dimensions
    // must therefore be reset explicitly, or a bounds check would still accept cells whose storage
    // is gone.
    EXPECT_EQ(0, source.Rows());
    EXPECT_EQ(0, source.Columns());
    EXPECT_TRUE(source.Values().empty());
    EXPECT_THROW(static_cast<void>(source.At(0, 0)), SubscriptError);
    // `as_const` selects the const `At`. Cell 1,2 was valid before the move, so this catches stale
    // dimensions that a look at an empty grid's first cell could miss.
    EXPECT_THROW(static_cast<void>(std::as_const(source).At(1, 2)), SubscriptError);
}

void CheckSolveResult(bool assign) {
    SolveResult source = Solve(Board::FromCsv("1,?\r\n?,?\r\n"));
    // Shows that the source was filled, so the zeros below come from the move. A failed ASSERT
    // returns from this function only, and the remaining cases still run.
    ASSERT_EQ(2, source.Marks.Rows());
    const SolveResult moved = MoveAway(source, assign, Solve(Board::FromCsv("0,0\r\n")));
    EXPECT_EQ(2, moved.Counts.Rows());
    for (const Grid<CellMark>* marks : {&source.Marks}) {
        EXPECT_EQ(0, marks->Rows());
        EXPECT_THROW(static_cast<void>(marks->At(0, 0)), SubscriptError);
        // Emptied marks must remain usable as an argument: they convert to a board without a size,
        // whose text is empty.
        const Board board = MarksBoard(*marks);
        EXPECT_FALSE(board.Sized());
        EXPECT_EQ("", board.ToCsv());
    }
    EXPECT_EQ(0, source.Counts.Rows());
    EXPECT_EQ(0, source.Counts.Columns());
    EXPECT_THROW(static_cast<void>(source.Counts.At(1, 1)), SubscriptError);
    EXPECT_FALSE(source.SolvedBoard.Sized());
    EXPECT_THROW(static_cast<void>(source.SolvedBoard.Value(0, 0)), SubscriptError);
    EXPECT_TRUE(source.KeyPoints.empty());
    EXPECT_EQ(0, source.Messages.Count());
}

void CheckMineProbabilities(bool assign) {
    MineProbabilities source = Probabilities(Board::FromCsv("1,?\r\n?,?\r\n"));
    ASSERT_EQ(2, source.Rows());
    const MineProbabilities moved = MoveAway(source, assign, Probabilities(Board::FromCsv("1,M\r\n")));
    // The 1 in the corner touches three unknown cells and needs one mine among them. The three
    // placements are alike, so each cell has probability 1/3.
    EXPECT_EQ("1/3", moved.Exact(0, 1).get_str());

    // The expected values are taken from a default-constructed object, so these comparisons follow
    // the defaults if those change.
    const MineProbabilities never;
    EXPECT_EQ(never.Rows(), source.Rows());
    EXPECT_EQ(never.Columns(), source.Columns());
    EXPECT_EQ(never.Consistent(), source.Consistent());
    EXPECT_EQ(never.Cause(), source.Cause());
    EXPECT_EQ(never.Reason(), source.Reason());
    EXPECT_EQ(never.Conflict(), source.Conflict());
    EXPECT_EQ(never.Placements(), source.Placements());
    EXPECT_TRUE(source.SafeCells().empty());
    EXPECT_TRUE(source.MineCells().empty());
    EXPECT_EQ(0, source.Statistics().groups);
    // The first cell held the opened 1 and the other two were unknown. All three were inside the
    // old board, and none may be answered from what the source held before.
    for (const CellPosition cell : {CellPosition{0, 0}, CellPosition{0, 1}, CellPosition{1, 1}}) {
        EXPECT_THROW(static_cast<void>(source.IsUnknown(cell.Row, cell.Column)), std::out_of_range);
        EXPECT_THROW(static_cast<void>(source.Probability(cell.Row, cell.Column)), std::out_of_range);
        EXPECT_THROW(static_cast<void>(source.Decimal(cell.Row, cell.Column)), std::out_of_range);
        EXPECT_THROW(static_cast<void>(source.Exact(cell.Row, cell.Column)), std::out_of_range);
    }

    // An inconsistent result moved from is as empty.
    MineProbabilities inconsistent = Probabilities(Board::FromCsv("3,?\r\n?,N\r\n"));
    // The 3 needs three mines, but its neighbours are two unknown cells and one marked N as free
    // of a mine. At most two can be mines, so no placement fits.
    ASSERT_FALSE(inconsistent.Consistent());
    const MineProbabilities kept = MoveAway(inconsistent, assign, Probabilities(Board::FromCsv("1,?\r\n")));
    EXPECT_FALSE(kept.Consistent());
    // An empty object counts as consistent. A memberwise move would leave the old `false` behind,
    // so the flag has to go back to its default along with the reason and the conflict.
    EXPECT_TRUE(inconsistent.Consistent());
    EXPECT_EQ("", inconsistent.Reason());
    EXPECT_TRUE(inconsistent.Conflict().empty());
}

void CheckBoard(bool assign) {
    Board source = Board::FromCsv("1,?\r\n?,M\r\n");
    const Board moved = MoveAway(source, assign, Board::FromCsv("M,M\r\n"));
    // The target had a single row, so two rows can only have come from the source.
    EXPECT_EQ(2, moved.RowCount());
    EXPECT_FALSE(source.Sized());
    EXPECT_EQ(0, source.RowCount());
    EXPECT_EQ(source.begin(), source.end());
    EXPECT_EQ("", source.ToCsv());
    EXPECT_THROW(static_cast<void>(source.RowAt(0)), SubscriptError);
    EXPECT_THROW(static_cast<void>(source.Value(0, 0)), SubscriptError);
}

void CheckBoardTexts(bool assign) {
    ScratchFolder folder;
    const std::string path = (folder.Path() / "b.csv").string();
    // The rows differ in length on purpose: field 1,2 exists in the second row only, and
    // `FieldCount` is asked per row.
    OutputFile(path).Write("1,?\r\n?,?,3\r\n");
    BoardTexts source = ReadBoardTexts(path);
    const BoardTexts moved = MoveAway(source, assign, BoardTexts());
    EXPECT_EQ("3", moved.Text(1, 2));
    EXPECT_EQ("", source.File());
    EXPECT_EQ(0, source.Rows());
    EXPECT_EQ(0, source.Columns());
    EXPECT_THROW(static_cast<void>(source.FieldCount(0)), SubscriptError);
    EXPECT_THROW(static_cast<void>(source.Text(0, 0)), SubscriptError);
}

void CheckMessageList(bool assign) {
    MessageList source;
    source.Add("1", "Cell 1,1 x");
    MessageList target;
    target.Add("9", "other");
    // The target is filled beforehand and moved into the parameter, so assignment has a message to
    // replace.
    const MessageList moved = MoveAway(source, assign, std::move(target));
    EXPECT_EQ(1, moved.Count());
    EXPECT_EQ(MessageList(), source);
    EXPECT_EQ(0, source.Count());
    EXPECT_EQ(source.begin(), source.end());
    EXPECT_THROW(static_cast<void>(source.Item(1)), SubscriptError);
    EXPECT_THROW(static_cast<void>(source.Key(1)), SubscriptError);
}

void CheckQueue(bool assign) {
    Queue source;
    source.LoadQ(0, 1);
    const Queue moved = MoveAway(source, assign, Queue());
    EXPECT_EQ(2, moved.Size());
    EXPECT_FALSE(source.Initialised());
    EXPECT_FALSE(source.Export().has_value());
    // The accessors of an empty queue differ: `AccessQ` answers with the coordinate -1,-1, while
    // `Size` throws.
    EXPECT_EQ((BoardCoord{-1, -1}), source.AccessQ());
    EXPECT_THROW(static_cast<void>(source.Size()), SubscriptError);
}

// An output moved from names nothing: writing it fails and writes nowhere,
// in particular not to the descriptor the moved output stands for.
void CheckOutputFile(bool assign) {
    ScratchFolder folder;
    int pipeEnds[2];
    ASSERT_EQ(0, pipe(pipeEnds));
    OutputFile source(pipeEnds[1], "the pipe");
    const OutputFile moved = MoveAway(source, assign, OutputFile((folder.Path() / "x.csv").string()));
    EXPECT_EQ(pipeEnds[1], moved.Descriptor());
    EXPECT_EQ("the pipe", moved.Name());
    EXPECT_EQ("", source.Name());
    EXPECT_FALSE(source.IsDescriptor());
    EXPECT_EQ(-1, source.Descriptor());
    EXPECT_THROW(source.Write("1,2\r\n"), FileError);
    // The write end must be closed before the read. With it open and the pipe empty, `read` would
    // block forever. Once closed, a result of 0 means end of file, so the failed write put no byte
    // into the pipe; a single stray byte would give 1.
    close(pipeEnds[1]);
    char byte = 0;
    EXPECT_EQ(0, read(pipeEnds[0], &byte, 1));
    close(pipeEnds[0]);
}

void CheckBoardSource(bool assign) {
    BoardSource source = BoardSource::StandardInput();
    const BoardSource moved = MoveAway(source, assign, BoardSource("b.csv"));
    EXPECT_TRUE(moved.IsDescriptor());
    EXPECT_EQ("", source.Name());
    EXPECT_FALSE(source.IsDescriptor());
    // The empty value has to be -1, since descriptor 0 is standard input itself and a zeroed
    // source would still name it.
    EXPECT_EQ(-1, source.Descriptor());
}

void CheckGame(bool assign) {
    GameSettings settings;
    settings.Rows = 4;
    settings.Columns = 5;
    settings.Mines = 3;
    Game source(settings, 11);
    GameSettings small;
    small.Rows = 2;
    small.Columns = 2;
    small.Mines = 0;
    const Game moved = MoveAway(source, assign, Game(small, 1));
    // Five columns identify the source's game, as the target had two.
    EXPECT_EQ(5, moved.View().Columns);
    EXPECT_EQ(0, source.Settings().Rows);
    EXPECT_EQ(0, source.Settings().Columns);
    EXPECT_EQ(0, source.Settings().Mines);
    const GameView view = source.View();
    EXPECT_EQ(0, view.Rows);
    EXPECT_EQ(0, view.Columns);
    // Twenty cells less 3 mines made 17 safe cells before the move. None of them may still be
    // counted.
    EXPECT_EQ(0, source.SafeCellsLeft());
    EXPECT_THROW(static_cast<void>(source.Open({0, 0})), std::out_of_range);
    EXPECT_THROW(static_cast<void>(source.IsMine({0, 0})), std::out_of_range);
}

void CheckPlayer(bool assign) {
    GameSettings settings;
    settings.Rows = 4;
    settings.Columns = 5;
    settings.Mines = 3;
    const Game game(settings, 11);
    Player source;
    // The move is only asked for and never played on `game`, so its view stays the same for the
    // comparison at the end.
    const Move first = source.Next(game.View());
    Player moved = MoveAway(source, assign, Player());
    // A player moved from refuses to work: both calls must throw `logic_error` rather than start a
    // new game state.
    EXPECT_THROW(static_cast<void>(source.Next(game.View())), std::logic_error);
    EXPECT_THROW(source.Reset(), std::logic_error);
    // The player moved to goes on as the source would have.
    moved.Reset();
    // After the reset, the same view must lead to the same first cell, which shows that the move
    // carried over what the choice depends on.
    EXPECT_EQ(first.Cell, moved.Next(game.View()).Cell);
}

// NOLINTEND(bugprone-use-after-move)

struct MoveCase {
    const char* type;
    // Runs one type's whole check. Each call builds its own objects, so the two ways of moving do
    // not affect each other.
    std::function<void(bool assign)> check;
};

TEST(MovedFrom, EveryPublicTypeIsAValidEmptyObject) {
    const std::vector<MoveCase> cases = {
        {"Grid", CheckGrid},
        {"SolveResult", CheckSolveResult},
        {"MineProbabilities", CheckMineProbabilities},
        {"Board", CheckBoard},
        {"BoardTexts", CheckBoardTexts},
        {"MessageList", CheckMessageList},
        {"Queue", CheckQueue},
        {"OutputFile", CheckOutputFile},
        {"BoardSource", CheckBoardSource},
        {"Game", CheckGame},
        {"Player", CheckPlayer},
    };
    for (const MoveCase& c : cases) {
        for (const bool assign : {false, true}) {
            // Both ways of moving fail at the same source lines, so the trace is what tells them
            // apart in a failure message. It lasts for one pass of the inner loop.
            SCOPED_TRACE(std::string(c.type) + (assign ? ", move assignment" : ", move construction"));
            c.check(assign);
        }
    }
}

}  // namespace
}  // namespace brenlow3

// "brenlow3 solve BOARD": one solve run, its report as a table or as JSON,
// its two output files, and how a failed run is reported.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli_fixture.hpp"

namespace fs = std::filesystem;

namespace brenlow3_cli_tests {
namespace {

// Runs the command-line program on small boards and compares its exit code, stdout, stderr and
// output files with a library run on the same board. For the parameterised tests, SetUp writes the
// board and solves it with the library, Args builds the matching command line, and
// ExpectOutputFilesMatch compares the two written files. The plain tests check against fixed texts
// and numbers, or, for failures, against a library run made inside the loop. The board has to be
// on disk before either run, and both runs have to use the same settings, or their statistics and
// outputs are not comparable.
struct BoardCase {
    const char* label;
    std::string fileName;  // mixed case: the table shows it lower-cased
    std::string board;
    bool validate;
};

// gtest builds the test's name from this, so labels must be unique and hold only ASCII letters,
// digits or underscores.
std::string CaseName(const testing::TestParamInfo<BoardCase>& info) { return info.param.label; }
// Keeps the case's label, not its bytes, in the test's printed parameter.
void PrintTo(const BoardCase& c, std::ostream* os) { *os << c.label; }

// Each board here has to solve without an error, because SetUp asserts it. Contradictory boards
// qualify, since a contradiction gives messages rather than an error. Boards that fail belong in
// FailuresExitOneWithTheLibrarysText.
const std::vector<BoardCase> kBoardCases = {
    {"Simple", "Simple.CSV", kSimpleBoard, false},
    {"SimpleValidated", "Simple.CSV", kSimpleBoard, true},
    {"KeyPoint", "KeyPoint.csv", kKeyPointBoard, false},
    {"KeyPointValidated", "KeyPoint.csv", kKeyPointBoard, true},
    {"Contradiction", "Contra.csv", kContradictionBoard, false},
    {"ContradictionValidated", "Contra.csv", kContradictionBoard, true},
    {"LargeUnknown", "Large.csv", LargeUnknownBoard(), false},
};

class SolveSingleRun : public testing::TestWithParam<BoardCase> {
protected:
    void SetUp() override {
        WriteFile(dir_.path() / GetParam().fileName, GetParam().board);
        expected_ =
            SolveWithLibrary((dir_.path() / GetParam().fileName).string(), GetParam().validate);
        // A fatal failure in SetUp makes gtest skip the test body, so the tests can use expected_
        // without checking for an error again.
        ASSERT_FALSE(expected_.error) << *expected_.error;
    }

    // File names are relative to the folder passed to RunCli, so the report's name can be compared
    // with fileName directly. SimpleValidated with json gives: solve Simple.CSV --board-out
    // solved.csv --counts-out counts.csv --validate --json.
    std::vector<std::string> Args(bool json) const {
        std::vector<std::string> args{"solve",      GetParam().fileName, "--board-out",
                                      "solved.csv", "--counts-out",      "counts.csv"};
        if (GetParam().validate) args.push_back("--validate");
        if (json) args.push_back("--json");
        return args;
    }

    void ExpectOutputFilesMatch() const {
        EXPECT_EQ(ReadFile(dir_.path() / "solved.csv"), expected_.solvedBoard.value_or("<none>"));
        EXPECT_EQ(ReadFile(dir_.path() / "counts.csv"), expected_.counts.value_or("<none>"));
        // The named outputs replace the default ones.
        EXPECT_FALSE(fs::exists(dir_.path() / "outboard.csv"));
        EXPECT_FALSE(fs::exists(dir_.path() / "outprob.csv"));
    }

    // gtest makes a new fixture object for each test, so the table and JSON runs of one board do
    // not share this member.
    TempDir dir_;
    LibraryRun expected_;
};

TEST_P(SolveSingleRun, JsonIsOneObjectWithTheLibrarysStatistics) {
    const CliResult result = RunCli(Args(true), dir_.path());
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "");

    const auto objects = JsonLines(result.out);
    // Fatal, because the lines below index objects[0].
    ASSERT_EQ(objects.size(), 1u) << result.out;
    ExpectRunKeys(objects[0], false);
    EXPECT_EQ(objects[0]["file"], GetParam().fileName);
    ExpectStatisticsMatch(objects[0], expected_);
    ExpectOutputFilesMatch();
}

TEST_P(SolveSingleRun, TableIsOneRowThenTheMessages) {
    const CliResult result = RunCli(Args(false), dir_.path());
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "");

    const std::vector<std::string> lines = Lines(result.out);
    // One header line, one row, then a line per message: no messages gives 2 lines, three messages
    // give 5. The assertion also guards lines[0], lines[1] and begin() + 2 below.
    ASSERT_EQ(lines.size(), 2 + expected_.messages.size()) << result.out;
    // Only the header and the row are passed on, so that message lines are not parsed as rows.
    const auto rows = TableRows(lines[0] + "\n" + lines[1] + "\n");
    ASSERT_EQ(rows.size(), 1u);
    // The board's name as it is, case kept.
    EXPECT_EQ(ExpectRowMatches(rows[0], GetParam().fileName, expected_), std::vector<std::string>{});
    // Comparing whole vectors checks the order of the messages as well as their text.
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 2, lines.end()), expected_.messages);
    ExpectOutputFilesMatch();
}

// Each case runs through both TEST_P bodies, so the seven cases make 14 tests, with names ending
// in the label.
INSTANTIATE_TEST_SUITE_P(Boards, SolveSingleRun, testing::ValuesIn(kBoardCases), CaseName);

// Facts about the boards that hold whatever the library's statistics are, so
// that a program and library agreeing on a wrong answer would still be caught.
TEST(SolveSingle, KnownSolutionsAndCounts) {
    TempDir dir;
    WriteFile(dir.path() / "simple.csv", kSimpleBoard);
    WriteFile(dir.path() / "kp.csv", kKeyPointBoard);

    ASSERT_EQ(
        RunCli({"solve", "simple.csv", "--board-out", "s.csv", "--counts-out", "c.csv"}, dir.path())
            .exitCode,
        0);
    EXPECT_EQ(ReadFile(dir.path() / "s.csv"), kSimpleSolved);
    EXPECT_EQ(ReadFile(dir.path() / "c.csv"), kSimpleCounts);

    // This run reuses s.csv and c.csv, so the check below also needs the program to replace
    // existing outputs.
    ASSERT_EQ(
        RunCli({"solve", "kp.csv", "--board-out", "s.csv", "--counts-out", "c.csv"}, dir.path())
            .exitCode,
        0);
    EXPECT_EQ(ReadFile(dir.path() / "c.csv"), kKeyPointCounts);
}

TEST(SolveSingle, NonFiniteDoublesAreNullAndFiniteOnesNumbers) {
    TempDir dir;
    WriteFile(dir.path() / "large.csv", LargeUnknownBoard());
    WriteFile(dir.path() / "simple.csv", kSimpleBoard);

    const CliResult large = RunCli({"solve", "large.csv", "--json"}, dir.path());
    ASSERT_EQ(large.exitCode, 0) << large.err;
    const auto largeObject = JsonLines(large.out).at(0);
    // JSON has no literal for infinity or NaN, so a double that is not finite has to appear as
    // null. The integer count below is still a number in the same object.
    EXPECT_TRUE(largeObject["MaxNPCombos"].is_null()) << largeObject;
    EXPECT_EQ(largeObject["TotQCount"], 1056);

    const CliResult simple = RunCli({"solve", "simple.csv", "--json"}, dir.path());
    ASSERT_EQ(simple.exitCode, 0) << simple.err;
    const auto simpleObject = JsonLines(simple.out).at(0);
    // Stricter than a plain number check: a value written as 2 parses as an integer and would
    // fail, while 2.0 passes.
    EXPECT_TRUE(simpleObject["MaxNPCombos"].is_number_float()) << simpleObject;
    EXPECT_EQ(simpleObject["TotQCount"], 2);
    EXPECT_EQ(simpleObject["TotMineCount"], 1);
    EXPECT_EQ(simpleObject["TotNumCount"], 1);
}

TEST(SolveSingle, ContradictionIsReportedAndIsNoFailure) {
    TempDir dir;
    WriteFile(dir.path() / "contra.csv", kContradictionBoard);

    const CliResult result = RunCli({"solve", "contra.csv", "--json"}, dir.path());
    // A contradiction is a result of solving, so the exit code stays 0 and the news is in
    // "Messages", with no "error" key.
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.err, "");
    const auto object = JsonLines(result.out).at(0);
    EXPECT_FALSE(object.contains("error"));
    EXPECT_FALSE(object["Messages"].empty()) << object;
}

// Without --board-out / --counts-out the outputs go to outboard.csv and
// outprob.csv in the current folder; naming one leaves the other's default.
TEST(SolveSingle, DefaultOutputNamesInTheCurrentFolder) {
    struct Case {
        std::vector<std::string> extraArgs;
        std::vector<std::string> expectedEntries;  // besides the board
        std::string boardOut;
        std::string countsOut;
    };
    const std::vector<Case> cases = {
        {{}, {"outboard.csv", "outprob.csv"}, "outboard.csv", "outprob.csv"},
        {{"--board-out", "mine.csv"}, {"mine.csv", "outprob.csv"}, "mine.csv", "outprob.csv"},
        {{"--counts-out", "cnt.csv"}, {"cnt.csv", "outboard.csv"}, "outboard.csv", "cnt.csv"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.extraArgs));
        // A new folder for each case, since the whole listing is compared and outputs of an
        // earlier case would show up in it.
        TempDir dir;
        WriteFile(dir.path() / "b.csv", kSimpleBoard);
        std::vector<std::string> args{"solve", "b.csv"};
        args.insert(args.end(), c.extraArgs.begin(), c.extraArgs.end());

        const CliResult result = RunCli(args, dir.path());
        ASSERT_EQ(result.exitCode, 0) << result.err;
        std::vector<std::string> expected = c.expectedEntries;
        expected.push_back("b.csv");
        // The listing is compared in sorted order: the second case becomes b.csv, mine.csv,
        // outprob.csv. Equality also catches stray files.
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(FolderEntries(dir.path()), expected);
        EXPECT_EQ(ReadFile(dir.path() / c.boardOut), kSimpleSolved);
        EXPECT_EQ(ReadFile(dir.path() / c.countsOut), kSimpleCounts);
    }
}

// A failed run exits 1 with the library's text on one stderr line; with
// --json it also prints the object with "error" and the statistics as the
// failure left them.
TEST(SolveSingle, FailuresExitOneWithTheLibrarysText) {
    TempDir dir;
    WriteFile(dir.path() / "overflow.csv", kOverflowBoard);
    WriteFile(dir.path() / "simple.csv", kSimpleBoard);

    struct Case {
        const char* label;
        std::string board;
        std::string boardOut;
        std::string countsOut;
    };
    // Full paths, because the library runs in the test's own working folder and the program in
    // dir. Both then get the same path, which matters where the error text contains it.
    const std::string d = dir.path().string();
    const std::vector<Case> cases = {
        {"overflowing number", d + "/overflow.csv", d + "/o1.csv", d + "/o2.csv"},
        {"missing board", d + "/no-such-board.csv", d + "/o1.csv", d + "/o2.csv"},
        {"empty board", d + "/empty.csv", d + "/o1.csv", d + "/o2.csv"},
        {"unwritable outputs", d + "/simple.csv", d + "/missing/o1.csv", d + "/missing/o2.csv"},
    };
    // Written after the table that names it, which is fine because the files are opened only in
    // the loop below.
    WriteFile(dir.path() / "empty.csv", "");

    for (const auto& c : cases) {
        for (const bool json : {false, true}) {
            SCOPED_TRACE(std::string(c.label) + (json ? " (json)" : " (table)"));
            // The output paths are passed too, since the last case fails on them and not on its
            // board.
            const LibraryRun expected = SolveWithLibrary(c.board, c.boardOut, c.countsOut, false);
            // Stops if a case no longer fails, because expected.error is dereferenced below.
            ASSERT_TRUE(expected.error) << "the library run did not fail";

            std::vector<std::string> args{"solve",    c.board,        "--board-out",
                                          c.boardOut, "--counts-out", c.countsOut};
            if (json) args.push_back("--json");
            const CliResult result = RunCli(args, dir.path());

            EXPECT_EQ(result.exitCode, 1);
            EXPECT_EQ(result.err, "brenlow3: " + *expected.error + "\n");
            if (!json) {
                // Without --json a failed single run prints no table at all, unlike a batch, which
                // keeps a row for the failed file.
                EXPECT_EQ(result.out, "");
                continue;
            }
            const auto objects = JsonLines(result.out);
            ASSERT_EQ(objects.size(), 1u) << result.out;
            ExpectRunKeys(objects[0], true);
            EXPECT_EQ(objects[0]["error"], *expected.error);
            EXPECT_EQ(objects[0]["file"], c.board);
            ExpectStatisticsMatch(objects[0], expected);
        }
    }
}

// A file name with control bytes cannot drive the terminal through a failure
// line: every command shows them as \xNN, on one line; JSON keeps the exact
// bytes.
TEST(FailureLines, ControlBytesInFileNamesAreEscaped) {
    TempDir dir;
    // ESC ]0; up to BEL is the terminal sequence that sets the window title, and the newline would
    // split the failure line in two. No such file is created, so every command fails on opening
    // it.
    const std::string name = "no\x1b]0;title\x07such\n.csv";
    // The doubled backslashes make these literal characters: the ESC byte is expected as the four
    // characters \x1B, with upper-case hex digits.
    const std::string shown = "no\\x1B]0;title\\x07such\\x0A.csv";
    for (const char* command : {"solve", "show", "probabilities"}) {
        SCOPED_TRACE(command);
        const CliResult result = RunCli({command, name}, dir.path());
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.err, "brenlow3: " + shown + ": cannot open the board file: No such file or directory\n");
    }
    const CliResult json = RunCli({"solve", name, "--json"}, dir.path());
    EXPECT_EQ(json.exitCode, 1);
    const auto objects = JsonLines(json.out);
    ASSERT_EQ(objects.size(), 1u) << json.out;
    // Parsing undoes JSON's own escaping, so this compares the original bytes of the name.
    EXPECT_EQ(objects[0]["file"], name);
    EXPECT_EQ(objects[0]["error"], name + ": cannot open the board file: No such file or directory");
}

// Independent key points of two surviving placements each: a validation
// search of 2^n paths, far longer than any test waits for.
std::string IndependentChoices(int n) {
    std::string top;
    std::string bottom;
    for (int i = 0; i < n; ++i) {
        top += std::string(i == 0 ? "" : ",") + "1,?,";
        bottom += std::string(i == 0 ? "" : ",") + ",?,";
    }
    return top + "\r\n" + bottom + "\r\n";
}

// A single run that goes on past a second shows on a terminal's stderr how
// far its search has come, a line redrawn in place and cleared before the
// failure line; a short run shows none (the batch tests check that).
TEST(SolveSingle, ALongRunShowsItsSearchOnTheTerminal) {
    TempDir dir;
    WriteFile(dir.path() / "choices.csv", IndependentChoices(40));
    const std::vector<std::string> args{"solve",       "choices.csv",  "--validate",
                                        "--board-out", "b.csv",        "--counts-out",
                                        "c.csv",       "--time-limit", "2"};
    const CliResult plain = RunCli(args, dir.path());
    ASSERT_EQ(plain.exitCode, 1);
    EXPECT_EQ(plain.err, "brenlow3: choices.csv: the run was cancelled: its time limit of 2 s was up\n");

    const CliResult shown = RunCliOnTerminal(args, dir.path(), OnTerminal::Stderr);
    EXPECT_EQ(shown.exitCode, 1);
    const std::string& terminal = shown.err;
    ASSERT_EQ(terminal.substr(0, 1), "\r") << testing::PrintToString(terminal);
    // The last draw, the spaces that clear it, then the failure line.
    const std::size_t clearEnd = terminal.rfind('\r');
    ASSERT_NE(clearEnd, std::string::npos);
    EXPECT_EQ(terminal.substr(clearEnd + 1), plain.err);
    const std::size_t clearStart = terminal.rfind('\r', clearEnd - 1);
    const std::size_t lastStart = terminal.rfind('\r', clearStart - 1);
    ASSERT_NE(lastStart, std::string::npos) << testing::PrintToString(terminal);
    const std::string last = terminal.substr(lastStart + 1, clearStart - lastStart - 1);
    const std::string clear = terminal.substr(clearStart + 1, clearEnd - clearStart - 1);
    EXPECT_EQ(clear.find_first_not_of(' '), std::string::npos) << clear;
    EXPECT_GE(clear.size(), last.size());
    // Far into the search: near the end of the first listing's 40 key
    // points on the current path, many paths validated, none failed.
    const std::size_t tried = last.find(" combinations tried, ");
    const std::size_t deep = last.find(" key points deep, ");
    ASSERT_NE(tried, std::string::npos) << last;
    ASSERT_NE(deep, std::string::npos) << last;
    const std::string depth = last.substr(tried + 21, deep - tried - 21);
    EXPECT_TRUE(depth == "40" || depth.substr(0, 1) == "3") << last;
    EXPECT_NE(last.find(" paths validated, 0 failed, "), std::string::npos) << last;
}

}  // namespace
}  // namespace brenlow3_cli_tests

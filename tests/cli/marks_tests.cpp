// "brenlow3 solve BOARD --marks-out FILE": the marks board of the run beside
// its two outputs, which stay as they are without the option.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "brenlow3/solve.hpp"
#include "cli_fixture.hpp"

namespace fs = std::filesystem;

namespace brenlow3_cli_tests {
namespace {

// The marks the library's in-memory solve gives the board.
std::string LibraryMarks(const std::string& board, bool validate) {
    brenlow3::SolveOptions options;
    options.Validate = validate;
    // The board is parsed from the same CSV text the command reads from its file, so a difference
    // in the marks comes from the command and not from the input.
    const auto result = brenlow3::Solve(brenlow3::Board::FromCsv(board), options);
    return brenlow3::MarksBoard(result.Marks).ToCsv();
}

// One board and whether it is solved with validation. The label becomes part of the test's name,
// so it must be unique and made of letters, digits or underscores.
struct MarksCase {
    const char* label;
    std::string board;
    bool validate;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// MarksCase. Without it a failing case is printed as raw bytes.
void PrintTo(const MarksCase& c, std::ostream* os) { *os << c.label; }

class SolveMarksOut : public testing::TestWithParam<MarksCase> {};

// Solves one board twice in one folder, without and with the option, under output names that
// differ, so that neither run overwrites what the other is compared by.
TEST_P(SolveMarksOut, WritesTheLibrarysMarksAndLeavesTheRestAsItIs) {
    TempDir dir;
    WriteFile(dir.path() / "in.csv", GetParam().board);
    std::vector<std::string> plain{"solve", "in.csv", "--board-out", "a.board", "--counts-out", "a.counts"};
    std::vector<std::string> marked{"solve",    "in.csv",   "--board-out", "b.board",
                                    "--counts-out", "b.counts", "--marks-out", "b.marks"};
    // Both runs get the flag, which leaves --marks-out and the output names as the only
    // differences between them.
    if (GetParam().validate) {
        plain.push_back("--validate");
        marked.push_back("--validate");
    }
    const CliResult without = RunCli(plain, dir.path());
    const CliResult with = RunCli(marked, dir.path());
    ASSERT_EQ(0, without.exitCode) << without.err;
    ASSERT_EQ(0, with.exitCode) << with.err;
    EXPECT_EQ(without.err, with.err);
    EXPECT_EQ(ReadFile(dir.path() / "a.board"), ReadFile(dir.path() / "b.board"));
    EXPECT_EQ(ReadFile(dir.path() / "a.counts"), ReadFile(dir.path() / "b.counts"));
    EXPECT_EQ(LibraryMarks(GetParam().board, GetParam().validate), ReadFile(dir.path() / "b.marks"));
    // Only the number of report lines is compared, so a figure that varies from one run to the
    // next cannot fail the test.
    EXPECT_EQ(Lines(without.out).size(), Lines(with.out).size());
}

// The key point board is taken with and without validation, as the flag has to reach both the
// command and the library call.
INSTANTIATE_TEST_SUITE_P(Boards, SolveMarksOut,
                         testing::Values(MarksCase{"Simple", kSimpleBoard, false},
                                         MarksCase{"KeyPoint", kKeyPointBoard, false},
                                         MarksCase{"KeyPointValidated", kKeyPointBoard, true},
                                         MarksCase{"Contradiction", kContradictionBoard, false},
                                         MarksCase{"Guess", "?,1,?\r\n", false}),
                         [](const auto& info) { return std::string(info.param.label); });

// Facts about small boards, whatever the library says.
TEST(SolveMarksOutFile, SaysWhichCellsWereDeducedAndWhichGuessed) {
    TempDir dir;
    WriteFile(dir.path() / "deduced.csv", kSimpleBoard);
    WriteFile(dir.path() / "guess.csv", "?,1,?\r\n");
    WriteFile(dir.path() / "contra.csv", "2,M,M\r\n");
    ASSERT_EQ(0, RunCli({"solve", "deduced.csv", "--marks-out", "m1.csv"}, dir.path()).exitCode);
    // The 1 already has its mine in the given M, so the two other cells are deduced to be safe.
    EXPECT_EQ("given,safe\r\nsafe,given\r\n", ReadFile(dir.path() / "m1.csv"));
    ASSERT_EQ(0, RunCli({"solve", "guess.csv", "--marks-out", "m2.csv"}, dir.path()).exitCode);
    // One mine lies in one of two cells and nothing decides which. Taking the left one as safe
    // forces the mine to the right, and both carry the guess mark since both rest on it.
    EXPECT_EQ("guess-safe,given,guess-mine\r\n", ReadFile(dir.path() / "m2.csv"));
    ASSERT_EQ(0, RunCli({"solve", "contra.csv", "--marks-out", "m3.csv"}, dir.path()).exitCode);
    // The 2 has a single neighbour, so it can never be met: the 2 and the M beside it conflict,
    // while the last M does not touch the 2 and stays given. The run still exits with 0.
    EXPECT_EQ("conflict,conflict,given\r\n", ReadFile(dir.path() / "m3.csv"));
}

TEST(SolveMarksOutFile, OnStandardOutputTheReportGoesToStandardError) {
    TempDir dir;
    WriteFile(dir.path() / "in.csv", kSimpleBoard);
    const CliResult result = RunCli({"solve", "in.csv", "--marks-out", "-"}, dir.path());
    ASSERT_EQ(0, result.exitCode) << result.err;
    // The comparison is exact, so a report line mixed into the marks would fail here.
    EXPECT_EQ("given,safe\r\nsafe,given\r\n", result.out);
    EXPECT_NE(std::string::npos, result.err.find("in.csv")) << result.err;
}

TEST(SolveMarksOutFile, AFailedRunLeavesTheMarksFileAsItWas) {
    TempDir dir;
    WriteFile(dir.path() / "in.csv", kOverflowBoard);
    WriteFile(dir.path() / "marks.csv", "old\r\n");
    const CliResult result = RunCli({"solve", "in.csv", "--marks-out", "marks.csv"}, dir.path());
    EXPECT_EQ(1, result.exitCode);
    // The old bytes survive only if the marks file is not emptied before the solve has succeeded.
    EXPECT_EQ("old\r\n", ReadFile(dir.path() / "marks.csv"));
}

TEST(SolveMarksOutFile, IsForASingleRunAndAFileOfItsOwn) {
    TempDir dir;
    WriteFile(dir.path() / "in.csv", kSimpleBoard);
    // The last case clashes with a name that is not on the command line: outprob.csv is where the
    // counts go when --counts-out is absent.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"solve", "in.csv", "--output-dir", "out", "--marks-out", "m.csv"},
          std::vector<std::string>{"solve", "in.csv", "--board-out", "m.csv", "--marks-out", "m.csv"},
          std::vector<std::string>{"solve", "in.csv", "--marks-out", "outprob.csv"}}) {
        const CliResult result = RunCli(args, dir.path());
        EXPECT_EQ(2, result.exitCode) << args.back() << ": " << result.err;
        EXPECT_FALSE(fs::exists(dir.path() / "m.csv"));
    }
}

}  // namespace
}  // namespace brenlow3_cli_tests

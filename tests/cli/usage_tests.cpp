// Usage errors (exit 2, one line on stderr and where to find the help),
// help and version.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "brenlow3/version.hpp"
#include "cli_fixture.hpp"

namespace brenlow3_cli_tests {
namespace {

// Runs the command line with wrong arguments and holds every case to one contract: exit status 2,
// nothing on standard output, two lines on standard error and no new files. The cases are rows of
// a table, and a parameterised test takes them one at a time, each in a fresh temporary folder
// with the same three boards. The rows refer to those boards by name, so the table and the files
// written in the test body have to change together. A separate test covers the opposite outcome,
// where help or version is asked for and must arrive on standard output with status 0.
struct UsageCase {
    const char* label;
    std::vector<std::string> args;
    std::string mentions;  // part of the error text
    std::string command;   // whose help the error points to; "" the program's
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of UsageCase. Without it a failing case would be reported as a dump of the struct's bytes
// instead of its label.
void PrintTo(const UsageCase& c, std::ostream* os) { *os << c.label; }

class UsageError : public testing::TestWithParam<UsageCase> {};

TEST_P(UsageError, ExitsTwoWithOneLineAndWhereTheHelpIs) {
    TempDir dir;
    // The boards named in the rows exist, so that a run fails for its arguments and not for a
    // missing file.
    WriteFile(dir.path() / "a.csv", kSimpleBoard);
    WriteFile(dir.path() / "b.csv", kSimpleBoard);
    // Gives the row that passes "folder" together with --jobs a real folder holding a board.
    WriteFile(dir.path() / "folder/c.csv", kSimpleBoard);

    const CliResult result = RunCli(GetParam().args, dir.path());
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.out, "");
    // The error on one line, then the pointer to the help, never the help.
    const std::vector<std::string> lines = Lines(result.err);
    // An assertion that stops the test, because the checks below index both lines and would read
    // past the end of a shorter list.
    ASSERT_EQ(lines.size(), 2u) << result.err;
    EXPECT_TRUE(lines[0].starts_with("brenlow3: ")) << lines[0];
    EXPECT_NE(lines[0].find(GetParam().mentions), std::string::npos) << lines[0];
    // A row without a command expects "Run 'brenlow3 --help' for more"; a row with "solve" expects
    // "Run 'brenlow3 solve --help' for more".
    const std::string help = GetParam().command.empty() ? "brenlow3 --help"
                                                        : "brenlow3 " + GetParam().command + " --help";
    EXPECT_EQ(lines[1], "Run '" + help + "' for more");
    EXPECT_EQ(result.err.find("Usage:"), std::string::npos) << result.err;
    // Nothing was solved or written.
    EXPECT_EQ(FolderEntries(dir.path()), (std::vector<std::string>{"a.csv", "b.csv", "folder"}));
}

// A new rule is covered by adding a row. For ZeroJobs the first line of the error must contain
// "--jobs" and the second must point to the help of solve. Where a value itself is refused, the
// row often quotes it, as in "\" 2\"": the message then has to show the argument with its blank,
// as it was typed and not trimmed.
const std::vector<UsageCase> kUsageCases = {
    {"NoCommand", {}, "subcommand", ""},
    {"UnknownCommand", {"frobnicate"}, "frobnicate", ""},
    {"UnknownProgramOption", {"--frobnicate", "solve", "a.csv"}, "--frobnicate", ""},
    {"UnknownOption", {"solve", "a.csv", "--frobnicate"}, "--frobnicate", "solve"},
    {"SolveWithoutBoard", {"solve"}, "paths", "solve"},
    {"SeveralBoardsWithoutOutputDir", {"solve", "a.csv", "b.csv"}, "--output-dir", "solve"},
    {"JobsWithoutOutputDir", {"solve", "a.csv", "--jobs", "2"}, "--output-dir", "solve"},
    {"ZeroJobs", {"solve", "a.csv", "--output-dir", "out", "--jobs", "0"}, "--jobs", "solve"},
    // A sign before zero: no negative number, and no number of jobs either.
    {"MinusZeroJobs",
     {"solve", "a.csv", "--output-dir", "out", "--jobs", "-0"},
     "\"-0\" is not a whole number",
     "solve"},
    {"JobsNotANumber", {"solve", "a.csv", "--output-dir", "out", "--jobs", "many"}, "--jobs", "solve"},
    {"JobsWithABlank", {"solve", "a.csv", "--output-dir", "out", "--jobs", " 2"}, "\" 2\"", "solve"},
    {"JobsInHex", {"solve", "a.csv", "--output-dir", "out", "--jobs", "0x2"}, "\"0x2\"", "solve"},
    {"JobsEmpty", {"solve", "a.csv", "--output-dir", "out", "--jobs", ""}, "--jobs", "solve"},
    {"TimeLimitWithABlank", {"solve", "a.csv", "--time-limit", " 5"}, "\" 5\"", "solve"},
    {"TimeLimitInHex", {"solve", "a.csv", "--time-limit", "0x1p3"}, "\"0x1p3\"", "solve"},
    {"BoardOutInBatch",
     {"solve", "a.csv", "--output-dir", "out", "--board-out", "x.csv"},
     "--board-out",
     "solve"},
    {"CountsOutInBatch",
     {"solve", "a.csv", "--output-dir", "out", "--counts-out", "x.csv"},
     "--counts-out",
     "solve"},
    {"ShowWithoutBoard", {"show"}, "board", "show"},
    {"ShowTwoBoards", {"show", "a.csv", "b.csv"}, "b.csv", "show"},
    {"ShowBadColour", {"show", "a.csv", "--color", "sometimes"}, "sometimes", "show"},
    {"MinesNegativeWithABlank", {"probabilities", "a.csv", "--mines", " -5"}, "--mines", "probabilities"},
    {"MinesEmpty", {"probabilities", "a.csv", "--mines", ""}, "--mines: the mine total is empty", "probabilities"},
    {"MinesWithTrailingText", {"probabilities", "a.csv", "--mines", "5x"}, "\"5x\"", "probabilities"},
    {"MinesInHex", {"probabilities", "a.csv", "--mines", "0x3"}, "\"0x3\"", "probabilities"},
    {"MinesFraction", {"probabilities", "a.csv", "--mines", "1.5"}, "\"1.5\"", "probabilities"},
    {"MinesBeyondInt64", {"probabilities", "a.csv", "--mines", "99999999999999999999"}, "too large", "probabilities"},
    // The board has 4 cells: a fifth mine cannot be placed, whatever it holds.
    {"MinesBeyondTheBoard",
     {"probabilities", "a.csv", "--mines", "5", "--out", "p.csv"},
     "--mines: the mine total 5 is more than the board's 4 cells",
     "probabilities"},
    {"ProbabilitiesSeveralBoardsWithoutOutputDir", {"probabilities", "a.csv", "b.csv"}, "--output-dir", "probabilities"},
    {"ProbabilitiesFolderAndJobsWithoutOutputDir", {"probabilities", "folder", "--jobs", "2"}, "--output-dir", "probabilities"},
    {"ProbabilitiesZeroJobs", {"probabilities", "a.csv", "--output-dir", "out", "--jobs", "0"}, "--jobs", "probabilities"},
    {"ProbabilitiesOutInBatch", {"probabilities", "a.csv", "--output-dir", "out", "--out", "p.csv"}, "--out", "probabilities"},
    {"ProbabilitiesColourInBatch", {"probabilities", "a.csv", "--output-dir", "out", "--color", "always"}, "--color", "probabilities"},
    {"ProbabilitiesStandardInputInBatch", {"probabilities", "a.csv", "-", "--output-dir", "out"}, "standard input", "probabilities"},
    {"ProbabilitiesEmptyOutputDir", {"probabilities", "a.csv", "--output-dir", ""}, "--output-dir", "probabilities"},
    {"AdviseWithoutBoard", {"advise"}, "board", "advise"},
    {"AdviseTwoBoards", {"advise", "a.csv", "b.csv"}, "b.csv", "advise"},
    {"AdviseNoMoves", {"advise", "a.csv", "--top", "0"}, "--top", "advise"},
    {"AdviseMovesNotANumber", {"advise", "a.csv", "--top", "all"}, "\"all\"", "advise"},
    {"AdviseMinesNegative", {"advise", "a.csv", "--mines", "-1"}, "cannot be negative", "advise"},
    {"AdviseMinesBeyondTheBoard", {"advise", "a.csv", "--mines", "5"},
     "--mines: the mine total 5 is more than the board's 4 cells", "advise"},
    {"AdviseNoTime", {"advise", "a.csv", "--time-limit", "0"}, "--time-limit", "advise"},
    {"AdviseUnknownOption", {"advise", "a.csv", "--out", "x.csv"}, "--out", "advise"},
    // Control bytes in an argument cannot break the line or reach the terminal.
    {"ControlBytesInAnArgument", {"solve", "a.csv", "--frob\n\x1b[2J"}, "--frob\\x0A\\x1B[2J", "solve"},
};

INSTANTIATE_TEST_SUITE_P(Cases, UsageError, testing::ValuesIn(kUsageCases),
                         [](const testing::TestParamInfo<UsageCase>& info) {
                             // The label becomes the last part of the test's name, as in
                             // Cases/UsageError.ExitsTwoWithOneLineAndWhereTheHelpIs/ZeroJobs.
                             // GoogleTest accepts only letters, digits and underscores there and
                             // refuses duplicates, so each new label must be unique and free of
                             // blanks and hyphens.
                             return info.param.label;
                         });

TEST(HelpAndVersion, ExitZeroOnStdout) {
    TempDir dir;
    for (const char* flag : {"--version", "-V"}) {
        SCOPED_TRACE(flag);
        const CliResult version = RunCli({flag}, dir.path());
        EXPECT_EQ(version.exitCode, 0);
        // The expected text is built from the version header, so a new version number needs no
        // change here.
        EXPECT_EQ(version.out, std::string("brenlow3 ") + BRENLOW3_VERSION + "\n");
        EXPECT_EQ(version.err, "");
    }

    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> mentions;
    };
    // Only words that must appear somewhere in the help are listed, which leaves its layout and
    // wording free to change. An option that is renamed in one of these helps has to be renamed
    // here too.
    const std::vector<Case> cases = {
        {{"--help"}, {"solve", "show", "man brenlow3"}},
        {{"solve", "--help"},
         {"--output-dir", "--jobs", "--board-out", "--counts-out", "--validate", "--json"}},
        {{"show", "--help"}, {"--color"}},
    };
    for (const auto& c : cases) {
        // Names the arguments in a failure's report, since all the cases share the checks below.
        SCOPED_TRACE(testing::PrintToString(c.args));
        const CliResult help = RunCli(c.args, dir.path());
        EXPECT_EQ(help.exitCode, 0);
        EXPECT_EQ(help.err, "");
        for (const auto& word : c.mentions)
            EXPECT_NE(help.out.find(word), std::string::npos) << word;
    }
}

}  // namespace
}  // namespace brenlow3_cli_tests

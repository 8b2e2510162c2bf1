// Usage errors (exit 2, the usage on stderr), help and version.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "brenlow3/version.hpp"
#include "cli_fixture.hpp"

namespace brenlow3_cli_tests {
namespace {

struct UsageCase {
    const char* label;
    std::vector<std::string> args;
    std::string mentions;  // part of the error text
};

void PrintTo(const UsageCase& c, std::ostream* os) { *os << c.label; }

class UsageError : public testing::TestWithParam<UsageCase> {};

TEST_P(UsageError, ExitsTwoWithTheUsageOnStderr) {
    TempDir dir;
    WriteFile(dir.path() / "a.csv", kSimpleBoard);
    WriteFile(dir.path() / "b.csv", kSimpleBoard);
    WriteFile(dir.path() / "folder/c.csv", kSimpleBoard);

    const CliResult result = RunCli(GetParam().args, dir.path());
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err.find("Usage:"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find(GetParam().mentions), std::string::npos) << result.err;
    // Nothing was solved.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "outboard.csv"));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "out"));
}

const std::vector<UsageCase> kUsageCases = {
    {"NoCommand", {}, "subcommand"},
    {"UnknownCommand", {"frobnicate"}, "frobnicate"},
    {"UnknownOption", {"solve", "a.csv", "--frobnicate"}, "--frobnicate"},
    {"SolveWithoutBoard", {"solve"}, "paths"},
    {"SeveralBoardsWithoutOutputDir", {"solve", "a.csv", "b.csv"}, "--output-dir"},
    {"JobsWithoutOutputDir", {"solve", "a.csv", "--jobs", "2"}, "--output-dir"},
    {"ZeroJobs", {"solve", "a.csv", "--output-dir", "out", "--jobs", "0"}, "--jobs"},
    {"JobsNotANumber", {"solve", "a.csv", "--output-dir", "out", "--jobs", "many"}, "--jobs"},
    {"BoardOutInBatch",
     {"solve", "a.csv", "--output-dir", "out", "--board-out", "x.csv"},
     "--board-out"},
    {"CountsOutInBatch",
     {"solve", "a.csv", "--output-dir", "out", "--counts-out", "x.csv"},
     "--counts-out"},
    {"ShowWithoutBoard", {"show"}, "board"},
    {"ShowTwoBoards", {"show", "a.csv", "b.csv"}, "b.csv"},
    {"ShowBadColour", {"show", "a.csv", "--color", "sometimes"}, "sometimes"},
};

INSTANTIATE_TEST_SUITE_P(Cases, UsageError, testing::ValuesIn(kUsageCases),
                         [](const testing::TestParamInfo<UsageCase>& info) {
                             return info.param.label;
                         });

TEST(HelpAndVersion, ExitZeroOnStdout) {
    TempDir dir;
    const CliResult version = RunCli({"--version"}, dir.path());
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, std::string("brenlow3 ") + BRENLOW3_VERSION + "\n");
    EXPECT_EQ(version.err, "");

    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> mentions;
    };
    const std::vector<Case> cases = {
        {{"--help"}, {"solve", "show"}},
        {{"solve", "--help"},
         {"--output-dir", "--jobs", "--board-out", "--counts-out", "--validate", "--json"}},
        {{"show", "--help"}, {"--color"}},
    };
    for (const auto& c : cases) {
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

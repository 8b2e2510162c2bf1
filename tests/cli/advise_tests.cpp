// "brenlow3 advise BOARD": the JSON object (the library's own text, its keys
// in order), the text that names cells from 1, standard input, boards
// without a placement, and failures.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "brenlow3/advice.hpp"
#include "brenlow3/board.hpp"
#include "brenlow3/board_file.hpp"
#include "cli_fixture.hpp"

namespace brenlow3_cli_tests {
namespace {

// One mine between the two cells of the middle column that nothing can tell
// apart; the right column safe. A 3 that no placement can give.
const std::string kPairBoard = "1,?,?\r\n1,?,?\r\n";
// The 3 has just two neighbours, so at most two mines can touch it.
const std::string kImpossibleBoard = "?,3,?\r\n";

// Gives every test a fresh folder with both boards in it. The program runs with that folder as its
// working folder, so the tests can pass bare file names.
class Advise : public testing::Test {
protected:
    void SetUp() override {
        WriteFile(dir_.path() / "pair.csv", kPairBoard);
        WriteFile(dir_.path() / "impossible.csv", kImpossibleBoard);
    }
    TempDir dir_;
};

// Compares the output byte for byte with the library's text for the same board and options. The
// keys are then checked on their own, because a change in the library's text would alter both
// sides of that comparison alike.
TEST_F(Advise, JsonIsTheLibrarysAdviceWithItsKeysInOrder) {
    const struct {
        std::vector<std::string> args;
        // Empty where the arguments carry no --mines.
        std::optional<std::int64_t> mines;
        // Two of the cases pass no --top and still expect 5, so they also pin the program's
        // default.
        std::int32_t top;
    } cases[] = {
        {{"advise", "pair.csv", "--json", "--mines", "1"}, 1, 5},
        {{"advise", "pair.csv", "--json", "--top", "2"}, std::nullopt, 2},
        {{"advise", "impossible.csv", "--json"}, std::nullopt, 5},
    };
    for (const auto& c : cases) {
        const CliResult result = RunCli(c.args, dir_.path());
        ASSERT_EQ(result.exitCode, 0) << result.err;
        brenlow3::AdviceOptions options;
        options.MineTotal = c.mines;
        options.Top = c.top;
        // The test itself does not run in dir_, so it reads the board by its full path, while the
        // JSON has to carry the name as given in the arguments.
        const brenlow3::Board board = brenlow3::ReadBoardFile((dir_.path() / c.args[1]).string());
        EXPECT_EQ(result.out, brenlow3::AdviceJson(brenlow3::Advise(board, options), c.args[1]) + "\n");
        // ordered_json keeps the keys as they stand in the text; plain nlohmann::json would sort
        // them and hide a wrong order.
        const auto json = nlohmann::ordered_json::parse(result.out);
        std::vector<std::string> keys;
        for (const auto& item : json.items()) keys.push_back(item.key());
        const std::vector<std::string> consistent{"file", "consistent", "mines", "best", "moves",
                                                  "safe", "mines_certain", "dead", "fifty_fifty"};
        const std::vector<std::string> inconsistent{"file", "consistent", "reason", "conflict", "mines", "best",
                                                    "moves", "safe", "mines_certain", "dead", "fifty_fifty"};
        EXPECT_EQ(keys, json["consistent"].get<bool>() ? consistent : inconsistent) << result.out;
        if (json["best"].is_object()) {
            std::vector<std::string> moveKeys;
            for (const auto& item : json["best"].items()) moveKeys.push_back(item.key());
            EXPECT_EQ(moveKeys, (std::vector<std::string>{"cell", "safety", "progress", "win_chance", "exact"}));
            EXPECT_EQ(json["best"], json["moves"][0]);
        }
    }
}

TEST_F(Advise, TextNamesCellsFromOne) {
    // The 1s put one mine in the two middle cells, so 1,2 is safe at 0.500 and the win hangs on
    // that same toss. There are four unknown cells: --top 3 drops 2,2 from the moves, but not from
    // the lists below them.
    const CliResult result = RunCli({"advise", "pair.csv", "--mines", "1", "--top", "3"}, dir_.path());
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out,
              "mine total: 1\n"
              "best: 1,3  safe 1.000  progress 0.000  win 0.500 (exact)\n"
              "moves:\n"
              "  1,3  safe 1.000  progress 0.000  win 0.500 (exact)\n"
              "  2,3  safe 1.000  progress 0.000  win 0.500 (exact)\n"
              "  1,2  safe 0.500  progress 0.000  win 0.500 (exact)\n"
              "safe: 1,3 2,3\n"
              "mines certain: none\n"
              "dead: 1,2 1,3 2,2 2,3\n"
              "fifty-fifty: 1,2+2,2\n");
}

TEST_F(Advise, SaysWhenTheTotalIsMissing) {
    const CliResult result = RunCli({"advise", "pair.csv"}, dir_.path());
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(result.out.starts_with("mine total: not given;")) << result.out;
    // Without a total, a dash stands where the win chance would be.
    EXPECT_NE(result.out.find("win -"), std::string::npos) << result.out;
}

TEST_F(Advise, BoardWithoutPlacementIsAResult) {
    const CliResult result = RunCli({"advise", "impossible.csv"}, dir_.path());
    // Exit code 0 sets this apart from a board that cannot be read, which gives 1.
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(result.out.starts_with("no consistent placement: ")) << result.out;
    // The conflict is the cell of the 3: row 1, column 2, counted from 1.
    EXPECT_NE(result.out.find("conflict: 1,2"), std::string::npos) << result.out;
}

TEST_F(Advise, ReadsStandardInput) {
    const CliResult result = RunCliWithInput({"advise", "-", "--json", "--mines", "1"}, dir_.path(), kPairBoard);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const auto json = nlohmann::json::parse(result.out);
    EXPECT_EQ(json["file"], "-");
    // The JSON counts cells from 0, so [0,2] is the cell that the text output calls 1,3.
    EXPECT_EQ(json["best"]["cell"], nlohmann::json::parse("[0,2]"));
}

TEST_F(Advise, FailuresExitOneNamingTheBoard) {
    // Twenty unknown cells without a single number. The second case relies on the advice for this
    // board taking longer than its limit of 0.05 s.
    WriteFile(dir_.path() / "open.csv", "?,?,?,?,?\r\n?,?,?,?,?\r\n?,?,?,?,?\r\n?,?,?,?,?\r\n");
    const struct {
        std::vector<std::string> args;
        std::string says;
    } cases[] = {
        {{"advise", "missing.csv"}, "missing.csv"},
        {{"advise", "open.csv", "--mines", "10", "--time-limit", "0.05"},
         "open.csv: the run was cancelled: its time limit of 0.05 s was up"},
    };
    for (const auto& c : cases) {
        const CliResult result = RunCli(c.args, dir_.path());
        EXPECT_EQ(result.exitCode, 1) << c.args[1];
        EXPECT_EQ(result.out, "");
        // The text may stand anywhere in stderr, so wording around it is free to change.
        EXPECT_NE(result.err.find(c.says), std::string::npos) << result.err;
    }
}

}  // namespace
}  // namespace brenlow3_cli_tests

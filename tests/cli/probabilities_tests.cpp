// "brenlow3 probabilities BOARD": the JSON object, the board file of
// probabilities and the printed board, each held against what the
// probability engine itself gives; boards without a placement; failures.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "brenlow3/board.hpp"
#include "brenlow3/board_file.hpp"
#include "brenlow3/probability.hpp"
#include "cli_fixture.hpp"
#include "hard_boards.hpp"

namespace fs = std::filesystem;

namespace brenlow3_cli_tests {
namespace {

// A frontier whose three groups have 1/5, 2/5 and 3/5 (no total), three
// cells that the 1 beside the mine makes safe, a cell beside no number, odd
// texts that keep their bytes ("2.5" reads 2, "abc" 0), and a short line
// that the board pads with blanks.
const std::string kBoard = "1,?,?,?,?,?\r\n?,?,M,1,N,N\r\n2.5,?\r\n?,,,abc\r\n";
// A 4 in a corner: no placement at all.
const std::string kImpossibleBoard = "4,?\r\n?,?\r\n";

// gtest builds a new fixture object for each test, so a test starts with its own folder holding
// these two boards, and a file written by one test cannot show up in the folder listing of
// another. The tests run the program on a board by relative name and then ask the engine about the
// same file, so the expected values come from the library and not from the program's own output.
class Probabilities : public testing::Test {
protected:
    void SetUp() override {
        WriteFile(dir_.path() / "board.csv", kBoard);
        WriteFile(dir_.path() / "impossible.csv", kImpossibleBoard);
    }
    // An empty `total` leaves the mine total unset, which is not the same as a total of 0. The
    // name is joined to the test folder because the engine runs in the test's own process, while
    // the program gets the bare name together with the folder.
    brenlow3::MineProbabilities Expected(const std::string& name, std::optional<std::int64_t> total = {}) const {
        brenlow3::ProbabilityOptions options;
        options.MineTotal = total;
        return brenlow3::ComputeMineProbabilities((dir_.path() / name).string(), options);
    }
    brenlow3::Board Read(const std::string& name) const { return brenlow3::ReadBoardFile((dir_.path() / name).string()); }

    TempDir dir_;
};

// Positions become [row, column] pairs counted from 0. Starting from an explicit array matters for
// an empty list: a default json value is null and would not equal the [] that the program writes.
nlohmann::json Cells(const std::vector<brenlow3::CellPosition>& cells) {
    nlohmann::json out = nlohmann::json::array();
    for (const auto& c : cells) out.push_back({c.Row, c.Column});
    return out;
}

// Runs once without a mine total and once with 4, since the total changes the weights: the cell
// beside no number goes from 1/2 to 4/5, while the three safe cells stay safe.
TEST_F(Probabilities, JsonHoldsTheEnginesResult) {
    for (const std::optional<std::int64_t> total : {std::optional<std::int64_t>{}, std::optional<std::int64_t>{4}}) {
        SCOPED_TRACE(total ? "mine total " + std::to_string(*total) : std::string("no mine total"));
        std::vector<std::string> args{"probabilities", "board.csv", "--json"};
        if (total) {
            args.push_back("--mines");
            args.push_back(std::to_string(*total));
        }
        const CliResult result = RunCli(args, dir_.path());
        ASSERT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(result.err, "");
        const std::vector<nlohmann::json> objects = JsonLines(result.out);
        ASSERT_EQ(objects.size(), 1U) << result.out;
        const nlohmann::json& object = objects[0];
        const brenlow3::MineProbabilities expected = Expected("board.csv", total);
        // A board without a placement has a different object, with a conflict and a reason, so the
        // key list below holds just for a consistent one.
        ASSERT_TRUE(expected.Consistent());

        std::vector<std::string> keys;  // in the order written
        // nlohmann::json sorts its keys, so the written order can be seen only through
        // ordered_json. Parsing the whole output works because it was just shown to hold a single
        // object.
        const nlohmann::ordered_json ordered = nlohmann::ordered_json::parse(result.out);
        for (const auto& item : ordered.items()) keys.push_back(item.key());
        EXPECT_EQ(keys, (std::vector<std::string>{"file", "consistent", "placements", "probabilities", "safe", "mines"}));
        EXPECT_EQ(object["file"], "board.csv");
        EXPECT_EQ(object["consistent"], true);
        EXPECT_EQ(object["placements"], expected.Placements().get_str());  // a decimal text, exact
        // The sizes are asserted, not merely expected, because the loops below index by the
        // engine's rows and columns and must not run past a shorter array.
        ASSERT_EQ(object["probabilities"].size(), static_cast<std::size_t>(expected.Rows()));
        for (std::int32_t y = 0; y < expected.Rows(); ++y) {
            const nlohmann::json& row = object["probabilities"][static_cast<std::size_t>(y)];
            ASSERT_EQ(row.size(), static_cast<std::size_t>(expected.Columns()));
            for (std::int32_t x = 0; x < expected.Columns(); ++x) {
                const nlohmann::json& cell = row[static_cast<std::size_t>(x)];
                if (expected.IsUnknown(y, x)) {
                    // get<double>() throws on a value that is not a number, so the type is
                    // asserted first.
                    ASSERT_TRUE(cell.is_number()) << cell;
                    // The comparison is exact, without a tolerance: the JSON number must carry
                    // enough digits to read back as the very same double.
                    EXPECT_EQ(cell.get<double>(), expected.Probability(y, x)) << "cell " << y << "," << x;
                } else {
                    // Null marks a cell that is not unknown, such as a number, the "M" or a padded
                    // blank. It must not be written as 0, which would read as a safe cell.
                    EXPECT_TRUE(cell.is_null()) << cell;
                }
            }
        }
        EXPECT_EQ(object["safe"], Cells(expected.SafeCells()));
        EXPECT_EQ(object["mines"], Cells(expected.MineCells()));
        // Two empty lists would also compare equal above; this makes sure that the board really
        // exercises the list of safe cells.
        EXPECT_FALSE(object["safe"].empty());
    }
}

// The expected bytes are built in two ways: from the engine and the board's own cell texts, then
// as literal lines worked out by hand. The first catches a difference from the engine, the second
// a mistake that both sides would share.
TEST_F(Probabilities, OutWritesTheBoardWithEveryUnknownCellsProbability) {
    // The target exists beforehand, so the byte comparison also proves that old content is
    // replaced and not appended to.
    WriteFile(dir_.path() / "probs.csv", "an older file\r\n");
    const CliResult result = RunCli({"probabilities", "board.csv", "--out", "probs.csv", "--mines", "4"}, dir_.path());
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "");  // --out alone prints nothing

    const brenlow3::MineProbabilities expected = Expected("board.csv", 4);
    const brenlow3::Board board = Read("board.csv");
    std::string bytes;
    // The bounds are inclusive: SizeOfY() and SizeOfX() serve here as the last index, not as a
    // count. With `<` the last row and column would be missing from the expected bytes.
    for (std::int32_t y = 0; y <= board.SizeOfY(); ++y) {
        for (std::int32_t x = 0; x <= board.SizeOfX(); ++x) {
            if (x > 0) bytes += ',';
            bytes += expected.IsUnknown(y, x) ? expected.Decimal(y, x, 6) : board.Value(y, x);
        }
        bytes += "\r\n";
    }
    EXPECT_EQ(ReadFile(dir_.path() / "probs.csv"), bytes);
    // Six digits after the point; every other cell byte for byte.
    // With 4 mines: 1 of 5 placements puts 3 mines on the frontier, 4 of 5 put
    // 2 there and 1 on the cell beside no number.
    const std::vector<std::string> lines = Lines(ReadFile(dir_.path() / "probs.csv"));
    // Lines splits at the line feed and leaves the carriage return, hence the "\r" at the end of
    // the literals below.
    ASSERT_EQ(lines.size(), 4U);
    EXPECT_EQ(lines[0], "1,0.200000,0.000000,0.000000,0.000000,0.800000\r");
    EXPECT_EQ(lines[1], "0.400000,0.400000,M,1,N,N\r");
    // The input line has two cells and the board is six wide, so four blanks are added, giving
    // five commas in all.
    EXPECT_EQ(lines[2], "2.5,0.600000,,,,\r");
    EXPECT_EQ(lines[3], "0.600000,,,abc,,\r");
    // The full listing also shows that no temporary file is left beside the output.
    EXPECT_EQ(FolderEntries(dir_.path()), (std::vector<std::string>{"board.csv", "impossible.csv", "probs.csv"}));
}

TEST_F(Probabilities, PrintsTheBoardWithProbabilitiesColouredOnATerminal) {
    const CliResult piped = RunCli({"probabilities", "board.csv"}, dir_.path());
    ASSERT_EQ(piped.exitCode, 0) << piped.err;
    EXPECT_EQ(piped.out.find('\x1b'), std::string::npos);
    const std::vector<std::string> lines = Lines(piped.out);
    const brenlow3::MineProbabilities expected = Expected("board.csv");
    // Four board rows are followed by two summary lines, so the placements are at index 4 and the
    // certain cells at index 5.
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(expected.Rows()) + 2) << piped.out;
    // The three safe cells are those above the 1 whose mine is already marked. The marked "M"
    // itself is not counted as a certain mine, hence 0.
    EXPECT_EQ(lines[5], "certain: 3 safe, 0 mines");
    // Three digits here, against six in the file. The last cell touches no number, and without a
    // total it is a mine in half of the placements.
    EXPECT_EQ(Words(lines[0]), (std::vector<std::string>{"1", "0.200", "0.000", "0.000", "0.000", "0.500"}));
    EXPECT_EQ(Words(lines[1]), (std::vector<std::string>{"0.400", "0.400", "M", "1", "N", "N"}));
    // Blank cells are printed as ".", so that splitting a line at its blanks still gives one word
    // for each column.
    EXPECT_EQ(Words(lines[3]), (std::vector<std::string>{"0.600", ".", ".", "abc", ".", "."}));
    EXPECT_EQ(lines[4], "placements: " + expected.Placements().get_str());

    const CliResult terminal = RunCliOnTerminal({"probabilities", "board.csv"}, dir_.path());
    ASSERT_EQ(terminal.exitCode, 0) << terminal.err;
    EXPECT_NE(terminal.out.find("\x1b["), std::string::npos);
    // An explicit "never" must win over the terminal, and the result must equal the piped output
    // byte for byte, so colour is the only thing the terminal changes.
    const CliResult plain = RunCliOnTerminal({"probabilities", "board.csv", "--color", "never"}, dir_.path());
    EXPECT_EQ(plain.out, piped.out);
}

// A contradictory board is a valid answer, so the exit status stays 0 in the JSON, file and
// printed forms. The corner 4 has just three neighbours on a 2 by 2 board and can never be met.
TEST_F(Probabilities, BoardsWithoutPlacementAreReportedNotFailed) {
    const CliResult json = RunCli({"probabilities", "impossible.csv", "--json"}, dir_.path());
    ASSERT_EQ(json.exitCode, 0) << json.err;
    const nlohmann::json object = JsonLines(json.out).at(0);
    EXPECT_EQ(object["consistent"], false);
    // The conflict counts from 0 and the reason text from 1: [0,0] and "1,1" are the same cell.
    EXPECT_EQ(object["conflict"], nlohmann::json::parse("[[0,0]]"));
    EXPECT_EQ(object["reason"], "no placement satisfies the number at 1,1");
    EXPECT_EQ(object["placements"], "0");
    // Here null also stands for the unknown cells, because without a placement they have no
    // probability.
    EXPECT_EQ(object["probabilities"], nlohmann::json::parse("[[null,null],[null,null]]"));
    EXPECT_EQ(object["safe"], nlohmann::json::array());
    EXPECT_EQ(object["mines"], nlohmann::json::array());

    // A mine total beyond the "M" and "?" cells (but within the board's 24
    // cells): no cell to blame.
    const CliResult total = RunCli({"probabilities", "board.csv", "--mines", "20", "--json"}, dir_.path());
    // 20 is within the 24 cells and so passes as an argument, but one marked mine and nine unknown
    // cells hold at most 10.
    ASSERT_EQ(total.exitCode, 0) << total.err;
    const nlohmann::json totalObject = JsonLines(total.out).at(0);
    EXPECT_EQ(totalObject["consistent"], false);
    EXPECT_EQ(totalObject["conflict"], nlohmann::json::array());
    EXPECT_EQ(totalObject["reason"], "the mine total 20 is more than the 1 marked mines and 9 unknown cells together");
    // As many mines as the board has cells is still a result, not a usage error.
    const CliResult full = RunCli({"probabilities", "board.csv", "--mines", "24", "--json"}, dir_.path());
    ASSERT_EQ(full.exitCode, 0) << full.err;
    EXPECT_EQ(JsonLines(full.out).at(0)["consistent"], false);

    // The printed board keeps its "?" and says why; so does the file.
    const CliResult text = RunCli({"probabilities", "impossible.csv", "--out", "probs.csv"}, dir_.path());
    // With --out a consistent board prints nothing, but here the reason still goes to standard
    // output, so that the unchanged file is explained.
    ASSERT_EQ(text.exitCode, 0) << text.err;
    EXPECT_EQ(text.out, "no consistent placement: no placement satisfies the number at 1,1\n");
    EXPECT_EQ(ReadFile(dir_.path() / "probs.csv"), kImpossibleBoard);
    const CliResult printed = RunCli({"probabilities", "impossible.csv"}, dir_.path());
    EXPECT_EQ(Lines(printed.out).back(), "no consistent placement: no placement satisfies the number at 1,1");
    EXPECT_EQ(Words(Lines(printed.out)[0]), (std::vector<std::string>{"4", "?"}));
}

// A total with leading zeros is decimal ("010" is ten, not an octal eight).
TEST_F(Probabilities, MineTotalWithLeadingZerosIsDecimal) {
    // "004" means 4 in either base, so it checks just that the zeros are accepted; "010" is the
    // pair that tells decimal from octal.
    for (const auto& [padded, plain] : {std::pair{"004", "4"}, std::pair{"010", "10"}}) {
        SCOPED_TRACE(padded);
        const CliResult a = RunCli({"probabilities", "board.csv", "--mines", padded, "--json"}, dir_.path());
        const CliResult b = RunCli({"probabilities", "board.csv", "--mines", plain, "--json"}, dir_.path());
        ASSERT_EQ(a.exitCode, 0) << a.err;
        EXPECT_EQ(a.out, b.out);
    }
}

// `name` becomes part of the gtest test name, so it must be unique and made of letters and digits.
// `errPart` need only occur somewhere in the error output.
struct FailureCase {
    const char* name;
    std::vector<std::string> args;
    int exitCode;
    const char* errPart;
};

// gtest finds this by argument-dependent lookup, so it must stay in the namespace of FailureCase.
// Without it a failing case would be shown as raw bytes.
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

// Not derived from Probabilities, whose SetUp would add impossible.csv and upset the exact folder
// listing.
class ProbabilitiesFailures : public testing::TestWithParam<FailureCase> {};

// All four boards are written for each case, so one listing fits them all. It also proves that a
// failed run leaves no p.csv behind, not even a partial one, and that the missing output folder is
// not created.
TEST_P(ProbabilitiesFailures, ExitWithTheirStatus) {
    TempDir dir;
    WriteFile(dir.path() / "board.csv", kBoard);
    WriteFile(dir.path() / "overflow.csv", kOverflowBoard);
    WriteFile(dir.path() / "wide.csv", brenlow3_probability_tests::StripedBoard(35));
    WriteFile(dir.path() / "slow.csv", brenlow3_probability_tests::RandomlyOpenedBoard(60, 0.15, 0.40, 1));
    const CliResult result = RunCli(GetParam().args, dir.path());
    EXPECT_EQ(result.exitCode, GetParam().exitCode) << result.err;
    EXPECT_NE(result.err.find(GetParam().errPart), std::string::npos) << result.err;
    // Holds for the --json case too: the error goes to stderr alone, and no object is started on
    // standard output.
    EXPECT_EQ(result.out, "");
    // Nothing was written beside the inputs.
    EXPECT_EQ(FolderEntries(dir.path()),
              (std::vector<std::string>{"board.csv", "overflow.csv", "slow.csv", "wide.csv"}));
}

// Status 2 is for arguments refused as such, and 1 for a run that fails on its board, output or
// limits. The too wide board lists six numbers and counts the other 589, so 595 in one part. "1K"
// is reported as 1024 bytes, and 99999999999G is about 10^20 bytes, beyond the 1.8 * 10^19 of an
// unsigned 64-bit number, so it must be refused rather than wrap round to a small budget.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProbabilitiesFailures,
    testing::Values(
        FailureCase{"MissingBoard", {"probabilities", "missing.csv"}, 1, "missing.csv"},
        FailureCase{"Overflow", {"probabilities", "overflow.csv", "--out", "p.csv"}, 1,
                    "overflow.csv: cell 1,1: \"40000\" does not fit a 16-bit number"},
        FailureCase{"UnwritableOut", {"probabilities", "board.csv", "--out", "no/such/folder/p.csv"}, 1,
                    "cannot write the output file"},
        FailureCase{"NegativeTotal", {"probabilities", "board.csv", "--mines", "-1"}, 2, "cannot be negative"},
        FailureCase{"NoBoard", {"probabilities"}, 2, "board is required"},
        FailureCase{"BadColour", {"probabilities", "board.csv", "--color", "pink"}, 2, "--color"},
        FailureCase{"TooWide", {"probabilities", "wide.csv", "--out", "p.csv"}, 1,
                    "brenlow3: wide.csv: the numbers at 2,1 2,2 2,3 2,4 2,5 2,6 and 589 more form a part too wide "
                    "to count exactly"},
        FailureCase{"TimeLimit", {"probabilities", "slow.csv", "--time-limit", "0.2", "--out", "p.csv"}, 1,
                    "brenlow3: slow.csv: the run was cancelled: its time limit of 0.2 s was up\n"},
        FailureCase{"MaxMemory", {"probabilities", "slow.csv", "--max-memory", "1K", "--json"}, 1,
                    "brenlow3: slow.csv: the count needs more than its memory budget of 1024 bytes\n"},
        FailureCase{"ZeroTimeLimit", {"probabilities", "board.csv", "--time-limit", "0"}, 2, "--time-limit"},
        FailureCase{"NanTimeLimit", {"probabilities", "board.csv", "--time-limit", "nan"}, 2, "--time-limit"},
        FailureCase{"ZeroMaxMemory", {"probabilities", "board.csv", "--max-memory", "0"}, 2, "--max-memory"},
        FailureCase{"BadSuffix", {"probabilities", "board.csv", "--max-memory", "5x"}, 2, "--max-memory"},
        FailureCase{"NegativeMaxMemory", {"probabilities", "board.csv", "--max-memory", "-5"}, 2, "--max-memory"},
        FailureCase{"HugeMaxMemory", {"probabilities", "board.csv", "--max-memory", "99999999999G"}, 2,
                    "--max-memory"}),
    [](const testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace brenlow3_cli_tests

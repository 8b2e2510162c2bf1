// "brenlow3 probabilities PATH... --output-dir DIR": each board's file of
// probabilities against the single run's, the report (table and JSON lines)
// against the engine, failing boards, and the same result for any number of
// jobs.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "brenlow3/probability.hpp"
#include "cli_fixture.hpp"

namespace fs = std::filesystem;

namespace brenlow3_cli_tests {
namespace {

// A frontier with odd texts and a short line; a 2 among eight unknowns; a 4
// in a corner, which no placement satisfies.
const std::string kFrontier = "1,?,?,?,?,?\r\n?,?,M,1,N,N\r\n2.5,?\r\n?,,,abc\r\n";
const std::string kRing = "?,?,?\r\n?,2,?\r\n?,?,?\r\n";
const std::string kImpossible = "4,?\r\n?,?\r\n";

struct BatchInput {
    std::string path;    // relative to the test folder
    std::string board;
    std::string output;  // its file in "out", as the batch names it
};

// The blank-separated words of every line.
std::vector<std::vector<std::string>> Words(const std::string& text) {
    std::vector<std::vector<std::string>> rows;
    for (const auto& line : Lines(text)) {
        std::istringstream words(line);
        auto& row = rows.emplace_back();
        for (std::string word; words >> word;) row.push_back(word);
    }
    return rows;
}

nlohmann::json Cells(const std::vector<brenlow3::CellPosition>& cells) {
    nlohmann::json out = nlohmann::json::array();
    for (const auto& c : cells) out.push_back({c.Row, c.Column});
    return out;
}

class ProbabilitiesBatch : public testing::Test {
protected:
    void SetUp() override {
        for (const auto& input : inputs_) WriteFile(dir_.path() / input.path, input.board);
        WriteFile(dir_.path() / "in/sub/deep.csv", kRing);  // not part of "in"
    }

    CliResult Run(std::vector<std::string> extra, const std::string& outputDir = "out") const {
        std::vector<std::string> args{"probabilities", "in", "other/ring.csv", "--output-dir", outputDir};
        args.insert(args.end(), extra.begin(), extra.end());
        return RunCli(args, dir_.path());
    }

    // The file a single run writes for `path` with `--out`.
    std::string SingleRunFile(const std::string& path, const std::vector<std::string>& extra) const {
        std::vector<std::string> args{"probabilities", path, "--out", "single.csv"};
        args.insert(args.end(), extra.begin(), extra.end());
        const CliResult result = RunCli(args, dir_.path());
        EXPECT_EQ(result.exitCode, 0) << result.err;
        const std::string bytes = ReadFile(dir_.path() / "single.csv");
        fs::remove(dir_.path() / "single.csv");
        return bytes;
    }

    // In the batch's order: by lower-cased file name, then by path.
    const std::vector<BatchInput> inputs_ = {
        {"in/Frontier.csv", kFrontier, "Frontier.csv.probabilities.csv"},
        {"in/impossible.csv", kImpossible, "impossible.csv.probabilities.csv"},
        {"in/ring.csv", kRing, "ring.csv.probabilities.csv"},
        {"other/ring.csv", kRing, "ring.csv.2.probabilities.csv"},
    };
    TempDir dir_;
};

TEST_F(ProbabilitiesBatch, EveryBoardGetsTheSingleRunsFile) {
    for (const std::vector<std::string>& extra : {std::vector<std::string>{}, std::vector<std::string>{"--mines", "3"}}) {
        SCOPED_TRACE(extra.empty() ? "no mine total" : "mine total 3");
        fs::remove_all(dir_.path() / "out");
        const CliResult result = Run(extra);
        ASSERT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(result.err, "");
        std::vector<std::string> names;
        for (const auto& input : inputs_) {
            names.push_back(input.output);
            EXPECT_EQ(ReadFile(dir_.path() / "out" / input.output), SingleRunFile(input.path, extra)) << input.path;
        }
        std::sort(names.begin(), names.end());
        EXPECT_EQ(FolderEntries(dir_.path() / "out"), names);
    }
}

TEST_F(ProbabilitiesBatch, TableAndJsonLinesHoldTheEnginesResults) {
    const CliResult table = Run({"--mines", "3"});
    ASSERT_EQ(table.exitCode, 0) << table.err;
    const CliResult json = Run({"--mines", "3", "--json"}, "out-json");
    ASSERT_EQ(json.exitCode, 0) << json.err;

    const std::vector<std::string> lines = Lines(table.out);
    ASSERT_EQ(lines.size(), inputs_.size() + 1) << table.out;
    EXPECT_EQ(lines[0].substr(0, 5), "Board");
    const std::vector<nlohmann::json> objects = JsonLines(json.out);
    ASSERT_EQ(objects.size(), inputs_.size()) << json.out;

    for (std::size_t i = 0; i < inputs_.size(); ++i) {
        SCOPED_TRACE(inputs_[i].path);
        brenlow3::ProbabilityOptions options;
        options.MineTotal = 3;
        const brenlow3::MineProbabilities expected =
            brenlow3::ComputeMineProbabilities((dir_.path() / inputs_[i].path).string(), options);
        const nlohmann::json& object = objects[i];
        EXPECT_EQ(object["file"], inputs_[i].path);
        EXPECT_EQ(object["output"], (fs::path("out-json") / inputs_[i].output).string());
        EXPECT_EQ(object["consistent"], expected.Consistent());
        EXPECT_EQ(object["placements"], expected.Placements().get_str());
        EXPECT_FALSE(object.contains("probabilities"));  // they are in the file
        std::vector<std::string> keys;  // in the order written
        const nlohmann::ordered_json ordered = nlohmann::ordered_json::parse(Lines(json.out)[i]);
        for (const auto& item : ordered.items()) keys.push_back(item.key());
        // The table: name (the path where two files share it), safe, mines,
        // placements, and for a board without a placement, why.
        const std::string shown = inputs_[i].path.ends_with("ring.csv") ? inputs_[i].path
                                                                        : fs::path(inputs_[i].path).filename().string();
        std::string row = lines[i + 1];
        EXPECT_EQ(row.substr(0, shown.size()), shown) << row;
        if (expected.Consistent()) {
            EXPECT_EQ(keys, (std::vector<std::string>{"file", "output", "consistent", "placements", "safe", "mines"}));
            EXPECT_EQ(object["safe"], Cells(expected.SafeCells()));
            EXPECT_EQ(object["mines"], Cells(expected.MineCells()));
            EXPECT_NE(row.find(" " + std::to_string(expected.SafeCells().size()) + "  "), std::string::npos) << row;
            EXPECT_TRUE(row.ends_with("  " + expected.Placements().get_str())) << row;
        } else {
            EXPECT_EQ(keys, (std::vector<std::string>{"file", "output", "consistent", "conflict", "reason",
                                                      "placements", "safe", "mines"}));
            EXPECT_EQ(object["conflict"], Cells(expected.Conflict()));
            EXPECT_EQ(object["reason"], expected.Reason());
            EXPECT_TRUE(row.ends_with("  0  no consistent placement: " + expected.Reason())) << row;
        }
    }
}

// A board that fails is a failed line, its output is not written, and the
// batch goes on; the batch then exits 1 and names each failure on stderr.
TEST_F(ProbabilitiesBatch, FailingBoardsAreLinesAndTheBatchGoesOn) {
    WriteFile(dir_.path() / "in/big.csv", "40000,?\r\n?,?\r\n");
    WriteFile(dir_.path() / "small/tiny.csv", "1,?\r\n");  // 2 cells: a total of 3 cannot be met
    for (const bool json : {false, true}) {
        SCOPED_TRACE(json ? "json" : "table");
        const std::string out = json ? "out-json" : "out";
        std::vector<std::string> args{"probabilities", "in", "missing.csv", "small/tiny.csv",
                                      "--output-dir", out, "--mines", "3"};
        if (json) args.push_back("--json");
        const CliResult result = RunCli(args, dir_.path());
        EXPECT_EQ(result.exitCode, 1);
        const std::vector<std::string> errors = Lines(result.err);
        ASSERT_EQ(errors.size(), 3u) << result.err;
        EXPECT_EQ(errors[0].rfind("brenlow3: in/big.csv: cell 1,1: \"40000\" does not fit", 0), 0u) << errors[0];
        EXPECT_EQ(errors[1].rfind("brenlow3: missing.csv: ", 0), 0u) << errors[1];
        EXPECT_EQ(errors[2], "brenlow3: small/tiny.csv: --mines: the mine total 3 is more than the board's 2 cells");
        // Sorted: big, Frontier, impossible, missing, ring, tiny.
        const std::vector<std::size_t> failed = {0, 3, 5};
        if (json) {
            const auto objects = JsonLines(result.out);
            ASSERT_EQ(objects.size(), 6u) << result.out;
            for (std::size_t i = 0; i < objects.size(); ++i) {
                const bool fails = std::find(failed.begin(), failed.end(), i) != failed.end();
                EXPECT_EQ(objects[i].contains("error"), fails) << objects[i];
                if (fails) {
                    EXPECT_EQ(objects[i].size(), 3u) << objects[i];  // file, output, error
                }
            }
            EXPECT_EQ(objects[3]["file"], "missing.csv");
        } else {
            const std::vector<std::string> lines = Lines(result.out);
            ASSERT_EQ(lines.size(), 7u) << result.out;
            const auto rows = Words(result.out);
            for (const std::size_t i : failed) {
                ASSERT_GE(rows[i + 1].size(), 5u) << lines[i + 1];
                EXPECT_EQ(std::vector<std::string>(rows[i + 1].begin() + 1, rows[i + 1].begin() + 5),
                          (std::vector<std::string>{"-", "-", "-", "failed:"}))
                    << lines[i + 1];
            }
        }
        EXPECT_EQ(FolderEntries(dir_.path() / out),
                  (std::vector<std::string>{"Frontier.csv.probabilities.csv", "impossible.csv.probabilities.csv",
                                            "ring.csv.probabilities.csv"}));
    }
}

TEST_F(ProbabilitiesBatch, SameResultForAnyNumberOfJobs) {
    // Enough boards that the jobs interleave.
    for (int i = 0; i < 40; ++i) {
        WriteFile(dir_.path() / "in" / ("extra" + std::to_string(i) + ".csv"), i % 3 == 0 ? kFrontier : kRing);
    }
    for (const bool json : {false, true}) {
        SCOPED_TRACE(json ? "json" : "table");
        std::optional<std::string> first;
        std::vector<std::pair<std::string, std::string>> firstFiles;
        for (const char* jobs : {"1", "3", "8"}) {
            SCOPED_TRACE(jobs);
            const std::string out = std::string("out") + jobs;
            std::vector<std::string> extra{"--jobs", jobs};
            if (json) extra.push_back("--json");
            const CliResult result = Run(extra, out);
            ASSERT_EQ(result.exitCode, 0) << result.err;
            std::vector<std::pair<std::string, std::string>> files;
            for (const auto& name : FolderEntries(dir_.path() / out)) {
                files.emplace_back(name, ReadFile(dir_.path() / out / name));
            }
            fs::remove_all(dir_.path() / out);
            // JSON names the output folder, which differs by run.
            std::string report = result.out;
            for (std::size_t at; (at = report.find("\"" + out + "/")) != std::string::npos;) {
                report.replace(at, out.size() + 2, "\"OUT/");
            }
            if (!first) {
                first = report;
                firstFiles = files;
                EXPECT_EQ(files.size(), inputs_.size() + 40);
            } else {
                EXPECT_EQ(report, *first);
                EXPECT_EQ(files, firstFiles);
            }
        }
    }
}

// Solve and probabilities batches taking turns into the folder they read:
// neither takes the other's outputs as boards, so the files stay those of
// the one board, whatever the order and however often.
TEST(BatchIntoItsOwnFolder, NeitherCommandTakesTheOthersOutputsAsBoards) {
    const std::vector<std::string> solve{"solve", "work", "--output-dir", "work"};
    const std::vector<std::string> count{"probabilities", "work", "--output-dir", "work"};
    const std::vector<std::vector<std::vector<std::string>>> orders = {
        {solve, count, solve, count},
        {count, solve, count, solve},
    };
    for (const auto& order : orders) {
        TempDir dir;
        WriteFile(dir.path() / "work/b.csv", kSimpleBoard);
        for (const auto& run : order) {
            const CliResult result = RunCli(run, dir.path());
            ASSERT_EQ(result.exitCode, 0) << run[0] << ": " << result.err;
            // The table's header and the one board.
            const std::vector<std::string> lines = Lines(result.out);
            ASSERT_EQ(lines.size(), 2u) << run[0] << ": " << result.out;
            EXPECT_TRUE(lines[1].starts_with("b.csv ")) << run[0] << ": " << lines[1];
        }
        EXPECT_EQ(FolderEntries(dir.path() / "work"),
                  (std::vector<std::string>{"b.csv", "b.csv.outboard.csv", "b.csv.outprob.csv",
                                            "b.csv.probabilities.csv"}));
    }
}

// A folder that is the output folder: its earlier files of probabilities are
// not boards, so a second batch gives the same report and files again.
TEST_F(ProbabilitiesBatch, EarlierOutputsInTheOutputFolderAreNotBoards) {
    const std::vector<std::string> args{"probabilities", "in", "--output-dir", "in"};
    const CliResult first = RunCli(args, dir_.path());
    ASSERT_EQ(first.exitCode, 0) << first.err;
    const std::vector<std::string> entries = FolderEntries(dir_.path() / "in");
    const CliResult second = RunCli(args, dir_.path());
    ASSERT_EQ(second.exitCode, 0) << second.err;
    EXPECT_EQ(second.out, first.out);
    EXPECT_EQ(FolderEntries(dir_.path() / "in"), entries);
    EXPECT_EQ(Lines(first.out).size(), 4u) << first.out;  // header and the three boards
}

}  // namespace
}  // namespace brenlow3_cli_tests

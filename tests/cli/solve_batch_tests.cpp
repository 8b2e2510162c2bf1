// "brenlow3 solve PATH... --output-dir DIR": batches of files and folders,
// their order, their outputs, threads, and failing files.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "cli_fixture.hpp"

namespace fs = std::filesystem;

namespace brenlow3_cli_tests {
namespace {

struct InputFile {
    std::string path;  // relative to the test folder, as passed or as found
    std::string board;
    std::string tableName;  // as the table shows it: the name, or the path where names repeat
};

// A folder "in" of boards of several extensions (and a subfolder that is not
// part of it) and three more files named on their own, two of them sharing a
// name with a file of "in" (one exactly, one but for case).
class SolveBatch : public testing::Test {
protected:
    void SetUp() override {
        for (const auto& file : files_) WriteFile(dir_.path() / file.path, file.board);
        WriteFile(dir_.path() / "in/sub/deep.csv", kSimpleBoard);
        for (const auto& file : files_) {
            expected_.push_back(SolveWithLibrary((dir_.path() / file.path).string(), false));
            ASSERT_FALSE(expected_.back().error) << *expected_.back().error;
        }
    }

    CliResult Run(std::vector<std::string> extra, const std::string& outputDir = "out") const {
        std::vector<std::string> args{"solve",       "in",           "other/b.csv", "other/a.csv",
                                      "extra/Z.csv", "--output-dir", outputDir};
        args.insert(args.end(), extra.begin(), extra.end());
        return RunCli(args, dir_.path());
    }

    // The (solved board, counts) pairs found in an output folder, each pair
    // taken from "<x>.outboard.csv" and "<x>.outprob.csv" of the same <x>.
    static std::vector<std::pair<std::string, std::string>> OutputPairs(const fs::path& folder) {
        std::vector<std::pair<std::string, std::string>> pairs;
        const std::string boardSuffix = ".outboard.csv";
        const std::string countsSuffix = ".outprob.csv";
        for (const auto& name : FolderEntries(folder)) {
            if (name.ends_with(boardSuffix)) {
                const std::string stem = name.substr(0, name.size() - boardSuffix.size());
                EXPECT_TRUE(fs::exists(folder / (stem + countsSuffix))) << name;
                pairs.emplace_back(ReadFile(folder / name),
                                   fs::exists(folder / (stem + countsSuffix))
                                       ? ReadFile(folder / (stem + countsSuffix))
                                       : "");
            } else {
                EXPECT_TRUE(name.ends_with(countsSuffix)) << "unexpected output " << name;
            }
        }
        std::sort(pairs.begin(), pairs.end());
        return pairs;
    }

    // The files in the order the report must list them: by lower-cased file
    // name, then by full path ("in/A.csv" before "other/a.csv"), whatever
    // the order on the command line. The table keeps the names' case, so
    // that "A.csv" and "a.csv" stay apart, and shows the paths of the two
    // files named "b.csv".
    const std::vector<InputFile> files_ = {
        {"in/A.csv", kSimpleBoard, "A.csv"},
        {"other/a.csv", kKeyPointBoard, "a.csv"},
        {"in/b.csv", kKeyPointBoard, "in/b.csv"},
        {"other/b.csv", kContradictionBoard, "other/b.csv"},
        {"in/c.txt", kContradictionBoard, "c.txt"},
        {"in/noext", kSimpleBoard, "noext"},
        {"extra/Z.csv", kContradictionBoard, "Z.csv"},
    };

    TempDir dir_;
    std::vector<LibraryRun> expected_;  // parallel to files_
};

TEST_F(SolveBatch, JsonLinesInSortedOrderMatchTheLibrary) {
    const CliResult result = Run({"--json"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "");

    const auto objects = JsonLines(result.out);
    ASSERT_EQ(objects.size(), files_.size()) << result.out;
    for (std::size_t i = 0; i < files_.size(); ++i) {
        SCOPED_TRACE(files_[i].path);
        ExpectRunKeys(objects[i], false);
        EXPECT_EQ(fs::path(objects[i]["file"].get<std::string>()), fs::path(files_[i].path));
        ExpectStatisticsMatch(objects[i], expected_[i]);
    }
}

TEST_F(SolveBatch, TableRowsInSortedOrderMatchTheLibrary) {
    const CliResult result = Run({});
    ASSERT_EQ(result.exitCode, 0) << result.err;

    const auto rows = TableRows(result.out);
    ASSERT_EQ(rows.size(), files_.size()) << result.out;
    for (std::size_t i = 0; i < files_.size(); ++i) {
        SCOPED_TRACE(files_[i].path);
        EXPECT_EQ(ExpectRowMatches(rows[i], files_[i].tableName, expected_[i]),
                  std::vector<std::string>{});
    }
}

// Every file's outputs land in the (new, nested) output folder, none lost to
// another file of the same name.
TEST_F(SolveBatch, EveryFileKeepsItsOwnOutputs) {
    const CliResult result = Run({}, "out/nested");
    ASSERT_EQ(result.exitCode, 0) << result.err;

    std::vector<std::pair<std::string, std::string>> expectedPairs;
    for (const auto& run : expected_) {
        expectedPairs.emplace_back(run.solvedBoard.value_or("<none>"),
                                   run.counts.value_or("<none>"));
    }
    std::sort(expectedPairs.begin(), expectedPairs.end());
    EXPECT_EQ(OutputPairs(dir_.path() / "out/nested"), expectedPairs);
    EXPECT_EQ(FolderEntries(dir_.path() / "out/nested").size(), 2 * files_.size());
}

TEST_F(SolveBatch, OutputDoesNotDependOnTheNumberOfThreads) {
    for (const bool json : {false, true}) {
        SCOPED_TRACE(json ? "json" : "table");
        std::vector<std::string> jsonFlag;
        if (json) jsonFlag.push_back("--json");

        std::vector<std::string> one = jsonFlag, four = jsonFlag;
        one.insert(one.end(), {"--jobs", "1"});
        four.insert(four.end(), {"--jobs", "4"});
        const CliResult first = Run(one, "out1");
        const CliResult second = Run(four, "out4");
        ASSERT_EQ(first.exitCode, 0) << first.err;
        ASSERT_EQ(second.exitCode, 0) << second.err;
        EXPECT_EQ(WithoutRunTime(first.out, json), WithoutRunTime(second.out, json));

        // The same output names with the same contents.
        const auto names = FolderEntries(dir_.path() / "out1");
        ASSERT_EQ(FolderEntries(dir_.path() / "out4"), names);
        for (const auto& name : names) {
            EXPECT_EQ(ReadFile(dir_.path() / "out1" / name), ReadFile(dir_.path() / "out4" / name))
                << name;
        }
        fs::remove_all(dir_.path() / "out1");
        fs::remove_all(dir_.path() / "out4");
    }
}

// A file that fails gets its error in its row and the batch goes on; the
// batch then exits 1 and names the failure on stderr.
TEST_F(SolveBatch, FailingFileIsReportedAndTheBatchGoesOn) {
    const std::string bad = (dir_.path() / "in/bad.csv").string();
    WriteFile(bad, kOverflowBoard);
    const LibraryRun badExpected = SolveWithLibrary(bad, false);
    ASSERT_TRUE(badExpected.error);

    const std::string in = (dir_.path() / "in").string();
    for (const bool json : {false, true}) {
        SCOPED_TRACE(json ? "json" : "table");
        std::vector<std::string> args{"solve", in, "--output-dir", "out-" + std::to_string(json)};
        if (json) args.push_back("--json");
        const CliResult result = RunCli(args, dir_.path());

        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.err, "brenlow3: " + *badExpected.error + "\n");
        // Sorted: a.csv, b.csv, bad.csv, c.txt, noext.
        const std::size_t badIndex = 2;
        if (json) {
            const auto objects = JsonLines(result.out);
            ASSERT_EQ(objects.size(), 5u) << result.out;
            for (std::size_t i = 0; i < objects.size(); ++i) {
                EXPECT_EQ(objects[i].contains("error"), i == badIndex) << objects[i];
            }
            EXPECT_EQ(objects[badIndex]["file"], bad);
            EXPECT_EQ(objects[badIndex]["error"], *badExpected.error);
            ExpectRunKeys(objects[badIndex], true);
            ExpectStatisticsMatch(objects[badIndex], badExpected);
        } else {
            const auto rows = TableRows(result.out);
            ASSERT_EQ(rows.size(), 5u) << result.out;
            for (std::size_t i = 0; i < rows.size(); ++i) {
                EXPECT_EQ(rows[i].size() > kTableHeaders.size(), i == badIndex) << result.out;
            }
            // Marked as failed, with no statistics (they would read as zeros).
            EXPECT_NE(Lines(result.out).at(1 + badIndex).find("failed: " + *badExpected.error),
                      std::string::npos)
                << result.out;
            const std::vector<std::string> columns(rows[badIndex].begin(),
                                                   rows[badIndex].begin() + kTableHeaders.size() + 1);
            EXPECT_EQ(columns, (std::vector<std::string>{"bad.csv", "-", "-", "-", "-", "-", "-",
                                                         "-", "failed:"}))
                << result.out;
        }
        // The files after the failing one were solved.
        const fs::path out = dir_.path() / ("out-" + std::to_string(json));
        for (const char* solved : {"c.txt", "noext"}) {
            bool found = false;
            for (const auto& name : FolderEntries(out)) found = found || name.starts_with(solved);
            EXPECT_TRUE(found) << solved;
        }
    }
}

// Names with control bytes cannot drive the terminal: the table and the
// failure lines show them as \xNN, JSON keeps them exact.
TEST(SolveBatchForms, ControlBytesInNamesAreEscapedOnTheTerminalOnly) {
    TempDir dir;
    const std::string escape = "e\x1b[31msc.csv";
    const std::string newline = "new\nline.csv";
    const std::string bad = "bad\r.csv";
    WriteFile(dir.path() / "in" / escape, kSimpleBoard);
    WriteFile(dir.path() / "in" / newline, kSimpleBoard);
    WriteFile(dir.path() / "in" / bad, kOverflowBoard);

    const CliResult table = RunCli({"solve", "in", "--output-dir", "out"}, dir.path());
    EXPECT_EQ(table.exitCode, 1);
    EXPECT_EQ(table.out.find('\x1b'), std::string::npos) << table.out;
    EXPECT_EQ(table.out.find('\r'), std::string::npos) << table.out;
    const auto rows = TableRows(table.out);
    ASSERT_EQ(rows.size(), 3u) << table.out;  // sorted: bad, e..., new...
    EXPECT_EQ(rows[0].at(0), "bad\\x0D.csv");
    EXPECT_EQ(rows[1].at(0), "e\\x1B[31msc.csv");
    EXPECT_EQ(rows[2].at(0), "new\\x0Aline.csv");
    // One failure line, its file name escaped too.
    const std::vector<std::string> errLines = Lines(table.err);
    ASSERT_EQ(errLines.size(), 1u) << table.err;
    EXPECT_TRUE(errLines[0].starts_with("brenlow3: in/bad\\x0D.csv: cell 1,1: ")) << errLines[0];

    const CliResult json = RunCli({"solve", "in", "--output-dir", "out2", "--json"}, dir.path());
    EXPECT_EQ(json.exitCode, 1);
    const auto objects = JsonLines(json.out);
    ASSERT_EQ(objects.size(), 3u) << json.out;
    EXPECT_EQ(objects[0]["file"], "in/" + bad);
    EXPECT_TRUE(objects[0]["error"].get<std::string>().starts_with("in/" + bad + ": "));
    EXPECT_EQ(objects[1]["file"], "in/" + escape);
    EXPECT_EQ(objects[2]["file"], "in/" + newline);
}

// Names that are not UTF-8 (a file named in another encoding) show their
// odd bytes as \xNN in the tables of both batches, so that the columns stay
// in line; a UTF-8 name stays as it is.
TEST(SolveBatchForms, NamesThatAreNotUtf8AreEscapedInTheTable) {
    // Characters on a terminal: every byte but UTF-8's continuation bytes.
    const auto width = [](const std::string& line) {
        return std::count_if(line.begin(), line.end(), [](char c) { return (c & 0xC0) != 0x80; });
    };
    for (const std::string command : {"solve", "probabilities"}) {
        SCOPED_TRACE(command);
        TempDir dir;
        WriteFile(dir.path() / "in" / "caf\xc3\xa9.csv", kSimpleBoard);
        WriteFile(dir.path() / "in" / "l\xe9gacy.csv", kSimpleBoard);
        WriteFile(dir.path() / "in" / "z\xc3.csv", kSimpleBoard);
        WriteFile(dir.path() / "in" / "y\xc2\x9b.csv", kSimpleBoard);  // a C1 control
        const CliResult table = RunCli({command, "in", "--output-dir", "out"}, dir.path());
        ASSERT_EQ(table.exitCode, 0) << table.err;
        const std::vector<std::string> lines = Lines(table.out);
        ASSERT_EQ(lines.size(), 5u) << table.out;
        EXPECT_TRUE(lines[1].starts_with("caf\xc3\xa9.csv ")) << lines[1];
        EXPECT_TRUE(lines[2].starts_with("l\\xE9gacy.csv ")) << lines[2];
        EXPECT_TRUE(lines[3].starts_with("y\\xC2\\x9B.csv ")) << lines[3];
        EXPECT_TRUE(lines[4].starts_with("z\\xC3.csv ")) << lines[4];
        for (const std::string& line : lines) EXPECT_EQ(width(line), width(lines[0])) << line;
    }
}

// A path without a file name fails, and its row names it by the whole path
// rather than by an empty name.
TEST(SolveBatchForms, PathWithoutAFileNameShowsAsItsPath) {
    TempDir dir;
    WriteFile(dir.path() / "one.csv", kSimpleBoard);
    const CliResult result = RunCli({"solve", "one.csv/", "--output-dir", "out"}, dir.path());
    EXPECT_EQ(result.exitCode, 1);
    const auto rows = TableRows(result.out);
    ASSERT_EQ(rows.size(), 1u) << result.out;
    EXPECT_EQ(rows[0].at(0), "one.csv/") << result.out;
    EXPECT_EQ(rows[0].at(1), "-") << result.out;
}

// A single file or a folder with --output-dir is a batch too; a folder
// without files makes a table without rows.
TEST(SolveBatchForms, SingleFileAndEmptyFolder) {
    TempDir dir;
    WriteFile(dir.path() / "one.csv", kSimpleBoard);
    fs::create_directories(dir.path() / "empty");

    const CliResult single = RunCli({"solve", "one.csv", "--output-dir", "out"}, dir.path());
    ASSERT_EQ(single.exitCode, 0) << single.err;
    EXPECT_EQ(TableRows(single.out).size(), 1u);
    const auto entries = FolderEntries(dir.path() / "out");
    ASSERT_EQ(entries.size(), 2u);
    for (const auto& name : entries) {
        const std::string content = ReadFile(dir.path() / "out" / name);
        EXPECT_TRUE(content == kSimpleSolved || content == kSimpleCounts) << name;
    }
    EXPECT_FALSE(fs::exists(dir.path() / "outboard.csv"));

    const CliResult empty =
        RunCli({"solve", "empty", "--output-dir", "out2", "--json"}, dir.path());
    EXPECT_EQ(empty.exitCode, 0) << empty.err;
    EXPECT_EQ(empty.out, "");
}

// Solving a folder into itself never overwrites one of the batch's inputs,
// even one whose name looks like another input's output (named by itself: a
// folder that is the output folder does not give such files).
TEST(SolveBatchForms, InputsInTheOutputFolderAreKept) {
    TempDir dir;
    WriteFile(dir.path() / "work/a", kSimpleBoard);
    WriteFile(dir.path() / "work/a.outboard.csv", kKeyPointBoard);
    WriteFile(dir.path() / "work/a.outprob.csv", kContradictionBoard);

    const CliResult result = RunCli(
        {"solve", "work", "work/a.outboard.csv", "work/a.outprob.csv", "--output-dir", "work"},
        dir.path());
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(ReadFile(dir.path() / "work/a"), kSimpleBoard);
    EXPECT_EQ(ReadFile(dir.path() / "work/a.outboard.csv"), kKeyPointBoard);
    EXPECT_EQ(ReadFile(dir.path() / "work/a.outprob.csv"), kContradictionBoard);
    EXPECT_EQ(FolderEntries(dir.path() / "work").size(), 3u + 2u * 3u);
}

// On a terminal, a batch shows how far it has come on stderr: one line
// redrawn in place ("\r"), its last count "3 of 3 files, 1 failed", cleared
// before the report. Where stderr is not a terminal there is none, whatever
// stdout is.
TEST(BatchProgressLine, OnlyWhenStderrIsATerminal) {
    TempDir dir;
    WriteFile(dir.path() / "in/a.csv", kSimpleBoard);
    WriteFile(dir.path() / "in/b.csv", kKeyPointBoard);
    WriteFile(dir.path() / "in/bad.csv", kOverflowBoard);
    const std::vector<std::string> args{"solve", "in", "--output-dir", "out"};
    const CliResult plain = RunCli(args, dir.path());
    ASSERT_EQ(plain.exitCode, 1);
    ASSERT_EQ(Lines(plain.err).size(), 1u) << plain.err;  // the failure line alone
    ASSERT_EQ(TableRows(plain.out).size(), 3u) << plain.out;

    // What the terminal shows after the progress line: its last count, the
    // rest of a line of spaces over it, and the cursor back at the start.
    auto afterProgress = [](const std::string& terminal) -> std::string {
        const std::string last = "\r3 of 3 files, 1 failed";
        const std::size_t at = terminal.rfind(last);
        if (at == std::string::npos) {
            ADD_FAILURE() << "no final progress count in: " << testing::PrintToString(terminal);
            return terminal;
        }
        EXPECT_EQ(terminal.find_first_not_of("\r"), 1u) << "progress first";
        std::size_t end = terminal.find_first_not_of(' ', at + last.size());
        EXPECT_EQ(terminal.substr(end, 1), "\r");
        const std::size_t blanks = terminal.find_first_not_of(' ', end + 1);
        EXPECT_GE(blanks - (end + 1), last.size() - 1) << "the line is not cleared";
        EXPECT_EQ(terminal.substr(blanks, 1), "\r");
        return terminal.substr(blanks + 1);
    };

    {
        SCOPED_TRACE("both on the terminal");
        const CliResult both = RunCliOnTerminal(args, dir.path(), OnTerminal::Both);
        EXPECT_EQ(both.exitCode, 1);
        const std::string report = afterProgress(both.out);
        EXPECT_EQ(report, plain.out + plain.err);
    }
    {
        SCOPED_TRACE("stderr on the terminal");
        const CliResult err = RunCliOnTerminal(args, dir.path(), OnTerminal::Stderr);
        EXPECT_EQ(err.exitCode, 1);
        EXPECT_EQ(err.out, plain.out);
        EXPECT_EQ(afterProgress(err.err), plain.err);
    }
    {
        SCOPED_TRACE("stdout on the terminal");
        const CliResult out = RunCliOnTerminal(args, dir.path(), OnTerminal::Stdout);
        EXPECT_EQ(out.exitCode, 1);
        EXPECT_EQ(out.err, plain.err);
        EXPECT_EQ(out.out, plain.out);
    }
    // And never for a single run.
    const CliResult single = RunCliOnTerminal({"solve", "in/a.csv"}, dir.path(), OnTerminal::Stderr);
    EXPECT_EQ(single.exitCode, 0);
    EXPECT_EQ(single.err, "");
}

}  // namespace
}  // namespace brenlow3_cli_tests

// Input a run was never meant to get, through the library and through the
// brenlow3 program: each failure is one clear line naming the file (and the
// cell and its text where there is one), the program exits 1, no output file
// is left half-written and an old output file stays as it was unless the run
// got as far as replacing it. Odd bytes, a very long line and an output over
// the input are not failures: they must solve, the texts kept byte for byte.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "support/test_support.hpp"

#ifdef BRENLOW3_CLI_PATH
#include <nlohmann/json.hpp>

#include "cli_runner.hpp"
#endif

namespace brenlow3_reliability {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using brenlow3::Error;
using brenlow3::ErrorKind;
using brenlow3::Solver;
using brenlow3::testing::ReadFile;
using brenlow3::testing::ScratchDir;

void Put(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    ASSERT_TRUE(out.good()) << path;
}

// A 3x3 board whose middle cell is the one key point, with `text` as its text.
std::string KeyPointBoard(const std::string& text) {
    return "?,?,?\r\n?," + text + ",?\r\n?,?,?\r\n";
}
const std::string kTwoBoard = KeyPointBoard("2");
const std::string kTwoCounts = "0,0,0\r\n0,28,0\r\n0,0,0\r\n";
const std::string kThreeCounts = "0,0,0\r\n0,56,0\r\n0,0,0\r\n";

const std::string kOldBoard = "old solved board\r\n";
const std::string kOldCounts = "old counts\r\n";

std::string Repeat(const std::string& piece, std::size_t times) {
    std::string text;
    text.reserve(piece.size() * times);
    for (std::size_t i = 0; i < times; ++i) text += piece;
    return text;
}

// A bad input: what the folder holds before the run, the paths the run is
// given (relative to the folder) and how it must fail.
struct BadInput {
    const char* name;
    std::function<void(const fs::path& dir)> make;
    std::string board = "in.csv";
    std::string boardOut = "board.csv";
    std::string countsOut = "counts.csv";
    ErrorKind kind = ErrorKind::File;
    std::string named = "in.csv";  // the path the error names
    std::int32_t row = 0, column = 0;
    // The count file when the failure comes after it was written; none: the
    // old one is left.
    std::optional<std::string> counts = std::nullopt;
    std::vector<std::string> mentions;  // further parts of the error text
};

void PrintTo(const BadInput& c, std::ostream* os) { *os << c.name; }

std::function<void(const fs::path&)> Board(std::string content) {
    return [content](const fs::path& dir) { Put(dir / "in.csv", content); };
}

const std::vector<BadInput>& BadInputs() {
    static const std::vector<BadInput> cases = {
        {.name = "MissingFile",
         .make = [](const fs::path&) {},
         .board = "missing.csv",
         .named = "missing.csv",
         .mentions = {"cannot open the board file"}},
        {.name = "FolderAsBoard",
         .make = [](const fs::path& dir) { fs::create_directory(dir / "in.csv"); },
         .mentions = {"is a folder"}},
        {.name = "EmptyFile", .make = Board(""), .mentions = {"empty"}},
        {.name = "MoreThan32767Lines",
         .make = Board(Repeat("N\r\n", 32768)),
         .kind = ErrorKind::Overflow,
         .mentions = {"more than 32767 lines"}},
        {.name = "NumberAbove16Bits",
         .make = Board("40000,?\r\n?,?\r\n"),
         .kind = ErrorKind::Overflow,
         .row = 1,
         .column = 1,
         .mentions = {"\"40000\" does not fit a 16-bit number"}},
        {.name = "NumberBelow16Bits",
         .make = Board("N,N\r\n?,-32769\r\n"),
         .kind = ErrorKind::Overflow,
         .row = 2,
         .column = 2,
         .mentions = {"\"-32769\" does not fit a 16-bit number"}},
        // The counts read the leading 3; the search needs the whole text.
        {.name = "KeyPointNotANumber",
         .make = Board(KeyPointBoard("3x")),
         .kind = ErrorKind::Conversion,
         .row = 2,
         .column = 2,
         .counts = kThreeCounts,
         .mentions = {"\"3x\" is not a number"}},
        // A NUL byte must not cut the text short; it shows as \x00.
        {.name = "KeyPointWithANulByte",
         .make = Board(KeyPointBoard("3\0\xff"s)),
         .kind = ErrorKind::Conversion,
         .row = 2,
         .column = 2,
         .counts = kThreeCounts,
         .mentions = {"\"3\\x00\xff\" is not a number"}},
        // 32767 rows, the last of 10000 columns: cheap to write, too large to hold.
        // It fails as soon as the cells pass the limit, at the 8190th field.
        {.name = "MoreThan2To28Cells",
         .make = Board(Repeat("\n", 32766) + std::string(9999, ',') + "\n"),
         .kind = ErrorKind::Capacity,
         .mentions = {"32767 rows and 8190 columns", "more than 268435456 cells"}},
        {.name = "BoardOutputFolderMissing",
         .make = Board(kTwoBoard),
         .boardOut = "missing/board.csv",
         .named = "missing/board.csv",
         .counts = kTwoCounts,
         .mentions = {"cannot write the output file"}},
        {.name = "CountsOutputFolderMissing",
         .make = Board(kTwoBoard),
         .countsOut = "missing/counts.csv",
         .named = "missing/counts.csv",
         .mentions = {"cannot write the output file"}},
        {.name = "BoardOutputIsAFolder",
         .make =
             [](const fs::path& dir) {
                 Put(dir / "in.csv", kTwoBoard);
                 fs::create_directory(dir / "folder");
             },
         .boardOut = "folder",
         .named = "folder",
         .counts = kTwoCounts,
         .mentions = {"output file"}},
        {.name = "CountsOutputIsAFolder",
         .make =
             [](const fs::path& dir) {
                 Put(dir / "in.csv", kTwoBoard);
                 fs::create_directory(dir / "folder");
             },
         .countsOut = "folder",
         .named = "folder",
         .mentions = {"output file"}},
    };
    return cases;
}

// Every file under a folder with its bytes; a folder maps to "/".
std::map<std::string, std::string> Snapshot(const fs::path& dir) {
    std::map<std::string, std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        const std::string name = fs::relative(entry.path(), dir).string();
        entries[name] = entry.is_directory() ? "/" : ReadFile(entry.path());
    }
    return entries;
}

// Sets a case up in `dir` with old output files where they can be, and gives
// what the folder must hold after the failed run.
std::map<std::string, std::string> Prepare(const BadInput& c, const fs::path& dir) {
    c.make(dir);
    for (const auto& [path, old] : {std::pair{c.boardOut, kOldBoard}, {c.countsOut, kOldCounts}}) {
        const fs::path target = dir / path;
        if (fs::is_directory(target.parent_path()) && !fs::exists(target)) Put(target, old);
    }
    std::map<std::string, std::string> after = Snapshot(dir);
    if (c.counts) after[c.countsOut] = *c.counts;
    return after;
}

bool OfItsClass(const Error& error) {
    switch (error.Kind()) {
        case ErrorKind::File: return dynamic_cast<const brenlow3::FileError*>(&error) != nullptr;
        case ErrorKind::Overflow: return dynamic_cast<const brenlow3::OverflowError*>(&error) != nullptr;
        case ErrorKind::Conversion:
            return dynamic_cast<const brenlow3::ConversionError*>(&error) != nullptr;
        case ErrorKind::Subscript:
            return dynamic_cast<const brenlow3::SubscriptError*>(&error) != nullptr;
        case ErrorKind::Cancelled:
            return dynamic_cast<const brenlow3::CancelledError*>(&error) != nullptr;
        case ErrorKind::Capacity: return dynamic_cast<const brenlow3::CapacityError*>(&error) != nullptr;
        case ErrorKind::Memory: return dynamic_cast<const brenlow3::MemoryError*>(&error) != nullptr;
        case ErrorKind::Argument: return dynamic_cast<const brenlow3::ArgumentError*>(&error) != nullptr;
    }
    return false;
}

// The parts of the error text a case asks for, after the path it names.
void ExpectErrorText(const BadInput& c, const std::string& text, const std::string& named) {
    EXPECT_EQ(text.rfind(named + ": ", 0), 0u) << text;
    if (c.row != 0) {
        const std::string cell = "cell " + std::to_string(c.row) + "," + std::to_string(c.column) + ": ";
        EXPECT_NE(text.find(": " + cell), std::string::npos) << text;
    } else {
        EXPECT_EQ(text.find(": cell "), std::string::npos) << text;
    }
    for (const std::string& part : c.mentions) {
        EXPECT_NE(text.find(part), std::string::npos) << "\"" << part << "\" not in " << text;
    }
    EXPECT_EQ(text.find_first_of(std::string("\r\n\0", 3)), std::string::npos) << text;
}

class BadInputTest : public ::testing::TestWithParam<BadInput> {};

TEST_P(BadInputTest, LibraryFailsNamingTheFileAndLeavesTheOutputs) {
    const BadInput& c = GetParam();
    ScratchDir scratch;
    const fs::path dir = scratch.Path();
    const auto expected = Prepare(c, dir);

    Solver solver;
    try {
        solver.SolveBoard((dir / c.board).string(), (dir / c.boardOut).string(),
                          (dir / c.countsOut).string(), brenlow3::SolveOptions());
        ADD_FAILURE() << "the run did not fail";
    } catch (const Error& error) {
        EXPECT_EQ(error.Kind(), c.kind) << error.what();
        EXPECT_TRUE(OfItsClass(error)) << error.KindName();
        EXPECT_EQ(error.File(), (dir / c.named).string());
        EXPECT_EQ(error.Row(), c.row);
        EXPECT_EQ(error.Column(), c.column);
        ExpectErrorText(c, error.what(), (dir / c.named).string());
    }
    EXPECT_EQ(Snapshot(dir), expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, BadInputTest, ::testing::ValuesIn(BadInputs()),
                         [](const auto& info) { return std::string(info.param.name); });

// Odd bytes in numbered cells: a NUL, bytes that are no UTF-8 (an invalid
// lead, a lone continuation byte). No "?" is left to decide: the solved
// board is the input with blank cells as "N"; the contradictions are messages.
const std::string kOddBytesBoard = "\0x,M,N\r\n\xff\xfe,,\xc3\x28\r\n\x80,N,M\r\n"s;
const std::string kOddBytesSolved = "\0x,M,N\r\n\xff\xfe,N,\xc3\x28\r\n\x80,N,M\r\n"s;

TEST(OddBytes, LibraryKeepsEveryTextByteForByte) {
    ScratchDir dir;
    const std::string in = dir.Write("in.csv", kOddBytesBoard);
    Solver solver;
    solver.SolveBoard(in, dir.File("board.csv"), dir.File("counts.csv"), brenlow3::SolveOptions());
    EXPECT_EQ(ReadFile(dir.File("board.csv")), kOddBytesSolved);
    EXPECT_EQ(ReadFile(dir.File("counts.csv")), "0,0,0\r\n0,0,0\r\n0,0,0\r\n");
    EXPECT_EQ(solver.TotNumCount(), 4);
    EXPECT_EQ(solver.TotMineCount(), 2);
    ASSERT_NE(solver.Messages(), nullptr);
    EXPECT_GT(solver.Messages()->Count(), 0);
}

// A line of a million fields above a line of a million 1s: one key-point
// cycle takes 999998 key points; both outputs keep the shape.
const std::string kWideBoard = [] {
    std::string board = Repeat("?,", 999999) + "?\r\n";
    board += Repeat("1,", 999999) + "1\r\n";
    return board;
}();

// Two lines of a million fields each, every line ended by CR LF.
void ExpectMillionFields(const std::string& file) {
    const std::size_t end = file.find("\r\n");
    ASSERT_NE(end, std::string::npos);
    EXPECT_EQ(file.size(), 2 * (end + 2));
    EXPECT_EQ(file.substr(file.size() - 2), "\r\n");
    std::size_t commas = 0;
    for (const char c : file) commas += c == ',';
    EXPECT_EQ(commas, 2u * 999999u);
}

TEST(MillionFields, LibrarySolvesIt) {
    ScratchDir dir;
    const std::string in = dir.Write("in.csv", kWideBoard);
    Solver solver;
    solver.SolveBoard(in, dir.File("board.csv"), dir.File("counts.csv"), brenlow3::SolveOptions());
    EXPECT_EQ(solver.TotQCount(), 1000000);
    EXPECT_EQ(solver.TotNumCount(), 1000000);
    EXPECT_EQ(solver.KPCycles(), 1);
    EXPECT_EQ(solver.KPCounter(), 999998);
    ExpectMillionFields(ReadFile(dir.File("board.csv")));
    ExpectMillionFields(ReadFile(dir.File("counts.csv")));
}

// The input is read whole before anything is written, so either output may
// go over it.
struct OverInput {
    const char* name;
    bool boardOverInput;  // else the counts
};

class OutputOverInput : public ::testing::TestWithParam<OverInput> {};

TEST_P(OutputOverInput, LibraryReadsTheInputFirst) {
    ScratchDir dir;
    Solver solver;
    solver.SolveBoard(dir.Write("lib.csv", kTwoBoard), dir.File("lib-board.csv"),
                      dir.File("lib-counts.csv"), brenlow3::SolveOptions());

    const std::string in = dir.Write("in.csv", kTwoBoard);
    const bool board = GetParam().boardOverInput;
    solver.SolveBoard(in, board ? in : dir.File("other.csv"), board ? dir.File("other.csv") : in,
                      brenlow3::SolveOptions());
    EXPECT_EQ(ReadFile(in), ReadFile(dir.File(board ? "lib-board.csv" : "lib-counts.csv")));
    EXPECT_EQ(ReadFile(dir.File("other.csv")),
              ReadFile(dir.File(board ? "lib-counts.csv" : "lib-board.csv")));
}

INSTANTIATE_TEST_SUITE_P(Cases, OutputOverInput,
                         ::testing::Values(OverInput{"Board", true}, OverInput{"Counts", false}),
                         [](const auto& info) { return std::string(info.param.name); });

#ifdef BRENLOW3_CLI_PATH

using brenlow3_cli_tests::CliResult;
using brenlow3_cli_tests::Lines;
using brenlow3_cli_tests::RunCli;
using brenlow3_cli_tests::TempDir;

// A line of JSON with the escapes of bytes that are not UTF-8 (\udc80 to
// \udcff, lone surrogates, which nlohmann's reader refuses) read as the
// characters U+0080 to U+00FF: the text stays strict JSON otherwise.
std::string ByteEscapesAsLatin1(std::string line) {
    for (std::size_t at = line.find("\\udc"); at != std::string::npos; at = line.find("\\udc", at + 1)) {
        const bool escaped = at > 0 && line[at - 1] == '\\';  // "\\udc" is a backslash and "udc"
        const char high = at + 6 <= line.size() ? line[at + 4] : ' ';
        if (!escaped && ((high >= '8' && high <= '9') || (high >= 'a' && high <= 'f'))) {
            line.replace(at + 2, 2, "00");
        }
    }
    return line;
}

// The text as ByteEscapesAsLatin1 gives it back: each byte that is not part
// of valid UTF-8 as the character U+0080 to U+00FF of its value.
std::string OddBytesAsLatin1(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        std::size_t length = byte < 0x80 ? 1 : byte >= 0xc2 && byte < 0xe0 ? 2 : byte >= 0xe0 && byte < 0xf0 ? 3 : 0;
        for (std::size_t k = 1; k < length; ++k) {
            if (i + k >= text.size() || (static_cast<unsigned char>(text[i + k]) & 0xc0) != 0x80) length = 0;
        }
        if (length > 0) {
            out.append(text, i, length);
            i += length;
        } else {
            out += static_cast<char>(0xc0 | (byte >> 6));
            out += static_cast<char>(0x80 | (byte & 0x3f));
            ++i;
        }
    }
    return out;
}

// Every line of the program's stdout as strict JSON (invalid UTF-8 fails),
// its byte escapes read as ByteEscapesAsLatin1 reads them.
std::vector<nlohmann::json> JsonLines(const std::string& out) {
    std::vector<nlohmann::json> objects;
    for (const std::string& line : Lines(out)) {
        try {
            objects.push_back(nlohmann::json::parse(ByteEscapesAsLatin1(line)));
        } catch (const nlohmann::json::exception& e) {
            ADD_FAILURE() << "not JSON: " << e.what() << "\n" << line;
        }
    }
    return objects;
}

// The one line of stderr, without "brenlow3: " and the line end.
std::string OneErrorLine(const CliResult& result) {
    const std::vector<std::string> lines = Lines(result.err);
    EXPECT_EQ(lines.size(), 1u) << result.err;
    if (lines.empty()) return "";
    EXPECT_EQ(lines[0].rfind("brenlow3: ", 0), 0u) << lines[0];
    return lines[0].substr(std::min<std::size_t>(lines[0].size(), 10));
}

TEST_P(BadInputTest, ProgramExitsOneWithOneLineAndLeavesTheOutputs) {
    const BadInput& c = GetParam();
    for (const bool json : {false, true}) {
        SCOPED_TRACE(json ? "--json" : "table");
        TempDir scratch;
        const fs::path dir = scratch.path();
        const auto expected = Prepare(c, dir);
        std::vector<std::string> args = {"solve",         c.board,     "--board-out",
                                         c.boardOut,      "--counts-out", c.countsOut};
        if (json) args.push_back("--json");

        const CliResult result = RunCli(args, dir);
        EXPECT_EQ(result.exitCode, 1);
        const std::string error = OneErrorLine(result);
        ExpectErrorText(c, error, c.named);
        if (json) {
            const auto objects = JsonLines(result.out);
            ASSERT_EQ(objects.size(), 1u) << result.out;
            // The same text, every byte of it.
            EXPECT_EQ(objects[0].value("error", ""), OddBytesAsLatin1(error));
        } else {
            EXPECT_EQ(result.out, "");
        }
        EXPECT_EQ(Snapshot(dir), expected);
    }
}

TEST(OddBytes, ProgramKeepsEveryTextByteForByteAndPrintsValidJson) {
    TempDir dir;
    Put(dir.path() / "in.csv", kOddBytesBoard);
    const CliResult table = RunCli({"solve", "in.csv"}, dir.path());
    EXPECT_EQ(table.exitCode, 0) << table.err;
    EXPECT_EQ(ReadFile(dir.path() / "outboard.csv"), kOddBytesSolved);

    // Odd bytes reach the JSON through a board's name and through a
    // failure's text; both stay valid JSON.
    const std::string oddName = "b\xe9\xff.csv";
    Put(dir.path() / oddName, kOddBytesBoard);
    Put(dir.path() / "kp.csv", KeyPointBoard("3\xff\0"s));
    struct Case {
        std::string board;
        int exitCode;
    };
    for (const Case& c : {Case{"in.csv", 0}, Case{oddName, 0}, Case{"kp.csv", 1}}) {
        SCOPED_TRACE(c.board);
        const CliResult result = RunCli({"solve", c.board, "--json"}, dir.path());
        EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
        const auto objects = JsonLines(result.out);
        ASSERT_EQ(objects.size(), 1u);
        EXPECT_FALSE(objects[0].at("file").get<std::string>().empty());
        EXPECT_EQ(objects[0].contains("error"), c.exitCode != 0);
        if (c.exitCode == 0) {
            EXPECT_EQ(objects[0].at("TotNumCount"), 4);
            EXPECT_EQ(ReadFile(dir.path() / "outboard.csv"), kOddBytesSolved);
        }
    }
}

// A board name that is not UTF-8 in every JSON that names a file: each odd
// byte is the escape of its lone surrogate, so that the name's bytes can be
// had back (Python: os.fsencode of the string read), and a name in UTF-8
// stays as it is.
TEST(OddBytes, EveryJsonKeepsTheBytesOfAFileName) {
    TempDir dir;
    const std::string beginner = "?,1,\r\n?,1,\r\n"s;
    Put(dir.path() / "b\xe9\xff.csv", beginner);
    Put(dir.path() / "caf\xc3\xa9.csv", beginner);
    fs::create_directory(dir.path() / "in");
    Put(dir.path() / "in" / "b\xe9\xff.csv", beginner);
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string expected;  // the raw text of the line's first key
    };
    const Case cases[] = {
        {"solve", {"solve", "b\xe9\xff.csv", "--json"}, R"({"file":"b\udce9\udcff.csv",)"},
        {"solve, UTF-8", {"solve", "caf\xc3\xa9.csv", "--json"}, "{\"file\":\"caf\xc3\xa9.csv\","},
        {"solve batch", {"solve", "in", "--output-dir", "out1", "--json"}, R"({"file":"in/b\udce9\udcff.csv",)"},
        {"probabilities", {"probabilities", "b\xe9\xff.csv", "--json"}, R"({"file":"b\udce9\udcff.csv",)"},
        {"probabilities batch",
         {"probabilities", "in", "--output-dir", "out2", "--json"},
         R"({"file":"in/b\udce9\udcff.csv","output":"out2/b\udce9\udcff.csv.probabilities.csv",)"},
        {"advise", {"advise", "b\xe9\xff.csv", "--json"}, R"({"file":"b\udce9\udcff.csv",)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CliResult result = RunCli(c.args, dir.path());
        EXPECT_EQ(result.exitCode, 0) << result.err;
        const std::vector<std::string> lines = Lines(result.out);
        ASSERT_EQ(lines.size(), 1u) << result.out;
        EXPECT_EQ(lines[0].substr(0, c.expected.size()), c.expected);
        EXPECT_EQ(JsonLines(result.out).size(), 1u);
    }
}

TEST(MillionFields, ProgramWritesWhatTheLibraryWrites) {
    TempDir dir;
    Put(dir.path() / "in.csv", kWideBoard);
    const CliResult result = RunCli({"solve", "in.csv", "--json"}, dir.path());
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const auto objects = JsonLines(result.out);
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_EQ(objects[0].at("KPCounter"), 999998);

    Solver solver;
    solver.SolveBoard((dir.path() / "in.csv").string(), (dir.path() / "lib-board.csv").string(),
                      (dir.path() / "lib-counts.csv").string(), brenlow3::SolveOptions());
    EXPECT_EQ(ReadFile(dir.path() / "outboard.csv"), ReadFile(dir.path() / "lib-board.csv"));
    EXPECT_EQ(ReadFile(dir.path() / "outprob.csv"), ReadFile(dir.path() / "lib-counts.csv"));
}

TEST_P(OutputOverInput, ProgramReadsTheInputFirst) {
    TempDir dir;
    Put(dir.path() / "in.csv", kTwoBoard);
    Put(dir.path() / "lib.csv", kTwoBoard);
    Solver solver;
    solver.SolveBoard((dir.path() / "lib.csv").string(), (dir.path() / "lib-board.csv").string(),
                      (dir.path() / "lib-counts.csv").string(), brenlow3::SolveOptions());

    const bool board = GetParam().boardOverInput;
    const CliResult result =
        RunCli({"solve", "in.csv", board ? "--board-out" : "--counts-out", "in.csv"}, dir.path());
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(ReadFile(dir.path() / "in.csv"),
              ReadFile(dir.path() / (board ? "lib-board.csv" : "lib-counts.csv")));
}

// A batch goes on past every bad file: each failure is one line, the good
// file is solved, and of the failed files only the one that failed in its
// search has an output (its counts). The output folder is created.
TEST(BadInputBatch, EveryFailureReportedAndOnlyWholeOutputsWritten) {
    TempDir dir;
    const fs::path boards = dir.path() / "boards";
    fs::create_directory(boards);
    std::vector<std::string> failing;
    for (const BadInput& c : BadInputs()) {
        if (c.board != "in.csv" || c.boardOut != "board.csv" || c.countsOut != "counts.csv") continue;
        TempDir made;
        c.make(made.path());
        if (!fs::is_regular_file(made.path() / "in.csv")) continue;
        const std::string name = std::string(c.name) + ".csv";
        fs::copy_file(made.path() / "in.csv", boards / name);
        failing.push_back(name);
    }
    ASSERT_GE(failing.size(), 7u);
    Put(boards / "good.csv", kTwoBoard);

    const CliResult result =
        RunCli({"solve", "boards", "missing.csv", "--output-dir", "out/sub", "--json", "--jobs", "2"},
               dir.path());
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(JsonLines(result.out).size(), failing.size() + 2);
    const std::vector<std::string> errors = Lines(result.err);
    EXPECT_EQ(errors.size(), failing.size() + 1) << result.err;
    for (const std::string& name : failing) {
        bool reported = false;
        for (const std::string& line : errors) reported |= line.find("brenlow3: boards/" + name + ": ") == 0;
        EXPECT_TRUE(reported) << name << " not in\n" << result.err;
    }

    std::map<std::string, std::string> written;
    for (const auto& entry : fs::directory_iterator(dir.path() / "out/sub")) {
        written[entry.path().filename().string()] = ReadFile(entry.path());
    }
    Solver solver;
    solver.SolveBoard((boards / "good.csv").string(), (dir.path() / "good-board.csv").string(),
                      (dir.path() / "good-counts.csv").string(), brenlow3::SolveOptions());
    const std::map<std::string, std::string> expected = {
        {"good.csv.outboard.csv", ReadFile(dir.path() / "good-board.csv")},
        {"good.csv.outprob.csv", kTwoCounts},
        {"KeyPointNotANumber.csv.outprob.csv", kThreeCounts},
        {"KeyPointWithANulByte.csv.outprob.csv", kThreeCounts},
    };
    EXPECT_EQ(written, expected);
}

TEST(BadInputBatch, OutputFolderThatIsAFileFailsInOneLine) {
    TempDir dir;
    Put(dir.path() / "in.csv", kTwoBoard);
    Put(dir.path() / "taken", "a file\r\n");
    const CliResult result = RunCli({"solve", "in.csv", "--output-dir", "taken"}, dir.path());
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(OneErrorLine(result).find("taken"), std::string::npos);
    EXPECT_EQ(ReadFile(dir.path() / "taken"), "a file\r\n");
}

#endif  // BRENLOW3_CLI_PATH

}  // namespace
}  // namespace brenlow3_reliability

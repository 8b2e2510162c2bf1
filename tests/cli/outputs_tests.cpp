// Where the program's outputs go and where its boards come from: "-" for
// standard input and output (the report then on standard error), outputs
// written through links and into pipes, permission bits and hard links kept,
// two outputs naming one file refused before anything is read, an output
// folder that is a file, and a batch into its own input folder that leaves
// its earlier outputs alone.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "cli_fixture.hpp"

namespace fs = std::filesystem;

namespace brenlow3_cli_tests {
namespace {

// The probability board of kSimpleBoard: both unknown cells are safe.
const std::string kSimpleProbabilities = "1,0.000000\r\n0.000000,M\r\n";

// Every file under a folder with its bytes; a folder maps to "/", a link to
// "-> " and its text.
std::map<std::string, std::string> Snapshot(const fs::path& dir) {
    // A map is ordered by name, so two snapshots compare equal whatever order the folder is walked
    // in.
    std::map<std::string, std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        const std::string name = fs::relative(entry.path(), dir).string();
        // Links have to be told apart first, from the entry's own status: is_directory and reading
        // both follow a link, which would hide it behind its target and fail on a dangling one.
        if (fs::is_symlink(entry.symlink_status())) {
            entries[name] = "-> " + fs::read_symlink(entry.path()).string();
        } else {
            entries[name] = entry.is_directory() ? "/" : ReadFile(entry.path());
        }
    }
    return entries;
}

// Gives the permission bits together with set-user-ID, set-group-ID and sticky, and masks out the
// file type. stat follows links, so for a link these are the target's bits. A failed stat is
// reported as a test failure and gives 0, as the struct starts zeroed.
mode_t Permissions(const fs::path& path) {
    struct stat status {};
    EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
    return status.st_mode & 07777;
}

// ---- "-" ------------------------------------------------------------------------

struct StreamCase {
    const char* name;
    std::vector<std::string> args;
    std::string out;        // standard output, exactly
    bool tableOnErr;        // the statistics table on stderr
    bool jsonOnErr;         // one JSON object on stderr
    std::string otherFile;  // the output still written to a file, and what it holds
    std::string otherContent;
};

// Lets GoogleTest name the case in a failure instead of dumping the struct's bytes. It is found
// through the namespace of StreamCase.
void PrintTo(const StreamCase& c, std::ostream* os) { *os << c.name; }

class StandardOutput : public testing::TestWithParam<StreamCase> {};

// Runs a command with one output on "-" and checks three places: standard output byte for byte,
// the report on standard error, and the files left in the folder.
TEST_P(StandardOutput, OutputOnStdoutAndTheReportOnStderr) {
    const StreamCase& c = GetParam();
    TempDir dir;
    WriteFile(dir.path() / "b.csv", kSimpleBoard);
    const CliResult result = RunCli(c.args, dir.path());
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, c.out);
    // At most one of the two flags is set in a case. With neither, standard error has to be empty,
    // as for probabilities without --json.
    if (c.tableOnErr) {
        const auto rows = TableRows(result.err);
        ASSERT_EQ(rows.size(), 1u) << result.err;
        EXPECT_EQ(rows[0].front(), "b.csv");
    } else if (c.jsonOnErr) {
        const auto objects = JsonLines(result.err);
        ASSERT_EQ(objects.size(), 1u);
        EXPECT_EQ(objects[0].at("file"), "b.csv");
    } else {
        EXPECT_EQ(result.err, "");
    }
    // The complete list of files is built here, so that a file named "-" or a leftover temporary
    // file fails the test as well as a missing output.
    std::vector<std::string> expectedFiles{"b.csv"};
    if (!c.otherFile.empty()) {
        EXPECT_EQ(ReadFile(dir.path() / c.otherFile), c.otherContent);
        expectedFiles.push_back(c.otherFile);
    }
    // The other file's name may sort after or before b.csv, while the folder listing it is
    // compared with is in sorted order.
    std::sort(expectedFiles.begin(), expectedFiles.end());
    EXPECT_EQ(FolderEntries(dir.path()), expectedFiles);
}

// In the solve cases only one output goes to "-"; the other is not named and so lands under its
// default name, outboard.csv or outprob.csv. The probabilities cases have one output and leave no
// file, hence the empty strings.
INSTANTIATE_TEST_SUITE_P(
    Cases, StandardOutput,
    testing::Values(
        StreamCase{"BoardOut", {"solve", "b.csv", "--board-out", "-"}, kSimpleSolved, true, false,
                   "outprob.csv", kSimpleCounts},
        StreamCase{"CountsOut", {"solve", "b.csv", "--counts-out", "-"}, kSimpleCounts, true, false,
                   "outboard.csv", kSimpleSolved},
        StreamCase{"BoardOutJson", {"solve", "b.csv", "--board-out", "-", "--json"}, kSimpleSolved,
                   false, true, "outprob.csv", kSimpleCounts},
        StreamCase{"ProbabilitiesOut", {"probabilities", "b.csv", "--out", "-"}, kSimpleProbabilities,
                   false, false, "", ""},
        StreamCase{"ProbabilitiesOutJson", {"probabilities", "b.csv", "--out", "-", "--json"},
                   kSimpleProbabilities, false, true, "", ""}),
    [](const testing::TestParamInfo<StreamCase>& info) { return std::string(info.param.name); });

// "-" as the board: each command reads standard input and gives what it gives
// for the same board in a file; the report names it "-".
TEST(StandardInput, EveryCommandReadsTheBoardFromIt) {
    TempDir dir;
    WriteFile(dir.path() / "b.csv", kKeyPointBoard);
    // A pair of command lines that differ only in the board's name, and whether the result is
    // JSON, which decides how the two outputs are compared below.
    struct Case {
        std::vector<std::string> fromFile;
        std::vector<std::string> fromInput;
        bool json;
    };
    const std::vector<Case> cases = {
        {{"solve", "b.csv", "--json"}, {"solve", "-", "--json"}, true},
        {{"solve", "b.csv", "--validate"}, {"solve", "-", "--validate"}, false},
        {{"show", "b.csv"}, {"show", "-"}, false},
        {{"probabilities", "b.csv", "--json"}, {"probabilities", "-", "--json"}, true},
        {{"probabilities", "b.csv"}, {"probabilities", "-"}, false},
    };
    for (const Case& c : cases) {
        // The command line goes into the trace, so a failure inside the loop says which command it
        // belongs to.
        std::string trace;
        for (const std::string& arg : c.fromInput) trace += arg + " ";
        SCOPED_TRACE(trace);
        // Empties the folder except for the board. It runs before both commands, so files left by
        // the file run cannot pass for files the standard input run should have written.
        const auto clear = [&] {
            for (const std::string& name : FolderEntries(dir.path())) {
                if (name != "b.csv") fs::remove(dir.path() / name);
            }
        };
        clear();
        const CliResult file = RunCli(c.fromFile, dir.path());
        ASSERT_EQ(file.exitCode, 0) << file.err;
        // Taken before the next clear, which removes these files. The board itself is in both
        // snapshots and so does not affect the comparison.
        const std::map<std::string, std::string> written = Snapshot(dir.path());
        clear();
        const CliResult input = RunCliWithInput(c.fromInput, dir.path(), kKeyPointBoard);
        ASSERT_EQ(input.exitCode, 0) << input.err;
        EXPECT_EQ(input.err, "");
        EXPECT_EQ(Snapshot(dir.path()), written);
        if (c.json) {
            // The run time is taken out first, because it differs between two runs of the same
            // board.
            nlohmann::json fromFile = JsonLines(WithoutRunTime(file.out, true)).at(0);
            nlohmann::json fromInput = JsonLines(WithoutRunTime(input.out, true)).at(0);
            // The name is the one expected difference. It is checked on its own and then erased
            // from both objects, so that the remaining fields can be compared as a whole.
            EXPECT_EQ(fromInput.at("file"), "-");
            fromFile.erase("file");
            fromInput.erase("file");
            EXPECT_EQ(fromInput, fromFile);
        } else if (c.fromInput[0] == "solve") {
            // The table of solve names its board, so it cannot equal the table of the file run.
            // Its single row is checked for the name "-" instead.
            const auto rows = TableRows(input.out);
            ASSERT_EQ(rows.size(), 1u);
            EXPECT_EQ(rows[0].front(), "-");
        } else {
            // The text of show and probabilities does not depend on where the board came from, so
            // here the outputs have to be equal byte for byte.
            EXPECT_EQ(input.out, file.out);
        }
    }
}

// Uses "-" for input and output in one command. The board takes standard output, which moves the
// table to standard error, while the counts still go to the file they name.
TEST(StandardInput, BoardInAndOutputOutThroughBoth) {
    TempDir dir;
    const CliResult result =
        RunCliWithInput({"solve", "-", "--board-out", "-", "--counts-out", "counts.csv"}, dir.path(),
                        kSimpleBoard);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, kSimpleSolved);
    EXPECT_EQ(TableRows(result.err).size(), 1u);
    EXPECT_EQ(ReadFile(dir.path() / "counts.csv"), kSimpleCounts);
}

// Failures name it "standard input"; with --json the object's file is "-".
TEST(StandardInput, FailuresNameIt) {
    TempDir dir;
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"solve", "-"}, {"show", "-"}, {"probabilities", "-"}}) {
        SCOPED_TRACE(args[0]);
        // Empty input stands for a board file of zero bytes, so all three commands have to fail
        // with the same single line.
        const CliResult result = RunCliWithInput(args, dir.path(), "");
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.err,
                  "brenlow3: standard input: the board file is empty (input past end of file)\n");
        EXPECT_EQ(result.out, "");
    }
    // With --json a failing board is reported twice: as a message on standard error and as an
    // object on standard output.
    const CliResult json = RunCliWithInput({"solve", "-", "--json"}, dir.path(), kOverflowBoard);
    EXPECT_EQ(json.exitCode, 1);
    // rfind with position 0 can only match at the very start, so a result of 0 means that the line
    // begins with this text.
    EXPECT_EQ(Lines(json.err).at(0).rfind("brenlow3: standard input: cell 1,1: ", 0), 0u) << json.err;
    const auto objects = JsonLines(json.out);
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_EQ(objects[0].at("file"), "-");
    // None of the runs above may leave a default output file behind, not even an empty one.
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

TEST(StandardInput, NotPartOfABatch) {
    TempDir dir;
    const CliResult result = RunCliWithInput({"solve", "-", "--output-dir", "out"}, dir.path(), kSimpleBoard);
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_NE(Lines(result.err).at(0).find("standard input"), std::string::npos) << result.err;
    // The refusal comes before the output folder is created, so "out" must not exist either.
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

// ---- What an output name stands for --------------------------------------------

// The two commands that write files, each output named `name`.
std::vector<std::vector<std::string>> Writers(const std::string& name) {
    // The order is tied to kWritten: entry i here writes kWritten[i] to the given name. The option
    // that carries the name, or its neighbour option for solve, sits at index 2, which the tests
    // use in their traces.
    return {{"solve", "b.csv", "--board-out", name, "--counts-out", "other.csv"},
            {"solve", "b.csv", "--counts-out", name, "--board-out", "other.csv"},
            {"probabilities", "b.csv", "--out", name}};
}
// What the command at the same index in Writers puts into the named output. It copies
// kSimpleProbabilities when the program starts, so it has to stay below it in this file.
const std::vector<std::string> kWritten = {kSimpleSolved, kSimpleCounts, kSimpleProbabilities};

// Writing to a link has to change the file it points to and leave the link, the target's
// permission bits and the target's folder otherwise untouched.
TEST(OutputNames, LinkIsWrittenThroughAndStays) {
    for (std::size_t i = 0; i < kWritten.size(); ++i) {
        TempDir dir;
        WriteFile(dir.path() / "b.csv", kSimpleBoard);
        WriteFile(dir.path() / "real/target.csv", "old\r\n");
        ::chmod((dir.path() / "real/target.csv").c_str(), 0600);
        // The link's text is relative and is resolved from the folder the link is in, not from the
        // folder a temporary file might be in.
        fs::create_symlink("real/target.csv", dir.path() / "link.csv");
        const std::vector<std::string> args = Writers("link.csv")[i];
        SCOPED_TRACE(args[0] + " " + args[2]);
        const CliResult result = RunCli(args, dir.path());
        ASSERT_EQ(result.exitCode, 0) << result.err;
        // symlink_status looks at the link itself. A new file renamed over link.csv would show up
        // here as a regular file.
        EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir.path() / "link.csv")));
        EXPECT_EQ(ReadFile(dir.path() / "real/target.csv"), kWritten[i]);
        // The mode was narrowed to 0600 before the run. A file created afresh would normally take
        // its mode from the umask and lose it.
        EXPECT_EQ(Permissions(dir.path() / "real/target.csv"), 0600u);
        // The target's folder holds just the target, so no temporary file was left beside it.
        EXPECT_EQ(FolderEntries(dir.path() / "real"), std::vector<std::string>{"target.csv"});
    }
}

TEST(OutputNames, HardLinkSeesTheNewContent) {
    for (std::size_t i = 0; i < kWritten.size(); ++i) {
        TempDir dir;
        WriteFile(dir.path() / "b.csv", kSimpleBoard);
        WriteFile(dir.path() / "out.csv", "old\r\n");
        // Gives one file two names. Replacing out.csv by renaming another file over it would split
        // them and leave "old" under second.csv, so the program has to write into the existing
        // file.
        ASSERT_EQ(::link((dir.path() / "out.csv").c_str(), (dir.path() / "second.csv").c_str()), 0);
        const std::vector<std::string> args = Writers("out.csv")[i];
        SCOPED_TRACE(args[0] + " " + args[2]);
        const CliResult result = RunCli(args, dir.path());
        ASSERT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(ReadFile(dir.path() / "second.csv"), kWritten[i]);
        EXPECT_EQ(ReadFile(dir.path() / "out.csv"), kWritten[i]);
    }
}

// A named pipe is written into, read by a thread here; it stays a pipe.
TEST(OutputNames, NamedPipeGetsTheOutputAndStaysAPipe) {
    for (std::size_t i = 0; i < kWritten.size(); ++i) {
        TempDir dir;
        WriteFile(dir.path() / "b.csv", kSimpleBoard);
        const fs::path pipe = dir.path() / "pipe";
        ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
        std::string received;
        // The reader must run beside the command: opening a pipe for writing waits until someone
        // opens it for reading, and the other way round. Reading in this thread after RunCli would
        // never be reached.
        std::thread reader([&] {
            const int fd = ::open(pipe.c_str(), O_RDONLY);
            char buffer[4096];
            // read gives 0 once the last writer has closed the pipe, which ends the loop; an error
            // ends it too. Output longer than the buffer arrives in several pieces and is joined.
            for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;) {
                received.append(buffer, static_cast<std::size_t>(got));
            }
            ::close(fd);
        });
        const std::vector<std::string> args = Writers("pipe")[i];
        SCOPED_TRACE(args[0] + " " + args[2]);
        const CliResult result = RunCli(args, dir.path());
        // The join comes before the first ASSERT, which returns from the test on failure:
        // destroying a thread that is still joinable ends the whole test program. It also makes
        // `received` complete and free to read here.
        reader.join();
        ASSERT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(received, kWritten[i]);
        // A regular file renamed over the name would have the type changed, even if its content
        // were right.
        EXPECT_EQ(fs::status(pipe).type(), fs::file_type::fifo);
        for (const std::string& name : FolderEntries(dir.path())) {
            EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
        }
    }
}

// A link to the program's own standard output (what /dev/stdout is; a link
// of the test's own here, so that nothing of the machine is at stake) writes
// to it: here a regular file, which gets the board and then the table.
TEST(OutputNames, LinkToStandardOutputWritesToIt) {
    TempDir dir;
    WriteFile(dir.path() / "b.csv", kSimpleBoard);
    // The path is resolved by the process that opens it, so "self" is the command under test and
    // descriptor 1 is its standard output, not that of this test.
    fs::create_symlink("/proc/self/fd/1", dir.path() / "stdout");
    const CliResult result = RunCli({"solve", "b.csv", "--board-out", "stdout"}, dir.path());
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // The board must come first and whole. What follows it is cut off at the board's length and
    // has to be the table, so neither output overwrites the other in the shared file.
    ASSERT_EQ(result.out.rfind(kSimpleSolved, 0), 0u) << result.out;
    EXPECT_EQ(TableRows(result.out.substr(kSimpleSolved.size())).size(), 1u) << result.out;
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir.path() / "stdout")));
    // The counts were not given a name and appear under the default one; nothing else is added.
    EXPECT_EQ(FolderEntries(dir.path()), (std::vector<std::string>{"b.csv", "outprob.csv", "stdout"}));
}

// Following the link leads to a folder, which cannot take an output. All three writers must fail
// with one line that uses the name as it was typed.
TEST(OutputNames, LinkToAFolderFails) {
    TempDir dir;
    WriteFile(dir.path() / "b.csv", kSimpleBoard);
    fs::create_directory(dir.path() / "folder");
    fs::create_symlink("folder", dir.path() / "link");
    for (const auto& args : Writers("link")) {
        SCOPED_TRACE(args[0] + " " + args[2]);
        const CliResult result = RunCli(args, dir.path());
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(Lines(result.err).size(), 1u) << result.err;
        EXPECT_NE(result.err.find("brenlow3: link: is a folder, not an output file"), std::string::npos)
            << result.err;
        // Neither the output nor a temporary file may end up inside the folder the link leads to.
        EXPECT_TRUE(fs::is_empty(dir.path() / "folder"));
        EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir.path() / "link")));
    }
}

// ---- Two outputs in one file ------------------------------------------------------

struct SameCase {
    const char* name;
    // Prepares the folder for the case, such as a link or a subfolder. It runs before the
    // snapshot, so what it creates counts as the state to be kept.
    std::function<void(const fs::path&)> make;
    std::string boardOut;
    std::string countsOut;
    // A part of the first error line: two files that coincide and two outputs on "-" are worded
    // differently.
    const char* says;
};

// Prints the case by its name in failures; the struct holds a std::function, whose bytes would say
// nothing.
void PrintTo(const SameCase& c, std::ostream* os) { *os << c.name; }

class SameOutputs : public testing::TestWithParam<SameCase> {};

// A usage error before anything is read or written: the board named is not
// there at all, and the folder stays as it was.
TEST_P(SameOutputs, AreAUsageErrorBeforeAnythingIsReadOrWritten) {
    const SameCase& c = GetParam();
    TempDir dir;
    WriteFile(dir.path() / "existing.csv", "old\r\n");
    c.make(dir.path());
    // Has to come after make and before the run, since the final check compares against it.
    const auto before = Snapshot(dir.path());
    const CliResult result =
        RunCli({"solve", "missing.csv", "--board-out", c.boardOut, "--counts-out", c.countsOut},
               dir.path());
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.out, "");
    // The guard keeps an empty standard error from being indexed, so a silent command fails the
    // checks below instead of crashing the tests.
    const std::string first = Lines(result.err).empty() ? "" : Lines(result.err)[0];
    EXPECT_EQ(first.rfind("brenlow3: --board-out and --counts-out ", 0), 0u) << result.err;
    EXPECT_NE(first.find(c.says), std::string::npos) << first;
    // The missing board would be reported by name if it were opened first. Its absence from the
    // message shows that the outputs are compared before the board is read.
    EXPECT_EQ(result.err.find("missing.csv"), std::string::npos) << result.err;
    EXPECT_EQ(Snapshot(dir.path()), before);
}

// For the cases where the two names clash without any preparation.
const auto kNothing = [](const fs::path&) {};

// The cases need different ways of telling that two names are one file. out.csv does not exist
// yet, so "./sub/../out.csv" has to be reduced to its place; the dangling link has to be followed
// to a target that is not there; and the hard links have different paths, so only the identity of
// the file itself shows that they are one.
INSTANTIATE_TEST_SUITE_P(
    Cases, SameOutputs,
    testing::Values(
        SameCase{"SameNewName", kNothing, "out.csv", "out.csv", "name the same file"},
        SameCase{"SameNewPlaceSpelledTwoWays",
                 [](const fs::path& d) { fs::create_directory(d / "sub"); }, "out.csv",
                 "./sub/../out.csv", "name the same file"},
        SameCase{"SameExistingFile", kNothing, "existing.csv", "./existing.csv", "name the same file"},
        SameCase{"LinkToTheOther",
                 [](const fs::path& d) { fs::create_symlink("existing.csv", d / "link.csv"); },
                 "link.csv", "existing.csv", "name the same file"},
        SameCase{"DanglingLinkToTheOther",
                 [](const fs::path& d) { fs::create_symlink("new.csv", d / "link.csv"); },
                 "new.csv", "link.csv", "name the same file"},
        SameCase{"HardLinks",
                 [](const fs::path& d) {
                     // ASSERT works here because the lambda returns void. It leaves only the
                     // lambda, so the test goes on after a failure.
                     ASSERT_EQ(::link((d / "existing.csv").c_str(), (d / "second.csv").c_str()), 0);
                 },
                 "existing.csv", "second.csv", "name the same file"},
        SameCase{"StandardOutputForBoth", kNothing, "-", "-", "standard output"}),
    [](const testing::TestParamInfo<SameCase>& info) { return std::string(info.param.name); });

// Different files, and the null device (which keeps nothing) for both, run.
TEST(SameOutputsNot, DifferentFilesAndTheNullDeviceRun) {
    // The counterpart of the refusals above: outputs that must not be taken for one file, or for
    // which sharing does no harm, have to be accepted.
    TempDir dir;
    WriteFile(dir.path() / "b.csv", kSimpleBoard);
    fs::create_directory(dir.path() / "sub");
    // A null device of the folder's own where one can be made (as root, so
    // that the machine's is never at stake), the machine's otherwise.
    std::string null = (dir.path() / "null").string();
    // Device 1,3 is the null device on Linux. Creating a node needs privileges, so an ordinary
    // user usually ends up in the branch below.
    if (::mknod(null.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) != 0) {
        // Root could replace the machine's /dev/null if the program renamed a file over it, so the
        // test is skipped then. An ordinary user lacks the rights to do that.
        if (::geteuid() == 0) GTEST_SKIP() << "no null device can be made here";
        null = "/dev/null";
    }
    // The pairs cover the same file name in two folders, the null device for both outputs, and
    // standard output beside a file.
    for (const auto& [board, counts] : std::vector<std::pair<std::string, std::string>>{
             {"a.csv", "sub/a.csv"}, {null, null}, {"-", "c.csv"}}) {
        SCOPED_TRACE(board + " " + counts);
        const CliResult result =
            RunCli({"solve", "b.csv", "--board-out", board, "--counts-out", counts}, dir.path());
        EXPECT_EQ(result.exitCode, 0) << result.err;
    }
    // Both outputs of the first pair are called a.csv. Finding the counts here shows that the
    // folder was taken into account.
    EXPECT_EQ(ReadFile(dir.path() / "sub/a.csv"), kSimpleCounts);
    struct stat status {};
    ASSERT_EQ(::stat(null.c_str(), &status), 0);
    // The name must still be a character device: an output renamed over it would have left a
    // regular file.
    EXPECT_TRUE(S_ISCHR(status.st_mode));
}

// ---- Batches ----------------------------------------------------------------------

TEST(BatchOutputFolder, ThatIsAFileIsSaidInOneLine) {
    TempDir dir;
    WriteFile(dir.path() / "b.csv", kSimpleBoard);
    // A regular file sits where the batch wants its folder. The snapshot covers its bytes, so it
    // may be neither replaced nor emptied.
    WriteFile(dir.path() / "taken", "a file\r\n");
    const auto before = Snapshot(dir.path());
    const CliResult result = RunCli({"solve", "b.csv", "--output-dir", "taken"}, dir.path());
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err, "brenlow3: taken: the output folder is a file, not a folder\n");
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(Snapshot(dir.path()), before);
}

// An output folder that cannot be made fails the batch in one line of the
// program's own words, naming the folder, before any board is counted.
TEST(BatchOutputFolder, ThatCannotBeMadeIsSaidInOneLine) {
    const std::string folder = "/proc/brenlow3-no-such-folder/out";
    for (const std::string command : {"solve", "probabilities"}) {
        SCOPED_TRACE(command);
        TempDir dir;
        WriteFile(dir.path() / "b.csv", kSimpleBoard);
        const CliResult result = RunCli({command, "b.csv", "--output-dir", folder}, dir.path());
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.err, "brenlow3: " + folder + ": cannot make the output folder: No such file or directory\n");
        EXPECT_EQ(result.out, "");
    }
}

// A batch run again into its own folder solves the same boards: its earlier
// outputs (whatever the case of their names) are no boards of that folder,
// whichever way the folder is named; named by itself, such a file counts.
TEST(BatchOutputFolder, EarlierOutputsAreNotTakenAsBoards) {
    TempDir dir;
    WriteFile(dir.path() / "work/a.csv", kSimpleBoard);
    WriteFile(dir.path() / "work/b.csv", kKeyPointBoard);
    WriteFile(dir.path() / "work/C.OUTBOARD.CSV", kSimpleBoard);
    fs::create_directory_symlink("work", dir.path() / "link");
    // The names are in byte order, which puts the capital C before the small letters. Had an
    // earlier output been taken as a board, names such as a.csv.outboard.csv.outboard.csv would
    // appear as well.
    const std::vector<std::string> expected = {"C.OUTBOARD.CSV",       "a.csv",
                                               "a.csv.outboard.csv",   "a.csv.outprob.csv",
                                               "b.csv",                "b.csv.outboard.csv",
                                               "b.csv.outprob.csv"};
    // The first round finds only the upper-case output, and the later ones also find what the
    // rounds before wrote. The last two spell the input and output folders differently, so the
    // folders have to be recognised as one by identity and not by text.
    for (const auto& [input, output] : std::vector<std::pair<std::string, std::string>>{
             {"work", "work"}, {"work", "work"}, {"work/.", "link"}, {"link", "./work/"}}) {
        SCOPED_TRACE(input + " into " + output);
        const CliResult result = RunCli({"solve", input, "--output-dir", output, "--json"}, dir.path());
        ASSERT_EQ(result.exitCode, 0) << result.err;
        const auto objects = JsonLines(result.out);
        // Two objects for a.csv and b.csv. C.OUTBOARD.CSV holds a valid board and would make a
        // third if its name were compared by case.
        ASSERT_EQ(objects.size(), 2u) << result.out;
        EXPECT_EQ(FolderEntries(dir.path() / "work"), expected);
        EXPECT_EQ(ReadFile(dir.path() / "work/b.csv.outprob.csv"), kKeyPointCounts);
    }

    // The folder gives a.csv and b.csv, and the output named on the command line is solved as a
    // board of its own, which makes three.
    const CliResult named = RunCli(
        {"solve", "work", "work/a.csv.outboard.csv", "--output-dir", "work", "--json"}, dir.path());
    ASSERT_EQ(named.exitCode, 0) << named.err;
    EXPECT_EQ(JsonLines(named.out).size(), 3u);
}

// Nor does a folder inside the output folder; a folder beside it does.
TEST(BatchOutputFolder, FolderInsideItGivesNoEarlierOutputs) {
    TempDir dir;
    WriteFile(dir.path() / "out/in/a.csv", kSimpleBoard);
    WriteFile(dir.path() / "out/in/old.outprob.csv", kSimpleBoard);
    // "outside" begins with the same letters as "out" but lies beside it, so a comparison of path
    // text by prefix would wrongly drop this board.
    WriteFile(dir.path() / "outside/b.outboard.csv", kSimpleBoard);
    const CliResult result =
        RunCli({"solve", "out/in", "outside", "--output-dir", "out", "--json"}, dir.path());
    ASSERT_EQ(result.exitCode, 0) << result.err;
    std::vector<std::string> files;
    for (const auto& object : JsonLines(result.out)) files.push_back(object.at("file"));
    // old.outprob.csv is left out because out/in lies inside the output folder, while
    // b.outboard.csv counts in spite of its name.
    EXPECT_EQ(files, (std::vector<std::string>{"out/in/a.csv", "outside/b.outboard.csv"}));
}

}  // namespace
}  // namespace brenlow3_cli_tests
